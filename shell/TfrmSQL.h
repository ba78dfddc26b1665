#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/db/Connection.h"

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The SQL tool: one read-only query shown in a grid, or a script of commands, one a line.
class TfrmSQL : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSQL(QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr;   // query
    QRadioButton *RadioButton2 = nullptr;   // commands
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;
    QPlainTextEdit *mmSQL = nullptr;
    QTableWidget *DBGridEh1 = nullptr;

    // The query's rows, read inside a read-only transaction; throws db::DbError.
    static void runQuery(db::Connection &c, const QString &sql, QTableWidget *grid);
    struct ScriptResult {
        int ran = 0;          // lines that ran (and stay)
        int failedLine = 0;   // 1-based line of the text box; 0 when all ran
        QString reason;
    };
    // Every non-blank line as one command, no transaction; stops at the first failure.
    static ScriptResult runScript(db::Connection &c, const QString &text);

private:
    void execute();
    void loadFile();
};
