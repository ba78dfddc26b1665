/*
 * Runs a report page around one grid: the toolbar buttons check for rows, then call virtual
 * methods that a page overrides. The first show opens the list and then restores the saved column
 * layout and splitters; closing saves them again. A dataset read in parts can be put under
 * guardReport(), whose registration the destructor drops before it closes the grid's dataset.
 */
#include "core/forms/TfrmBaseQueryManager.h"

#include "core/data/Tdm.h"
#include "core/forms/GridLayout.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "core/forms/TfrmSetCol.h"
#include "core/system/Globals.h"
#include "platform/ui/DBGridEh.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBaseQueryManager::TfrmBaseQueryManager(QWidget *parent) : TfrmBaseManager(parent)
{
    QVBoxLayout *top = addPageLayout(this);
    ttBar = addPageToolBar(this, top);
    btnView = addToolButton(ttBar, "btnView", QStringLiteral("      查看      "));
    btnRefresh = addToolButton(ttBar, "btnRefresh", QStringLiteral("      刷新      "));
    btnExcel = addToolButton(ttBar, "btnExcel", QStringLiteral("    导出    "));
    btnPrint = addToolButton(ttBar, "btnPrint", QStringLiteral("打印"));
    btnClose = addToolButton(ttBar, "btnClose", QStringLiteral("退出"));
    btnSet = addToolButton(ttBar, "btnSet", QStringLiteral("设置"));
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    top->addLayout(m_body, 1);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setFontSize(G.FontSize);
    DBGrid->setEmptyText(QStringLiteral("暂无数据显示"));
    m_body->addWidget(DBGrid, 1);

    onUsableClick(btnView, this, [this] {
        if (hasRows())
            ViewRecord();
        else
            ShowWarning(QStringLiteral("没有数据可查看。"), QStringLiteral("系统警告"));
    });
    onUsableClick(btnRefresh, this, [this] { RefreshRecord(); });
    onUsableClick(btnExcel, this, [this] {
        // No readWhole() is needed first: the default ToExcel() reads the remaining rows itself.
        if (hasRows())
            ToExcel(DBGrid, DBGrid->dataSet(), windowTitle().trimmed());
        else
            ShowWarning(QStringLiteral("没有数据可导出。"), QStringLiteral("系统警告"));
    });
    onUsableClick(btnPrint, this, [this] {
        // A printout must cover the whole result, so the rest is read first; a failed read ends
        // here. Rows are checked afterwards, because the set may have changed during the read.
        if (!readWhole())
            return;
        if (hasRows())
            PrintRecord();
        else
            ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
    });
    onUsableClick(btnClose, this, [this] { close(); });
    onUsableClick(btnSet, this, [this] { TfrmSetCol::ShowMe(DBGrid, this); });
}

TfrmBaseQueryManager::~TfrmBaseQueryManager()
{
    // The registered callbacks carry the page's own `tell`, so they must not outlive the page.
    if (dm && m_guarded)
        m_guarded->dropReadFailure(m_guardKey);
    // An exception leaving a destructor would end the program, so a failing close is dropped.
    try {
        if (DBGrid && DBGrid->dataSet())
            DBGrid->dataSet()->Close();
    } catch (...) {
    }
}

bool TfrmBaseQueryManager::hasRows() const
{
    const db::DataSet *ds = DBGrid->dataSet();
    return ds && ds->Active() && !ds->IsEmpty();
}

void TfrmBaseQueryManager::guardReport(db::DataSet *ds, std::function<void(const QString &reason)> tell)
{
    m_guarded = ds;
    // The key is what the destructor needs to undo this registration. The first callback handles a
    // failure, the second wraps the read.
    m_guardKey = ds->onReadFailure(
        [ds, tell = std::move(tell)](const QString &reason) {
            ds->Close();
            tell(reason);
        },
        [](const std::function<void()> &read) {
            // Both locals last until read() returns or throws, so the cursor and the wait window
            // cover exactly the read.
            WaitCursor cursor;
            PleaseWait wait(QStringLiteral("正在获取数据...请稍后！"));
            read();
        });
}

bool TfrmBaseQueryManager::readWhole()
{
    db::DataSet *ds = DBGrid->dataSet();
    // Nothing open counts as success; the caller's hasRows() check then gives the warning.
    if (!ds || !ds->Active())
        return true;
    try {
        return ds->ReadRest();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return false;
    }
}

// Empty defaults let a page override just what it supports. The row checks sit in the click
// handlers, so a direct call to ViewRecord() or PrintRecord() skips them.
void TfrmBaseQueryManager::ViewRecord() {}
void TfrmBaseQueryManager::RefreshRecord() {}
void TfrmBaseQueryManager::PrintRecord() {}

void TfrmBaseQueryManager::showEvent(QShowEvent *event)
{
    TfrmBaseManager::showEvent(event);
    if (m_shown)
        return;
    // Set before openList(), so another show event arriving while the list opens does not open it
    // again.
    m_shown = true;
    openList();
    // The layout is stored under objectName(), so a page needs its name before the first show and
    // must keep it until closing.
    if (dm && m_restoreLayout)
        dm->GetDBGridCol(objectName(), DBGrid);
    RestoreSplitters(objectName(), this);
}

void TfrmBaseQueryManager::closeEvent(QCloseEvent *event)
{
    TfrmBaseManager::closeEvent(event);
    // Saving the layout is optional to closing: the base has already accepted the event, and a
    // failure here must not stop it.
    try {
        if (dm)
            dm->SaveDBGridCol(objectName(), DBGrid);
        if (DBGrid->datasetActive())   // as the grid layout: nothing written for a closed list
            SaveSplitters(objectName(), this);
    } catch (...) {
    }
}
