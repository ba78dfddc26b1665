/*
 * Routes each question to whichever handler is current at the moment of the call. The free
 * functions hold no logic of their own: they ask handler() and pass the arguments on. Two plain
 * pointers and a presenter are the shared state, without any locking.
 */
#include "core/system/Dialogs.h"

#include <QtGlobal>

namespace Dialogs {

namespace {

// Neither pointer is owned: a handler must outlive its installation or be taken out with nullptr
// first.
Handler *g_handler = nullptr;
Handler *g_system = nullptr;
BoxPresenter g_presenter;

// Without a window side (the administration tool) nothing can be asked: the text goes to
// the log and every question is answered "no".
class LogHandler : public Handler {
public:
    bool box(const Prompt &p) override
    {
        qWarning("%s: %s", qPrintable(p.title), qPrintable(p.text));
        return false;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override
    {
        // No value at all, which a caller can tell from an empty text that was entered.
        return std::nullopt;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
    bool print(QPrinter *) override { return false; }
};

Handler &logHandler()
{
    static LogHandler h;
    return h;
}

} // namespace

void setHandler(Handler *h) { g_handler = h; }
void setSystemHandler(Handler *h) { g_system = h; }
// The order is g_handler, then g_system, then the log handler, so the result is never null.
// Clearing g_handler uncovers g_system again.
Handler *handler()
{
    if (g_handler)
        return g_handler;
    return g_system ? g_system : &logHandler();
}
// box() does not consult the presenter; it is kept here for a handler to fetch through
// boxPresenter().
void setBoxPresenter(BoxPresenter presenter) { g_presenter = std::move(presenter); }
const BoxPresenter &boxPresenter() { return g_presenter; }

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
