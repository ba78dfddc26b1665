/*
 * Runs the list page of single-row bills: a derived page hands its bill type to setBill, which
 * turns it into the table, key, filter and order of the list. Add and edit go through the entry
 * dialog, while delete, audit and un-audit go through a BillPosting made for that one call. After
 * a command has touched the data the list is read again, so the rows on screen follow the
 * database. setBill has to run first, because posting, the messages and the audit rules are read
 * from m_bill.
 */
#include "core/bill/TfrmBaseSingleBillManager.h"

#include "core/bill/BillPosting.h"
#include "core/bill/TfrmBaseDataManager.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

TfrmBaseSingleBillManager::TfrmBaseSingleBillManager(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    showToolButton(btnRefresh, true);
    // Single bills are neither viewed read-only nor printed from their pages.
    hideToolButtons({btnView, btnPrint});
    ToolButton1 = addToolButton(ttBar, "ToolButton1", QStringLiteral("审核"), QStringLiteral("审核当前单据"));
    ToolButton2 = addToolButton(ttBar, "ToolButton2", QStringLiteral("去审"), QStringLiteral("去审当前单据"));
    // After the base buttons, before "退出" and "设置": those two move to the end.
    for (QToolButton *b : {btnClose, btnSet})
        for (QAction *a : ttBar->actions())
            if (ttBar->widgetForAction(a) == b) {
                ttBar->removeAction(a);
                // addWidget wraps the button in a new action at the end of the bar, and it is that
                // action which is made visible. btnClose is moved first, so btnSet ends up last.
                ttBar->addWidget(b)->setVisible(true);
                break;
            }
    // Rights are asked again at the click: they may have changed since the page opened.
    onUsableClick(ToolButton1, this, [this] { if (rightNow(ToolButton1)) ConfirRecord(); });
    onUsableClick(ToolButton2, this, [this] { if (rightNow(ToolButton2)) CancelRecord(); });
}

// Fills the page from the bill type. Table, key and menu name are overwritten; order and no-row
// message are defaults for a page that left them empty.
void TfrmBaseSingleBillManager::setBill(const BillDef &def, MasterPage page)
{
    m_bill = def;
    page.menuName = def.menuName;
    page.dataSet = def.dataSet;
    page.table = def.table;
    page.keyField = QStringLiteral("BillCode");
    // A kind column K with kind 2 gives the filter "K = 2"; without a kind column the page's own
    // filter stays.
    if (!def.kindColumn.isEmpty())
        page.where = QStringLiteral("%1 = %2").arg(def.kindColumn).arg(def.kind);
    if (page.orderBy.isEmpty())
        page.orderBy = QStringLiteral(" ORDER BY BillCode");
    if (page.noRowMessage.isEmpty())
        page.noRowMessage = def.resolvedTexts().noRow;
    showToolButton(ToolButton1, !def.savedAudited);
    showToolButton(ToolButton2, !def.savedAudited);
    setPage(page);
}

// Makes a new posting per call, owned by the caller; the bill type's own factory wins over the
// plain BillPosting.
std::unique_ptr<BillPosting> TfrmBaseSingleBillManager::posting() const
{
    if (m_bill.posting)
        return m_bill.posting(m_bill, dm->ADOCon);
    return std::make_unique<BillPosting>(m_bill, dm->ADOCon);
}

QString TfrmBaseSingleBillManager::currentCode() const { return currentKey().toString().trimmed(); }

bool TfrmBaseSingleBillManager::currentAudited() const
{
    return hasCurrentRow() && page().dataSet->AsBoolean(QStringLiteral("IsSH"));
}

// With an empty keepCode the cursor stays where reopen leaves it.
void TfrmBaseSingleBillManager::reload(const QString &keepCode)
{
    reopen(QString());
    db::DataSet *ds = page().dataSet;
    if (ds && ds->Active() && !keepCode.isEmpty())
        ds->Locate(QStringLiteral("BillCode"), keepCode);
}

void TfrmBaseSingleBillManager::RefreshRecord(const QString &) { reload(QString()); }

void TfrmBaseSingleBillManager::AddRecord()
{
    runDialog(otAdd);
    reload(QString());
}

void TfrmBaseSingleBillManager::EditRecord()
{
    if (!hasCurrentRow())
        return void(ShowWarning(page().noRowMessage, QStringLiteral("系统警告")));
    if (!m_bill.savedAudited && currentAudited())
        return void(ShowWarning(m_bill.resolvedTexts().auditedEdit, QStringLiteral("系统警告")));
    const QString code = currentCode();
    runDialog(otEdit);
    reload(code);
}

void TfrmBaseSingleBillManager::DelRecord()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    if (!hasCurrentRow())
        return void(ShowWarning(page().noRowMessage, QStringLiteral("系统警告")));
    if (!m_bill.savedAudited && currentAudited())
        return void(ShowWarning(t.auditedDelete, QStringLiteral("系统警告")));
    if (!ShowQuestion(t.deleteQuestion, QStringLiteral("系统询问")))
        return;
    // Taken before the delete: the failure paths need it to find the row again after the reload.
    const QString code = currentCode();
    try {
        posting()->remove(code);
        reload(QString());
    } catch (const BillRefused &e) {
        reload(code);
        ShowWarning(e.message(), QStringLiteral("系统警告"));
    } catch (const db::DbError &e) {
        reload(code);
        ShowError(t.deleteFailed + e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmBaseSingleBillManager::ConfirRecord()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    if (!hasCurrentRow())
        return void(ShowInfo(t.auditNoRow, QStringLiteral("友情提示")));
    // The row may be stale: the guarded update in the posting decides.
    postFromList(*posting(), t, true, currentCode(), [this](const QString &c) { reload(c); });
}

void TfrmBaseSingleBillManager::CancelRecord()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    if (!hasCurrentRow())
        return void(ShowInfo(t.unauditNoRow, QStringLiteral("友情提示")));
    postFromList(*posting(), t, false, currentCode(), [this](const QString &c) { reload(c); });
}
