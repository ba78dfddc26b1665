/*
 * Shows the tables that can be emptied as a list with tick boxes and clears the ticked ones on
 * request. A run passes a permission check, a question, a test that something is ticked and the
 * operator's password before DataClearing is called with the table names. That call reports each
 * table through a callback, which moves the selection along the list, and returns an outcome from
 * which the status column is filled. Table names link the list, the callback and the outcome, with
 * rowOf turning a name back into its row.
 */
#include "shell/TfrmInitSys.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/WaitCursor.h"
#include "shell/DataClearing.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmMain.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString Cleared = QStringLiteral("已清除");
const QString Failed = QStringLiteral("已失败");
const QString NotMade = QStringLiteral("表未建立");
} // namespace

TfrmInitSys::TfrmInitSys(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化\\清除所有系统数据"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lstView = new QTreeWidget(this);
    lstView->setObjectName(QStringLiteral("lstView"));
    lstView->setColumnCount(3);
    lstView->setHeaderLabels({QString(), QStringLiteral("表名描述"), QStringLiteral("状态")});
    lstView->setRootIsDecorated(false);
    lstView->setAllColumnsShowFocus(true);
    lstView->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstView->setColumnWidth(0, 20);
    lstView->setColumnWidth(1, 200);
    lstView->setColumnWidth(2, 100);
    // Column 0 holds the table name behind the tick box but is just 20 pixels wide, so the user
    // reads the description in column 1. The name must stay there unaltered, as rowOf and
    // btnYesClick read it back.
    for (const DataClearing::Entry &e : DataClearing::entries()) {
        auto *item = new QTreeWidgetItem(lstView);
        item->setText(0, e.table);
        item->setText(1, e.description);
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(0, Qt::Unchecked);
    }

    RadioButton1 = new QRadioButton(QStringLiteral("全选"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("全不选"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    btnYes = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnYes->setAutoDefault(false);
    btnClose->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(RadioButton1);
    bottom->addWidget(RadioButton2);
    bottom->addStretch();
    bottom->addWidget(btnYes);
    bottom->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(lstView, 1);
    top->addLayout(bottom);
    setFixedSize(366, 482);

    // Captured by value in both connections below, because this local variable is gone once the
    // constructor ends.
    auto tickAll = [this](bool on) {
        for (int i = 0; i < lstView->topLevelItemCount(); ++i)
            setTicked(i, on);
    };
    // Acts on the click alone. Ticking single rows afterwards does not change the radio buttons,
    // so they show the last bulk action and not the state of the list.
    connect(RadioButton1, &QRadioButton::clicked, this, [tickAll] { tickAll(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [tickAll] { tickAll(false); });
    connect(btnYes, &QPushButton::clicked, this, &TfrmInitSys::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Ignores case, so a name reported in other letter case still finds its row. The result is -1 for
// an unknown table; topLevelItem(-1) gives null, which callers must test before use.
int TfrmInitSys::rowOf(const QString &table) const
{
    for (int i = 0; i < lstView->topLevelItemCount(); ++i)
        if (lstView->topLevelItem(i)->text(0).compare(table, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row outside the list is ignored, and status() likewise answers with an empty string.
void TfrmInitSys::setTicked(int row, bool on)
{
    if (QTreeWidgetItem *item = lstView->topLevelItem(row))
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

QString TfrmInitSys::status(int row) const
{
    QTreeWidgetItem *item = lstView->topLevelItem(row);
    return item ? item->text(2) : QString();
}

// The checks run from permission to password, and each one that fails returns before any data is
// touched. The rest runs in one go on this thread, with events pumped by hand.
void TfrmInitSys::btnYesClick()
{
    if (!dm || !dm->CanUse(QStringLiteral("mmClean"))) {
        ShowInfo(TfrmMain::DeniedText, QStringLiteral("友情提示"));
        return;
    }
    if (!ShowQuestion(QStringLiteral("是否真的要执行系统初始化\\清除所有系统数据操作，系统初始化后，数据将不能再恢复，继续吗？"),
                      QStringLiteral("系统询问")))
        return;
    // The names are copied before clearing starts, so the run works on this list and not on the
    // tick boxes.
    QStringList tables;
    for (int i = 0; i < lstView->topLevelItemCount(); ++i)
        if (lstView->topLevelItem(i)->checkState(0) == Qt::Checked)
            tables << lstView->topLevelItem(i)->text(0).trimmed();
    if (tables.isEmpty()) {
        ShowWarning(QStringLiteral("至少要选中列表中的一个项目。"), QStringLiteral("系统警告"));
        return;
    }
    // Nothing of this can be undone: the operator confirms with their password.
    const auto password = Dialogs::input(QStringLiteral("系统询问"), QStringLiteral("请输入当前操作员的密码："), {}, true);
    if (!password)
        return;
    try {
        // Checked against the signed-in operator, so a session left open by someone else is not
        // enough to clear data.
        if (!OperatorStore::passwordMatches(dm->ADOCon, G.LoginUserCode, *password)) {
            ShowWarning(QStringLiteral("密码错误，不能清除数据。"), QStringLiteral("系统警告"));
            return;
        }
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }

    DataClearing::Outcome out;
    {
        WaitCursor cursor;
        // Events are pumped during the run, and a second click would otherwise start another
        // clearing inside this one.
        btnYes->setEnabled(false);
        // Wipes the results of an earlier run, so that what is shown at the end belongs to this
        // one.
        for (int i = 0; i < lstView->topLevelItemCount(); ++i)
            lstView->topLevelItem(i)->setText(2, QString());
        QCoreApplication::processEvents();
        // The row in hand is shown, and the window keeps painting between the rows.
        out = DataClearing::clear(dm->ADOCon, tables, [this](const QString &table) {
            // The name may have no row, in which case the item is null and the list simply stays
            // where it is.
            if (QTreeWidgetItem *item = lstView->topLevelItem(rowOf(table))) {
                lstView->setCurrentItem(item);
                lstView->scrollToItem(item);
            }
            // Painting goes on, but clicks and keys wait in the queue until later, so the window
            // cannot be closed or the ticks changed while tables are being cleared.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        btnYes->setEnabled(true);
    }
    // Each name was taken from a row, so rowOf finds it again. Example with A, B and C ticked and
    // B not set up in this database: on success A and C show "已清除" and B "表未建立". If C fails, B
    // still shows "表未建立", but A stays blank, as nothing counts as cleared after a failure.
    for (const QString &t : tables) {
        const int row = rowOf(t);
        if (out.notDeclared.contains(t))
            lstView->topLevelItem(row)->setText(2, NotMade);
        else if (out.ok)
            lstView->topLevelItem(row)->setText(2, Cleared);
    }
    if (!out.ok) {
        // The row is tested because a failure need not name a table of the list, and -1 has no
        // item to write to.
        if (const int row = rowOf(out.failedTable); row >= 0)
            lstView->topLevelItem(row)->setText(2, Failed);
        ShowError(QStringLiteral("清除失败，数据未作任何改动：") + out.failedTable + QStringLiteral(" ") + out.reason,
                  QStringLiteral("错误提示"));
        return;
    }
    // Tables that were not set up do not make the run fail. They are named in a warning after the
    // others have been cleared, joined as in "A、B".
    if (!out.notDeclared.isEmpty())
        ShowWarning(QStringLiteral("以下数据表在本账套中尚未建立，未清除：") + out.notDeclared.join(QStringLiteral("、")),
                    QStringLiteral("系统警告"));
}
