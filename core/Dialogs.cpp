/*
 * Passes message boxes, text prompts, file choosers and the print dialog through one replaceable
 * handler. The free functions at the end forward to whatever handler() returns: the one given to
 * setHandler, or else the built-in one based on Qt's dialogs. The box presenter is consulted by
 * the built-in handler alone, so it has no effect here while another handler is set.
 */
#include "core/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>

namespace Dialogs {

namespace {

// Not owned: whoever sets it must keep it alive until it is replaced or set back to null.
Handler *g_handler = nullptr;
BoxPresenter g_presenter;

// A modal window comes first, so a new dialog opens above it and not behind. The result is null
// when no window is active.
QWidget *activeParent()
{
    QWidget *w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

class SystemHandler : public Handler {
public:
    bool box(const Prompt &p) override
    {
        // System boxes skip the presenter and always appear as Qt message boxes.
        if (g_presenter && p.kind != Kind::System)
            return g_presenter(p);
        // Closing the box without choosing counts as No.
        if (p.kind == Kind::Question || p.kind == Kind::Tip)
            return QMessageBox::question(activeParent(), p.title, p.text) == QMessageBox::Yes;
        QMessageBox::Icon icon = p.kind == Kind::Error     ? QMessageBox::Critical
                                 : p.kind == Kind::Warning ? QMessageBox::Warning
                                                           : QMessageBox::Information;
        QMessageBox mb(icon, p.title, p.text, QMessageBox::Ok, activeParent());
        mb.exec();
        return true;
    }
    std::optional<QString> input(const QString &title, const QString &label, const QString &value,
                                 bool password) override
    {
        bool ok = false;
        const QString s = QInputDialog::getText(activeParent(), title, label,
                                                password ? QLineEdit::Password : QLineEdit::Normal,
                                                value, &ok);
        // Cancel gives nullopt, while an empty text that was accepted comes back as an empty
        // string.
        if (!ok)
            return std::nullopt;
        return s;
    }
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        // Cancelling returns an empty string.
        return QFileDialog::getOpenFileName(activeParent(), caption, dir, filter);
    }
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        // The caller checks for an existing file after adding the extension.
        return QFileDialog::getSaveFileName(activeParent(), caption, dir, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString existingDirectory(const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(activeParent(), caption, dir);
    }
    bool print(QPrinter *printer) override
    {
        QPrintDialog dlg(printer, activeParent());
        return dlg.exec() == QDialog::Accepted;
    }
};

SystemHandler &systemHandler()
{
    static SystemHandler h;
    return h;
}

} // namespace

// Null brings back the built-in handler.
void setHandler(Handler *h) { g_handler = h; }
Handler *handler() { return g_handler ? g_handler : &systemHandler(); }
void setBoxPresenter(BoxPresenter presenter) { g_presenter = std::move(presenter); }

bool box(Kind kind, const QString &title, const QString &text) { return handler()->box({kind, title, text}); }

std::optional<QString> input(const QString &title, const QString &label, const QString &value, bool password)
{
    return handler()->input(title, label, value, password);
}

QString openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return handler()->openFileName(caption, dir, filter);
}

QString saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return handler()->saveFileName(caption, dir, filter);
}

QString existingDirectory(const QString &caption, const QString &dir)
{
    return handler()->existingDirectory(caption, dir);
}

bool print(QPrinter *printer) { return handler()->print(printer); }

} // namespace Dialogs
