/*
 * Answers the program's requests for message, input, file and print dialogs with Qt's own, each
 * parented to the window in front at that moment. One start-up call registers the handler, the
 * factory for busy notices and two callbacks that turn dataset and grid model messages into boxes.
 * The registered objects and functions hold no state of a particular form.
 */
#include "core/forms/SystemDialogs.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PleaseWait.h"
#include "core/system/Busy.h"
#include "core/system/Dialogs.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QTranslator>

namespace Dialogs {

namespace {

QWidget *activeParent()
{
    // Looked up afresh for each dialog, so that one raised from a modal form stacks above it. With
    // no active window the result is null and the dialog stands alone.
    QWidget *w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

class SystemHandler : public Handler {
public:
    bool box(const Prompt &p) override
    {
        // A presenter, once set, answers every kind except the two system ones, which stay with
        // Qt's plain box.
        if (boxPresenter() && p.kind != Kind::System && p.kind != Kind::SystemWarning)
            return boxPresenter()(p);
        // Only Yes gives true; No and closing the box both give false.
        if (p.kind == Kind::Question || p.kind == Kind::Tip)
            return QMessageBox::question(activeParent(), p.title, p.text) == QMessageBox::Yes;
        QMessageBox::Icon icon = p.kind == Kind::Error     ? QMessageBox::Critical
                                 : p.kind == Kind::Warning || p.kind == Kind::SystemWarning ? QMessageBox::Warning
                                                           : QMessageBox::Information;
        // These kinds offer OK alone, so the true returned below carries no choice of the user.
        QMessageBox mb(icon, p.title, p.text, QMessageBox::Ok, activeParent());
        mb.exec();
        return true;
    }
    std::optional<QString> input(const QString &title, const QString &label, const QString &value,
                                 bool password) override
    {
        // Tells Cancel from an empty entry: Cancel gives nullopt, OK on an empty box gives an
        // empty string.
        bool ok = false;
        const QString s = QInputDialog::getText(activeParent(), title, label,
                                                password ? QLineEdit::Password : QLineEdit::Normal,
                                                value, &ok);
        if (!ok)
            return std::nullopt;
        return s;
    }
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override
    {
        // Cancel gives a null string, here and in the two choosers below.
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
        // An accepted dialog leaves the user's choices in the caller's printer, which must outlive
        // the call.
        QPrintDialog dlg(printer, activeParent());
        return dlg.exec() == QDialog::Accepted;
    }
};

} // namespace

static SystemHandler &systemHandler()
{
    // Built at the first call and kept to the program's end, because the seam goes on using it
    // after installation.
    static SystemHandler h;
    return h;
}


} // namespace Dialogs

bool installQtTranslations()
{
    // Set only after a successful load, so a failed attempt can be repeated and a second success
    // does not install twice.
    static QTranslator *loaded = nullptr;
    if (loaded)
        return true;
    // The application owns a translator that loaded; one that did not is deleted at once.
    auto *t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    loaded = t;
    return true;
}

// The result of loading the translations is ignored: without them the handlers are installed all
// the same.
void installSystemDialogs()
{
    // Qt's own dialogs and pop-up menus speak the program's language.
    installQtTranslations();
    Dialogs::setSystemHandler(&Dialogs::systemHandler());
    BusyNotice::setFactory([](const QString &text) -> std::unique_ptr<BusyNotice::Presenter> {
        // Holds the PleaseWait as a member, so the window appears when the presenter is made and
        // goes when the presenter is destroyed.
        struct Window : BusyNotice::Presenter {
            explicit Window(const QString &text) : wait(text) {}
            void setText(const QString &text) override { wait.setText(text); }
            PleaseWait wait;
        };
        return std::make_unique<Window>(text);
    });
    // A list whose rest is read after it shows: a failure then (a damaged file) is shown as
    // any failed read is, the rows read so far stay.
    db::DataSet::setReadFailureHandler([](const QString &message) { ShowError(message, QStringLiteral("错误提示")); });
    DataSetModel::setRefusalHandler([](const QString &message) { ShowWarning(message, QStringLiteral("系统警告")); });
}
