/*
 * Runs a bill list page, where toolbar buttons, pop-up menu and double click lead to the same
 * operations on the current row of the bill type's data set. A derived page calls setBill before
 * the first show, since texts, columns, right names and posting are all taken from m_bill. Changes
 * pass through a posting made for that one operation or through an entry form, after which the
 * list is normally requeried. The first show opens the list and then restores its saved layout;
 * closing writes that layout back under the page's object name.
 */
#include "core/bill/TfrmBaseDataManager.h"

#include "core/bill/BillPosting.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/GridLayout.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "core/report/PrintSeam.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// addListPageButtons has to run before the size loop and the connects, because it fills the button
// pointers they use: those of the ListPageButtons base through *this, and the two audit buttons
// through the addresses passed.
TfrmBaseDataManager::TfrmBaseDataManager(QWidget *parent) : TfrmBaseManager(parent)
{
    QVBoxLayout *top = addPageLayout(this);
    ttBar = addPageToolBar(this, top);
    addListPageButtons(ttBar, *this, QStringLiteral("     新开单     "), &btnSh, &btnNoSh);
    for (QToolButton *b : {btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint, btnSh, btnNoSh,
                           btnClose, btnSet, btnFirst, btnUp, btnNext, btnLast})
        b->setMinimumSize(73, 44);

    // Kept as a member because bodyLayout() hands it to derived pages, which can add widgets
    // around the grid. Stretch 1 gives it the height the tool bar leaves.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    top->addLayout(m_body, 1);
    DBGridMain = new DBGridEh(this);
    DBGridMain->setObjectName(QStringLiteral("DBGridMain"));
    DBGridMain->setFontSize(G.FontSize);
    DBGridMain->setEmptyText(QStringLiteral("暂无数据显示"));
    m_body->addWidget(DBGridMain, 1);
    // Drafts are drawn red.
    DBGridMain->setRowColor([this](int row) -> QColor {
        // Looked up on each call, since the grid has no data set until setBill binds one. Without
        // an IsSH field there is no draft state to show, so the row gets the same invalid QColor
        // as an audited one.
        db::DataSet *ds = DBGridMain->dataSet();
        if (!ds || !ds->HasField(QStringLiteral("IsSH")))
            return {};
        return db::variantToBool(ds->Value(row, ds->FieldIndex(QStringLiteral("IsSH")))) ? QColor() : QColor(Qt::red);
    });
    // The computed money columns (what the bill leaves to pay, and what is unpaid) do not sort.
    DBGridMain->setSortableColumns([this](int column) {
        // Lower case first, so the comparison does not depend on how the column definitions spell
        // the field.
        const QString field = DBGridMain->columns()[std::size_t(column)].FieldName.toLower();
        return field != QLatin1String("getpay") && field != QLatin1String("nopay");
    });

    // Rights are asked for at each click, not once when the page opens, so the answer is that of
    // the moment. Refresh and close do not go through allowed().
    connect(btnAdd, &QToolButton::clicked, this, [this] { if (allowed(btnAdd)) AddRecord(); });
    connect(btnMod, &QToolButton::clicked, this, [this] { if (allowed(btnMod)) EditRecord(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { if (allowed(btnDel)) DelRecord(); });
    connect(btnView, &QToolButton::clicked, this, [this] { if (allowed(btnView)) ViewRecord(); });
    onUsableClick(btnRefresh, this, [this] { RefreshRecord(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { if (allowed(btnPrint)) PrintRecord(); });
    connect(btnSh, &QToolButton::clicked, this, [this] { if (allowed(btnSh)) ConfirRecord(); });
    connect(btnNoSh, &QToolButton::clicked, this, [this] { if (allowed(btnNoSh)) CancelRecord(); });
    onUsableClick(btnExcel, this, [this] { if (allowed(btnExcel)) ToExcel(DBGridMain, DBGridMain->dataSet(), windowTitle().trimmed()); });
    onUsableClick(btnClose, this, [this] { close(); });
    connectGridButtons(this, DBGridMain, btnFirst, btnUp, btnNext, btnLast, btnSet);
    // Follows the view button, its right included: a double click opens the bill in view mode, not
    // for editing.
    connect(DBGridMain, &DBGridEh::rowDoubleClicked, this, [this] {
        if (allowed(btnView))
            ViewRecord();
    });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Each entry ties a text to the button it stands for, so menu and toolbar share one path. The
    // invoice item is not in this list; setBill appends it for the bill types that have it.
    addButtonItems(PopupMenu, {{QStringLiteral("新增单据"), btnAdd}, {QStringLiteral("修改单据"), btnMod},
                               {QStringLiteral("删除单据"), btnDel}, {QStringLiteral("查看单据"), btnView},
                               {QStringLiteral("刷新单据"), btnRefresh}, {QString(), nullptr},
                               {QStringLiteral("导出EXCEL文件"), btnExcel}, {QStringLiteral("打印报表"), btnPrint},
                               {QString(), nullptr},
                               {QStringLiteral("定位到首笔单据"), btnFirst}, {QStringLiteral("定位到上笔单据"), btnUp},
                               {QStringLiteral("定位到下笔单据"), btnNext}, {QStringLiteral("定位到尾笔单据"), btnLast},
                               {QString(), nullptr},
                               {QStringLiteral("审核当前单据"), btnSh}, {QStringLiteral("去审当前单据"), btnNoSh},
                               {QString(), nullptr}, {QStringLiteral("关闭当前窗口"), btnClose}});
    DBGridMain->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid itself would shift the menu by any header or frame.
    connect(DBGridMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(DBGridMain->viewport()->mapToGlobal(p)); });
}

TfrmBaseDataManager::~TfrmBaseDataManager()
{
    // An exception must not leave a destructor, so a failing Close() ends here. The data set is
    // closed but not deleted, as m_bill merely points to it.
    try {
        if (m_bill.dataSet)
            m_bill.dataSet->Close();
    } catch (...) {
    }
}

void TfrmBaseDataManager::setBill(const BillDef &def)
{
    // The page keeps its own copy of the definition, but the data set behind the pointer is shared
    // and must outlive the page, whose destructor still closes it.
    m_bill = def;
    setWindowTitle(def.caption);
    if (m_bill.dataSet)
        m_bill.dataSet->setMaxRecords(0);   // a bill list shows every bill of its period
    DBGridMain->setDataSet(m_bill.dataSet);
    // An empty column list leaves the grid with the columns it already has.
    if (!m_bill.listColumns.empty())
        DBGridMain->setColumns(m_bill.listColumns);
    if (!m_bill.sumTitles.isEmpty() && dm)
        dm->DBGridEhSum(DBGridMain, m_bill.sumTitles, fvtSum);
    // N19 is its own guard: once the item exists, a second setBill does not add another.
    if (m_bill.invoiceCommand && !N19) {
        PopupMenu->addSeparator();
        N19 = PopupMenu->addAction(QStringLiteral("更新发票号"), this, [this] { UpdateInvoiceNumber(); });
        N19->setObjectName(QStringLiteral("N19"));
    }
}

// A bill type with rules of its own supplies a factory; the others get the general BillPosting,
// driven by the definition. The caller owns the result and normally drops it after one operation.
// dm must be set by then.
std::unique_ptr<BillPosting> TfrmBaseDataManager::posting() const
{
    if (m_bill.posting)
        return m_bill.posting(m_bill, dm->ADOCon);
    return std::make_unique<BillPosting>(m_bill, dm->ADOCon);
}

bool TfrmBaseDataManager::allowed(const QToolButton *button) const
{
    // The button's state is tested first, so an unusable button costs no rights lookup. The right
    // is keyed by the menu name and the button's object name: renaming a button changes which
    // right is asked for.
    if (!buttonUsable(button))
        return false;
    return allowedNow(m_bill.menuName, button->objectName());
}

bool TfrmBaseDataManager::hasCurrentRow() const
{
    const db::DataSet *ds = m_bill.dataSet;
    // RecNo() counts from 0 here, so 0 is a row and a negative number means none.
    return ds && ds->Active() && !ds->IsEmpty() && ds->RecNo() >= 0;
}

// An empty result can mean no row or a row with a blank code. EditRecord and ViewRecord test
// hasCurrentRow() first to give each case its own message.
QString TfrmBaseDataManager::currentCode() const
{
    return hasCurrentRow() ? m_bill.dataSet->AsString(QStringLiteral("BillCode")).trimmed() : QString();
}

// A bill type without an IsSH field counts as not audited, so editing and deleting are not held
// back by this test.
bool TfrmBaseDataManager::currentAudited() const
{
    return hasCurrentRow() && m_bill.dataSet->HasField(QStringLiteral("IsSH"))
           && m_bill.dataSet->AsBoolean(QStringLiteral("IsSH"));
}

bool TfrmBaseDataManager::CheckSXSKBill(const QString &billCode) const
{
    return BillPosting::referencedBy(dm->ADOCon, QStringLiteral("SXSK_2"), billCode);
}

bool TfrmBaseDataManager::CheckJHFKBill(const QString &billCode) const
{
    return BillPosting::referencedBy(dm->ADOCon, QStringLiteral("JHFK_2"), billCode);
}

void TfrmBaseDataManager::reload(const QString &keepCode)
{
    db::DataSet *ds = m_bill.dataSet;
    if (!ds)
        return;
    // A database error is told here and not passed on, which lets callers reload from inside their
    // own catch blocks. With an empty keepCode the move to a bill is skipped.
    try {
        ds->Requery();
        if (!keepCode.isEmpty())
            ds->Locate(QStringLiteral("BillCode"), keepCode);
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmBaseDataManager::runForm(Form mode, const QString &code)
{
    if (!m_bill.form)
        return;
    try {
        // The page is the form's parent, but the unique_ptr owns it: the form is destroyed on
        // leaving the block, even by an exception, instead of living as long as the page.
        std::unique_ptr<TfrmBaseBillInput> f(m_bill.form(this));
        switch (mode) {
        case Form::Add: f->AddRecord(); break;
        case Form::Edit: f->EditRecord(code); break;
        case Form::View: f->ViewRecord(code); break;
        }
        // This and the stored codes are copied out before reset() destroys the form.
        const QString shown = f->billCode();
        // Every bill the form stored, whatever it shows when it closes (开单 clears its code).
        QStringList stored = f->storedCodes();
        // A form that reports no stored codes but still shows one is taken to have stored that
        // one.
        if (stored.isEmpty() && !shown.isEmpty())
            stored << shown;
        f.reset();
        // Viewing changes nothing, so it causes no requery. After an edit of bill A12, a form that
        // closes showing A13 moves the list to A13, and one that closes with its code cleared
        // moves it back to A12.
        if (mode == Form::Add)
            showAdded(stored);
        else if (mode != Form::View)
            reload(shown.isEmpty() ? code : shown);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
}

void TfrmBaseDataManager::AddRecord() { runForm(Form::Add, QString()); }

void TfrmBaseDataManager::EditRecord()
{
    // The tests run from no row to audited to blank code, and the first that applies gives the
    // message. Casting the call to void lets a void method show it and leave in one statement.
    const BillDef::Texts t = m_bill.resolvedTexts();
    if (!hasCurrentRow())
        return void(ShowWarning(t.noRow, QStringLiteral("系统警告")));
    if (currentAudited())
        return void(ShowWarning(t.auditedEdit, QStringLiteral("系统警告")));
    if (currentCode().isEmpty())
        return void(ShowWarning(t.blankCode, QStringLiteral("系统警告")));
    runForm(Form::Edit, currentCode());
}

void TfrmBaseDataManager::ViewRecord()
{
    // There is no audited test here, since an audited bill may still be viewed.
    if (!hasCurrentRow())
        return void(ShowWarning(m_bill.resolvedTexts().viewNoRow, QStringLiteral("系统警告")));
    if (currentCode().isEmpty())
        return void(ShowWarning(m_bill.resolvedTexts().blankCode, QStringLiteral("系统警告")));
    runForm(Form::View, currentCode());
}

void TfrmBaseDataManager::DelRecord()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    if (!hasCurrentRow())
        return void(ShowWarning(t.deleteNoRow, QStringLiteral("系统警告")));
    if (currentAudited())
        return void(ShowWarning(t.auditedDelete, QStringLiteral("系统警告")));
    // Asked after the tests, so nobody confirms a deletion that the listed row already rules out.
    if (!ShowQuestion(t.deleteQuestion, QStringLiteral("系统询问")))
        return;
    try {
        posting()->remove(currentCode());
    } catch (const BillRefused &e) {
        ShowWarning(e.message(), QStringLiteral("系统警告"));
    } catch (const db::DbError &e) {
        ShowError(t.deleteFailed + e.message(), QStringLiteral("错误提示"));
    }
    // Reached after a refusal or an error too, as either can mean the listed row was out of date.
    // No code is passed, because a deleted bill cannot be located again.
    reload(QString());
}

// currentCode() is evaluated before the requery, while the cursor still stands on the row to
// return to.
void TfrmBaseDataManager::RefreshRecord() { reload(currentCode()); }

void TfrmBaseDataManager::PrintRecord()
{
    if (!hasCurrentRow())
        return void(ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告")));
    if (!currentCode().isEmpty())
        report::printBill(m_bill.reportKind, currentCode());
}

void postFromList(BillPosting &posting, const BillDef::Texts &t, bool audit, const QString &code,
                  const std::function<void(const QString &)> &reload)
{
    try {
        if (audit)
            posting.audit(code);
        else
            posting.unaudit(code);
        // The reload comes before the message box, which blocks: the list behind it already shows
        // the new state. The two handlers below keep the same order.
        reload(code);
        ShowInfo(audit ? t.auditOk : t.unauditOk, QStringLiteral("友情提示"));
    } catch (const BillRefused &e) {
        reload(code);
        ShowWarning(e.message(), QStringLiteral("系统警告"));
    } catch (const db::DbError &e) {
        reload(code);
        ShowError((audit ? t.auditFailed : t.unauditFailed) + e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmBaseDataManager::ConfirRecord()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    // The bill type decides whether a missing row is told as a warning or as plain information.
    if (!hasCurrentRow())
        return void(m_bill.auditNoRowWarns ? ShowWarning(t.auditNoRow, QStringLiteral("系统警告"))
                                           : ShowInfo(t.auditNoRow, QStringLiteral("友情提示")));
    // The row may be stale: the guarded update in the posting decides.
    postFromList(*posting(), t, true, currentCode(), [this](const QString &c) { reload(c); });
}

void TfrmBaseDataManager::CancelRecord()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    if (!hasCurrentRow())
        return void(m_bill.auditNoRowWarns ? ShowWarning(t.unauditNoRow, QStringLiteral("系统警告"))
                                           : ShowInfo(t.unauditNoRow, QStringLiteral("友情提示")));
    // The posting is a temporary that lives until the end of this full expression, so the
    // reference stays valid for the whole call, message boxes included.
    postFromList(*posting(), t, false, currentCode(), [this](const QString &c) { reload(c); });
}

void TfrmBaseDataManager::UpdateInvoiceNumber()
{
    const BillDef::Texts t = m_bill.resolvedTexts();
    // The invoice command is a menu action without a button, so allowed() cannot serve it and the
    // right is asked for by name.
    if (!allowedNow(m_bill.menuName, QStringLiteral("N19")))
        return;
    if (!hasCurrentRow())
        return void(ShowInfo(t.invoiceNoRow, QStringLiteral("友情提示")));
    // Taken before the dialog opens and used to the end, so the number goes to the bill named in
    // the prompt.
    const QString code = currentCode();
    if (code.isEmpty())
        return void(ShowInfo(QStringLiteral("请选择单据。"), QStringLiteral("友情提示")));
    // The present number is offered for editing. The optional separates a cancel from an entered
    // text, so an empty text would still be passed to setInvoice.
    const std::optional<QString> number =
        Dialogs::input(QStringLiteral("请输入发票号码"), QStringLiteral("请输入单据编号：") + code + QStringLiteral("的发票号码"),
                       m_bill.dataSet->AsString(QStringLiteral("FpCode")).trimmed());
    if (!number)
        return;   // cancelled: nothing changes, nothing to say
    try {
        posting()->setInvoice(code, *number);
        reload(code);
        ShowInfo(QStringLiteral("更新发票号码成功。"), QStringLiteral("友情提示"));
    } catch (const BillRefused &e) {
        reload(code);
        ShowWarning(e.message(), QStringLiteral("系统警告"));
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("更新发票号码失败。") + e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmBaseDataManager::showEvent(QShowEvent *event)
{
    TfrmBaseManager::showEvent(event);
    // Qt sends a show event each time the page becomes visible again; the flag keeps the opening
    // work to the first one, so later shows neither requery nor reset the layout.
    if (m_shown)
        return;
    m_shown = true;
    if (dm && !m_bill.menuName.isEmpty())
        dm->ModuleIfTrue(m_bill.menuName, this);
    // The layout takes only on columns of an open list.
    openList();
    if (dm)
        dm->GetDBGridCol(objectName(), DBGridMain);
    // Splitters and grid columns are stored under the object name, so it must be set before the
    // first show and be the same again on closing.
    RestoreSplitters(objectName(), this);
}

void TfrmBaseDataManager::closeEvent(QCloseEvent *event)
{
    TfrmBaseManager::closeEvent(event);
    // A layout that cannot be saved must not keep the page from closing, nor may an exception
    // travel out of a Qt event handler.
    try {
        if (dm)
            dm->SaveDBGridCol(objectName(), DBGridMain);
        if (DBGridMain->datasetActive())   // as the grid layout: nothing written for a closed list
            SaveSplitters(objectName(), this);
    } catch (...) {
    }
}
