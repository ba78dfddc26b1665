/*
 * Runs SQL typed by the user on the open account set, either as one query whose rows fill a grid
 * or as a script with one command a line. execute() checks for text and for permission, picks the
 * path from the radio buttons and hands dm->ADOCon to the static runQuery() or runScript(), which
 * use no members of the dialog. A db::DbError leaves runQuery() after the connection has been
 * restored, while runScript() turns it into a line number and a reason. loadFile() only fills the
 * text box; nothing runs until the execute button is pressed.
 */
#include "shell/TfrmSQL.h"
#include "core/system/Dialogs.h"
#include "core/system/TextCodec.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/WaitCursor.h"
#include "platform/db/Query.h"
#include "shell/TfrmMain.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Typed SQL runs unprepared (no values bound): its text is the statement, placeholders and all.
void run(db::Connection &c, const QString &sql)
{
    db::Query q(c, sql);
    q.exec();
}

// Drops a db::DbError, so that ending read-only mode can neither replace the error already leaving
// runQuery() nor turn a finished query into a failed one.
void runQuietly(db::Connection &c, const QString &sql)
{
    try {
        run(c, sql);
    } catch (const db::DbError &) {
    }
}

} // namespace

TfrmSQL::TfrmSQL(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(QStringLiteral("SQL脚本维护工具"));
    setEnterAsTab(false);

    RadioButton1 = new QRadioButton(QStringLiteral("查询命令"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("更新命令"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setChecked(true);
    // Without autoDefault, Enter pressed elsewhere in the dialog does not click one of these
    // buttons, which could run the script.
    auto button = [this](QPushButton *&b, const char *name, const char *text) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    };
    button(BitBtn1, "BitBtn1", "执行");
    button(BitBtn2, "BitBtn2", "载入SQL文件");
    button(BitBtn4, "BitBtn4", "清空命令");
    button(BitBtn3, "BitBtn3", "退出");
    mmSQL = new QPlainTextEdit(this);
    mmSQL->setObjectName(QStringLiteral("mmSQL"));
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *panel = new QHBoxLayout;
    panel->addWidget(RadioButton1);
    panel->addWidget(RadioButton2);
    panel->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn4, BitBtn3})
        panel->addWidget(b);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(mmSQL);
    split->addWidget(DBGridEh1);
    auto *top = new QVBoxLayout(this);
    top->addLayout(panel);
    top->addWidget(split, 1);
    resize(910, 483);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSQL::execute);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSQL::loadFile);
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        mmSQL->clear();
        mmSQL->setFocus();
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        DBGridEh1->clear();
        accept();
    });
    mmSQL->setFocus();
}

void TfrmSQL::runQuery(db::Connection &c, const QString &sql, QTableWidget *grid)
{
    // clear() empties the cells but keeps the table's dimensions, so rows and columns are set to 0
    // as well.
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(0);
    const bool sqlite = c.isSQLite();
    // A query cannot change the books, whatever its text.
    run(c, sqlite ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("START TRANSACTION READ ONLY"));
    try {
        db::Query rows(c, sql);
        rows.exec();
        const QStringList heads = rows.fieldNames();
        grid->setColumnCount(heads.size());
        grid->setHorizontalHeaderLabels(heads);
        while (rows.next()) {
            const int r = grid->rowCount();
            grid->insertRow(r);
            for (int i = 0; i < heads.size(); ++i)
                grid->setItem(r, i, new QTableWidgetItem(rows.value(i).toString()));
        }
    } catch (...) {
        // On SQLite, query_only belongs to the connection and outlives the query; left on, later
        // writes through the same connection would fail. The half-filled grid is emptied too, so
        // partial rows are not taken for a result.
        runQuietly(c, sqlite ? QStringLiteral("PRAGMA query_only = 0") : QStringLiteral("ROLLBACK"));
        grid->clear();
        grid->setRowCount(0);
        grid->setColumnCount(0);
        throw;
    }
    runQuietly(c, sqlite ? QStringLiteral("PRAGMA query_only = 0") : QStringLiteral("ROLLBACK"));
}

TfrmSQL::ScriptResult TfrmSQL::runScript(db::Connection &c, const QString &text)
{
    ScriptResult r;
    // Blank lines are skipped but still counted, so the number matches the text box: in "A",
    // blank, "B" a failure of B gives failedLine 3 and ran 1.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        try {
            run(c, line);
        } catch (const db::DbError &e) {
            r.failedLine = i + 1;
            r.reason = e.message();
            return r;
        }
        ++r.ran;
    }
    return r;
}

void TfrmSQL::execute()
{
    const QString text = mmSQL->toPlainText().trimmed();
    if (text.isEmpty()) {
        ShowWarning(QStringLiteral("SQL命令不能为空。"), QStringLiteral("系统警告"));
        mmSQL->setFocus();
        return;
    }
    if (!dm || !dm->CanUse(QStringLiteral("mmSQL"))) {
        ShowInfo(TfrmMain::DeniedText, QStringLiteral("友情提示"));
        return;
    }
    WaitCursor cursor;
    if (RadioButton1->isChecked()) {
        try {
            runQuery(dm->ADOCon, text, DBGridEh1);
        } catch (const db::DbError &e) {
            ShowWarning(QStringLiteral("查询失败：") + e.message(), QStringLiteral("系统警告"));
        }
        return;
    }
    // The untrimmed text is passed on purpose: trimming would drop leading blank lines and shift
    // the reported line number.
    const ScriptResult r = runScript(dm->ADOCon, mmSQL->toPlainText());
    if (r.failedLine == 0) {
        ShowInfo(QStringLiteral("更新成功。"), QStringLiteral("友情提示"));
        return;
    }
    ShowWarning(QStringLiteral("更新失败：第%1行：%2\n此前已执行的%3条命令保留，其后的命令未执行。")
                    .arg(r.failedLine)
                    .arg(r.reason)
                    .arg(r.ran),
                QStringLiteral("系统警告"));
}

void TfrmSQL::loadFile()
{
    const QString file = Dialogs::openFileName(QStringLiteral("载入SQL文件"), {},
                                               QStringLiteral("*.txt (*.txt);;*.sql (*.sql)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("无法读取文件：") + f.errorString(), QStringLiteral("系统警告"));
        return;
    }
    // Replaces the whole content of the box, and setPlainText() also clears its undo history.
    mmSQL->setPlainText(decodeUtf8OrGbk(f.readAll()));
}
