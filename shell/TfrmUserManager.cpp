/*
 * Shows the operators in a grid and the module rights of the selected one as a tree of ticks, and
 * lets both be changed. The list is read into m_users on first show; selecting a row moves that
 * data set to the matching record and fills the tree from OperatorStore. Ticks live in the tree
 * until saved, beside the state that was read, so a save can tell what the user changed. Button
 * handlers check the control's right first, then who is logged in and which operator is selected,
 * and ask for confirmation before saving rights or deleting. After an add, edit or delete the list
 * is read again.
 */
#include "shell/TfrmUserManager.h"
#include "core/forms/Pictures.h"
#include "core/forms/MsgBox.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/forms/PageHost.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/data/Tdm.h"
#include "shell/OperatorStore.h"
#include "shell/TfrmEditUser.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared on close or destruction, there only if it still points to the
// page going away, so a newer page keeps its entry.
TfrmUserManager *TfrmUserManager::frmUserManager = nullptr;

namespace {

// The menu item under which this page's own rights are looked up.
const QString MenuItem = QStringLiteral("mmOperMan");
// Data kept on column 0 of each tree item. RoleIsPop is the right as last read or stored, not the
// current tick; RoleDenied is set by markDenied.
enum { RoleMainKey = Qt::UserRole, RoleUpKey, RoleIfForm, RoleIsPop, RoleDenied };
const QString DeniedByParent = QStringLiteral("上级模块未勾选：此项不可用");

// The program's box shortcuts with the titles this page uses.
void tip(const QString &text) { ShowTip(text, QStringLiteral("友情提示")); }
bool ask(const QString &text) { return ShowQuestion(text, QStringLiteral("系统询问")); }

const QString NotAdminOther = QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。");

} // namespace

// Builds and wires the page without reading the database; the reading waits for showEvent.
TfrmUserManager::TfrmUserManager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("操作员权限管理"));
    // Qt deletes the page after an accepted close, so no pointer to it may outlive closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    frmUserManager = this;

    tbTop = new QToolBar(this);
    tbTop->setObjectName(QStringLiteral("tbTop"));
    // The object names are the same strings the click handlers pass to allowed(), so a renamed
    // button needs its handler changed too.
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(tbTop);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setIcon(Pictures::themed(Pictures::operationPicture(b->objectName(), text)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCursor(Qt::PointingHandCursor);
        tbTop->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("新建"));
    btnMod = button("btnMod", QStringLiteral("修改"));
    btnDel = button("btnDel", QStringLiteral("删除"));
    btnSave = button("btnSave", QStringLiteral("保存权限"));
    btnSelectAll = button("btnSelectAll", QStringLiteral("全选"));
    btnClean = button("btnClean", QStringLiteral("清选"));
    btnClose = button("btnClose", QStringLiteral("退出"));

    TVQX = new QTreeWidget(this);
    TVQX->setObjectName(QStringLiteral("TVQX"));
    TVQX->setHeaderHidden(true);
    // The four columns follow the order of the field names in fillGrid.
    DBGrid = new QTableWidget(0, 4, this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setHorizontalHeaderLabels({QStringLiteral("操作员编码"), QStringLiteral("操作员名称"),
                                       QStringLiteral("使用状态"), QStringLiteral("操作员描述")});
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    DBGrid->verticalHeader()->setVisible(false);

    auto *split = new QSplitter(this);
    split->addWidget(TVQX);
    split->addWidget(DBGrid);
    split->setStretchFactor(1, 1);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(tbTop);
    top->addWidget(split, 1);

    // Without a data module there is no connection, and showEvent then leaves the list unread.
    m_users.setConnection(dm ? &dm->ADOCon : nullptr);
    // Ordered: an updated row must not move to the end of the list (PostgreSQL's scan order).
    m_users.setCommandText(QStringLiteral("SELECT * FROM ZlUserInfo ORDER BY UserCode"));

    connect(btnAdd, &QToolButton::clicked, this, &TfrmUserManager::btnAddClick);
    connect(btnMod, &QToolButton::clicked, this, &TfrmUserManager::btnModClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrmUserManager::btnDelClick);
    connect(btnSave, &QToolButton::clicked, this, &TfrmUserManager::btnSaveClick);
    connect(btnSelectAll, &QToolButton::clicked, this, &TfrmUserManager::btnSelectAllClick);
    connect(btnClean, &QToolButton::clicked, this, &TfrmUserManager::btnCleanClick);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    // Ticking one node can deny or free everything below it, so the whole tree is marked again. Qt
    // also emits this signal for colour, tooltip and data changes, which is why markDenied blocks
    // it.
    connect(TVQX, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == 0)
            markDenied();
    });
    // The tree always shows the rights of the operator selected, however the selection moves.
    connect(DBGrid, &QTableWidget::cellClicked, this, [this](int row, int) { selectRow(row); });
    // Covers moves by keyboard as well as clicks. Row -1 comes when the grid is emptied, and a
    // move within the current row needs no new read.
    connect(DBGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0 && row != m_users.RecNo())
            selectRow(row);
    });
}

