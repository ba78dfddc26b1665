#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

// The one seam through which every modal question to the user passes: message boxes,
// questions, input boxes, file and print dialogs. It holds no widgets: the window side
// (core/forms) installs the program's own boxes, and a test installs a script that answers
// and records them. Without either, a box is written to the log and answered "no".
namespace Dialogs {

// System and SystemWarning: the platform's own box (an information or a warning icon), never the
// program's.
enum class Kind { Information, Warning, Error, Question, Tip, System, SystemWarning };

struct Prompt {
    Kind kind;
    QString title;
    QString text;
};

class Handler {
public:
    virtual ~Handler() = default;
    // A box or question; true is "是" (one-button boxes answer true when dismissed by it).
    virtual bool box(const Prompt &p) = 0;
    virtual std::optional<QString> input(const QString &title, const QString &label,
                                         const QString &value, bool password) = 0;
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
    virtual bool print(QPrinter *printer) = 0;
};

// Installs a handler (not owned); nullptr restores the program's own.
void setHandler(Handler *h);
Handler *handler();

// The program's own handler (not owned), installed by the window side at start-up.
void setSystemHandler(Handler *h);

// The program's default box: the own message box when registered, else the system's.
using BoxPresenter = std::function<bool(const Prompt &)>;
void setBoxPresenter(BoxPresenter presenter);
const BoxPresenter &boxPresenter();

bool box(Kind kind, const QString &title, const QString &text);
std::optional<QString> input(const QString &title, const QString &label, const QString &value = {},
                             bool password = false);
QString openFileName(const QString &caption, const QString &dir = {}, const QString &filter = {});
QString saveFileName(const QString &caption, const QString &dir = {}, const QString &filter = {});
QString existingDirectory(const QString &caption, const QString &dir = {});
bool print(QPrinter *printer);

} // namespace Dialogs
