#pragma once
#include <QString>
#include <functional>

class QApplication;
class QWidget;

// The program's main block: display formats, the storage-mode decision, the data module,
// the login, the main window and the message loop.
namespace Startup {

inline const QString ProductName = QStringLiteral("Varnel");

// The screens start-up passes through; each is installed by the class that implements it.
struct Screens {
    std::function<bool()> chooseAccountSet;      // modal chooser; true when a set was entered
    std::function<bool()> login;                 // modal login; true on success
    std::function<QWidget *()> createMainWindow; // main window with the home page as first page
};
Screens &screens();

// Steps 1 and 2: application title, tool-tip pause, fixed display formats.
void prepareApplication(QApplication &app);

struct StorageFlags {
    int MultiDB = 326;
    int DBType = 326;
};
// Step 4: MultiDB and DBType from SysSet.ini (only when it has a section SysSet).
StorageFlags readStorageFlags(const QString &appDir);

enum class Outcome { Running, NoAccountSet, ConnectFailed, LoginCancelled };
// Steps 3 to 9; Running means the main window is shown and the loop should run.
Outcome start();
// The whole run: start(), then the message loop; the process's exit code.
int run(QApplication &app);

} // namespace Startup