TfrmUserManager::~TfrmUserManager()
{
    // A page created later may already have taken the pointer; it must not be cleared for that
    // one.
    if (frmUserManager == this)
        frmUserManager = nullptr;
}

void TfrmUserManager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes each time the page becomes visible again, and reading then would discard
    // unsaved ticks. Without dm the flag stays false, so a later show tries again.
    if (m_shown || !dm)
        return;
    m_shown = true;
    try {
        // A failure here is reported, and the operator list is still read.
        dm->ModuleIfTrue(MenuItem, this);
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
    ReloadUserList();
}

// Finds this page among the main window's tabs and returns the tag stored on its tab. 0 means
// there is no main window or no such tab, and closeEvent then has no sheet to close.
int TfrmUserManager::hostTag() const
{
    PageHost *host = PageHost::instance();
    auto *main = host ? qobject_cast<TfrmMain *>(host->hostWindow()) : nullptr;
    if (!main)
        return 0;
    for (int i = 0; i < main->tabs()->count(); ++i)
        if (main->pageAt(i) == this)
            return main->tabs()->tabData(i).toInt();
    return 0;
}

// Removes the tab first, while the page can still be found by hostTag, and accepts the close
// whatever happened to the tab.
void TfrmUserManager::closeEvent(QCloseEvent *event)
{
    if (PageHost *host = PageHost::instance()) {
        try {
            if (const int tag = hostTag())
                host->CloseMPISheet(tag);
        } catch (...) {
            // The page goes even when its tab could not be removed.
        }
    }
    if (frmUserManager == this)
        frmUserManager = nullptr;
    event->accept();
}

// False without a data module, so handlers that passed this check may use dm without testing it;
// SaveUserRights and DeleteUser rely on that.
bool TfrmUserManager::allowed(const QString &control) const
{
    // The buttons' rights also hold when an operation is reached without its button.
    return dm && allowedNow(MenuItem, control);
}

// Closing and opening runs the query again. The grid is refilled even after an error, and the
// selection goes back to the first row.
void TfrmUserManager::ReloadUserList()
{
    try {
        m_users.Close();
        m_users.Open();
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
    fillGrid();
}

void TfrmUserManager::fillGrid()
{
    // Dropping the rows first leaves the grid empty when the data set is not open.
    DBGrid->setRowCount(0);
    if (!m_users.Active())
        return;
    // Grid row r is record r of m_users, and selectRow depends on it: sorting the grid alone would
    // pair an operator with another's rights.
    const char *cols[] = {"UserCode", "UserName", "UseState", "UserNote"};
    DBGrid->setRowCount(m_users.RecordCount());
    for (int r = 0; r < m_users.RecordCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            // A field absent from the result gives an empty cell instead of an error.
            const int f = m_users.FieldIndex(QString::fromLatin1(cols[c]));
            DBGrid->setItem(r, c, new QTableWidgetItem(f < 0 ? QString() : m_users.Value(r, f).toString().trimmed()));
        }
    if (m_users.RecordCount() > 0)
        selectRow(0);
}

// Moves the data set first, because selectedCode reads its current record. Selecting a row loads
// its rights afresh, so unsaved ticks are replaced, also when the row is clicked again.
void TfrmUserManager::selectRow(int row)
{
    if (row < 0 || row >= m_users.RecordCount())
        return;
    m_users.setRecNo(row);
    {
        // Highlighting the row would otherwise emit the grid's selection signals back to this
        // page.
        const QSignalBlocker quiet(DBGrid);
        DBGrid->selectRow(row);
    }
    LoadUserRights(selectedCode());
}

// Trimmed, so the code can be compared and passed on without padding. Handlers take an empty
// result as no operator selected.
QString TfrmUserManager::selectedCode() const
{
    if (!m_users.Active() || m_users.IsEmpty() || m_users.RecNo() < 0)
        return {};
    return m_users.AsString(QStringLiteral("UserCode")).trimmed();
}

QString TfrmUserManager::selectedName() const
{
    if (!m_users.Active() || m_users.IsEmpty() || m_users.RecNo() < 0)
        return {};
    return m_users.AsString(QStringLiteral("UserName")).trimmed();
}

// The rows are collected completely before the tree is touched, so a database error leaves the
// tree as it was. An empty code also changes nothing.
void TfrmUserManager::LoadUserRights(const QString &code)
{
    if (code.trimmed().isEmpty() || !dm)
        return;
    WaitCursor wait;
    PleaseWait please(QStringLiteral("正在获取数据...请稍后！"));
    try {
        QList<TNoteRecord> rows;
        for (const auto &r : OperatorStore::loadRights(dm->ADOCon, code))
            rows.push_back({r.MainKey, r.UpKey, r.ModuleChName, r.IfForm, r.CanPop});
        FillRightsTree(rows);
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
}

// Builds the tree in one pass, so a parent must come before its children. With rows (key 2, parent
// 0), (5, 2) and (7, 9), item 5 goes under 2, while 7 stands at the top because 9 has not been
// met.
void TfrmUserManager::FillRightsTree(const QList<TNoteRecord> &rows)
{
    // Each tick set below would otherwise run markDenied over a half-built tree; it runs once at
    // the end instead.
    const QSignalBlocker block(TVQX);
    TVQX->setUpdatesEnabled(false);
    TVQX->clear();
    QHash<int, QTreeWidgetItem *> byKey;
    for (const TNoteRecord &r : rows) {
        // A row whose parent has not been met is shown at the top rather than lost.
        QTreeWidgetItem *parent = r.UpKey == 0 ? nullptr : byKey.value(r.UpKey);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TVQX);
        item->setText(0, r.ModuleChName);
        // Without automatic tristate a parent's tick and its children's stay independent, as each
        // node is saved as a right of its own.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        item->setCheckState(0, r.IsPop == 1 ? Qt::Checked : Qt::Unchecked);
        item->setData(0, RoleMainKey, r.MainKey);
        item->setData(0, RoleUpKey, r.UpKey);
        item->setData(0, RoleIfForm, r.IfForm);
        item->setData(0, RoleIsPop, r.IsPop);
        byKey.insert(r.MainKey, item);
    }
    markDenied();
    TVQX->expandAll();
    TVQX->setUpdatesEnabled(true);
}

// Ticked nodes under a cleared node are denied all the same: greyed, with the reason.
int TfrmUserManager::markDenied()
{
    // The changes below emit itemChanged, whose handler calls this method; unblocked, it would
    // call itself without end.
    const QSignalBlocker block(TVQX);
    const QBrush plain = TVQX->palette().brush(QPalette::Text);
    const QBrush grey = TVQX->palette().brush(QPalette::Disabled, QPalette::Text);
    int denied = 0;
    for (QTreeWidgetItemIterator it(TVQX); *it; ++it) {
        QTreeWidgetItem *item = *it;
        bool cleared = false;
        // One cleared ancestor at any height is enough. With a cleared root, a ticked child and a
        // ticked grandchild, both lower nodes are denied and the result is 2; the root has nothing
        // above it and stays plain.
        for (QTreeWidgetItem *up = item->parent(); up && !cleared; up = up->parent())
            cleared = up->checkState(0) != Qt::Checked;
        item->setForeground(0, cleared ? grey : plain);
        item->setToolTip(0, cleared ? DeniedByParent : QString());
        item->setData(0, RoleDenied, cleared);
        if (cleared && item->checkState(0) == Qt::Checked)
            ++denied;
    }
    return denied;
}

// Changes the ticks but not RoleIsPop, so nothing is stored until the rights are saved. Signals
// are blocked so that the tree is marked once, not for each node.
void TfrmUserManager::setAllChecked(bool checked)
{
    {
        const QSignalBlocker block(TVQX);
        for (QTreeWidgetItemIterator it(TVQX); *it; ++it)
            (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    markDenied();
}

void TfrmUserManager::btnSelectAllClick()
{
    if (!allowed(QStringLiteral("btnSelectAll")))
        return;
    const QString code = selectedCode();
    // Other than an administrator, a user may tick only in their own tree.
    if (!OperatorStore::isAdministrator(G.LoginUserCode) && !OperatorStore::sameOperator(code, G.LoginUserCode))
        return ShowWarning(NotAdminOther);
    if (OperatorStore::isBuiltIn(code))
        return ShowWarning(QStringLiteral("当前选中的为系统操作员，已捅有全权，不需再执行此操作。"));
    setAllChecked(true);
}

void TfrmUserManager::btnCleanClick()
{
    if (!allowed(QStringLiteral("btnClean")))
        return;
    const QString code = selectedCode();
    if (!OperatorStore::isAdministrator(G.LoginUserCode) && !OperatorStore::sameOperator(code, G.LoginUserCode))
        return ShowWarning(NotAdminOther);
    if (OperatorStore::isBuiltIn(code))
        return ShowWarning(QStringLiteral("系经内置的管理员帐号，不能修改权限。"));
    setAllChecked(false);
}

// False means a database error. True means the store answered: an empty refusal is a stored save,
// any other text says why it was refused.
bool TfrmUserManager::SaveUserRights(QString *refusal)
{
    // Each tick against the state the page read: only what the user changed is written.
    QMap<int, bool> loaded, checked;
    // Both maps get the same keys, denied nodes included. A module read as 1 and now cleared gives
    // loaded true and checked false, which marks it as changed.
    for (QTreeWidgetItemIterator it(TVQX); *it; ++it) {
        const int key = (*it)->data(0, RoleMainKey).toInt();
        loaded.insert(key, (*it)->data(0, RoleIsPop).toInt() == 1);
        checked.insert(key, (*it)->checkState(0) == Qt::Checked);
    }
    WaitCursor wait;
    try {
        *refusal = OperatorStore::saveRights(dm->ADOCon, G.LoginUserCode, selectedCode(), loaded, checked);
        // After a refusal RoleIsPop keeps the state first read, so another save is still compared
        // with that.
        if (refusal->isEmpty()) {
            // Stored: what the page shows is now what it read.
            const QSignalBlocker block(TVQX);
            for (QTreeWidgetItemIterator it(TVQX); *it; ++it)
                (*it)->setData(0, RoleIsPop, (*it)->checkState(0) == Qt::Checked ? 1 : 0);
        }
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

void TfrmUserManager::btnSaveClick()
{
    if (!allowed(QStringLiteral("btnSave")))
        return;
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    if (OperatorStore::isBuiltIn(code))
        return ShowWarning(OperatorStore::Text::SaveBuiltIn);
    if (!OperatorStore::isAdministrator(G.LoginUserCode) && !OperatorStore::sameOperator(code, G.LoginUserCode))
        return ShowWarning(OperatorStore::Text::SaveOther);
    // Asked after all the checks, so nobody confirms a change that would then be refused by them.
    if (!ask(QStringLiteral("确定要更改用户：") + selectedName() + QStringLiteral(" 的权限吗？")))
        return;
    QString refusal;
    if (!SaveUserRights(&refusal))
        return ShowError(QStringLiteral("保存操作员权限失败，请重试。"));
    // This case is known only by its text, so saveRights must hand back exactly the message of
    // RowChanged. The reload replaces the user's ticks.
    if (refusal == db::RowChanged().message()) {
        // Changed on another workstation since it was read: shown as it now stands.
        LoadUserRights(code);
        return ShowWarning(TfrmBaseBaseInfoInput::changedShownText());
    }
    if (!refusal.isEmpty())
        return ShowWarning(refusal);
    // Counts rights that are stored as ticked but stay without effect, so the success message can
    // say so.
    const int denied = markDenied();
    tip(QStringLiteral("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。")
        + (denied > 0 ? QStringLiteral("\n其中 %1 项已勾选，但其上级模块未勾选，仍不可用。").arg(denied) : QString()));
}

void TfrmUserManager::btnAddClick()
{
    if (!allowed(QStringLiteral("btnAdd")))
        return;
    TfrmEditUser dlg(this);
    dlg.AddUser();
    if (!dlg.saved())
        return;
    // Reading the list selects its first row, so the new operator has to be selected after it.
    ReloadUserList();
    // The new operator is the one selected, its (empty) rights in the tree.
    selectCode(dlg.edtCode->text().trimmed());
}

// Takes the first match. If the code is not listed, the selection stays where it was.
void TfrmUserManager::selectCode(const QString &code)
{
    for (int r = 0; r < m_users.RecordCount(); ++r)
        if (OperatorStore::sameOperator(m_users.Value(r, QStringLiteral("UserCode")).toString().trimmed(), code)) {
            selectRow(r);
            return;
        }
}

void TfrmUserManager::btnModClick()
{
    if (!allowed(QStringLiteral("btnMod")))
        return;
    // Kept in a variable because the reload below moves the selection to the first row.
    const QString code = selectedCode();
    if (code.isEmpty())
        return ShowWarning(QStringLiteral("请选中列表中的用户。"));
    if (!OperatorStore::isAdministrator(G.LoginUserCode) && !OperatorStore::sameOperator(code, G.LoginUserCode))
        return ShowWarning(QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
    TfrmEditUser dlg(this);
    if (dlg.EditUser(code) && dlg.saved()) {
        ReloadUserList();
        selectCode(code);
    }
}

// False covers both a transaction already open on the shared connection and a database error; in
// either case the caller keeps the list as it is.
bool TfrmUserManager::DeleteUser(const QString &code)
{
    if (dm->ADOCon.inTransaction()) {
        ShowWarning(QStringLiteral("系统正忙。。。请稍后再试。"));
        return false;
    }
    try {
        OperatorStore::deleteOperator(dm->ADOCon, code);
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

void TfrmUserManager::btnDelClick()
{
    if (!allowed(QStringLiteral("btnDel")))
        return;
    const QString code = selectedCode();
    if (code.isEmpty())
        return ShowWarning(QStringLiteral("请选择一个操作员。"));
    // Stricter than editing: here users may not even act on their own account.
    if (!OperatorStore::isAdministrator(G.LoginUserCode))
        return ShowWarning(QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"));
    if (OperatorStore::isBuiltIn(code))
        return ShowWarning(QStringLiteral("系统内置的管理员帐号不能删除。"));
    // Reached by administrators only, this keeps them from deleting the account they are logged in
    // with.
    if (OperatorStore::sameOperator(code, G.LoginUserCode))
        return ShowWarning(QStringLiteral("该操作员目前正在使用中。不能删除。"));
    if (!ask(QStringLiteral("确定要从系统中删除操作员：") + selectedName() + QStringLiteral(" 吗？")))
        return;
    if (!DeleteUser(code))
        return ShowError(QStringLiteral("删除失败，请重试。"));
    tip(QStringLiteral("已成功删除该操作员。"));
    ReloadUserList();
}
