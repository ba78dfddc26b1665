/*
 * Lets the user set sale prices for one customer or for a whole customer category, over a grid of
 * goods held in dm's cdsCustomPrice. The radio buttons decide which tree is loaded, and the chosen
 * node decides which prices fill the dataset. Typing in the grid and the batch rule change only
 * that dataset; BitBtn4Click writes it to the database, and BitBtn5Click deletes there directly.
 * The button handlers, the tree and the loaders all go through chosenCustomer and chosenClass, so
 * the current tree node is the single record of what is being edited.
 */
#include "basicdata/TfrmCustomPrice.h"
#include "basicdata/CustomPrices.h"
#include "core/data/Tdm.h"
#include "core/forms/ClassTree.h"
#include "core/forms/MsgBox.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString Ask = QStringLiteral("系统询问");
const QString Tip = QStringLiteral("友情提示");
// Item data role under which loadCustomerTree stores the bare customer code and chosenCustomer
// reads it back.
constexpr int CodeRole = Qt::UserRole + 1;

QPushButton *button(QWidget *parent, QHBoxLayout *row, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog, an auto-default button could be pressed by Enter while the user is typing in
    // edtNum, starting an action nobody clicked.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// Places of a display mask "0.00".
int maskPlaces(const QString &mask)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    // The mask "0.00" has size 4 and its dot at 1, giving 4 - 1 - 1 = 2. Everything after the dot
    // counts as a place, and a mask without a dot gives 0.
    return dot < 0 ? 0 : int(mask.size() - dot - 1);
}
} // namespace

TfrmCustomPrice::TfrmCustomPrice(QWidget *parent) : TfrmBaseManager(parent)
{
    setObjectName(QStringLiteral("frmCustomPrice"));
    setWindowTitle(QStringLiteral("客户价格管理"));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);

    auto *panel = new QWidget(this);
    auto *panelLayout = new QVBoxLayout(panel);
    auto *note = new QLabel(QStringLiteral("说明：可以按单个客户或按类别设置，按类别设置可以批量设置该类别下的所有客户价格。"
                                           "在左边选中一条信息，在右边的销售价格输入价格即可"),
                            panel);
    note->setWordWrap(true);
    panelLayout->addWidget(note);
    auto *row = new QHBoxLayout;
    cbb = new QComboBox(panel);
    cbb->setObjectName(QStringLiteral("cbb"));
    cbb->addItems({QStringLiteral("在预设售价基础上加上数字"), QStringLiteral("在预设售价基础上加上百份比")});
    edtNum = new QLineEdit(panel);
    edtNum->setObjectName(QStringLiteral("edtNum"));
    edtNum->setMaximumWidth(90);
    lbPercent = new QLabel(QStringLiteral("%"), panel);
    // Matches the combo box, which starts on its first entry, the fixed number; the handler
    // connected below shows the sign only for index 1.
    lbPercent->setVisible(false);
    row->addWidget(cbb);
    row->addWidget(edtNum);
    row->addWidget(lbPercent);
    BitBtn3 = button(panel, row, "BitBtn3", QStringLiteral("批量设置(&I)"));
    BitBtn4 = button(panel, row, "BitBtn4", QStringLiteral("保存当前价格(&S)"));
    QFont bold = BitBtn4->font();
    bold.setBold(true);
    BitBtn4->setFont(bold);
    BitBtn5 = button(panel, row, "BitBtn5", QStringLiteral("删除当前客户价格(&D)"));
    BitBtn2 = button(panel, row, "BitBtn2", QStringLiteral("刷新(&R)"));
    BitBtn1 = button(panel, row, "BitBtn1", QStringLiteral("退出(&C)"));
    row->addStretch(1);
    panelLayout->addLayout(row);
    top->addWidget(panel);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    btnCustom = new QRadioButton(QStringLiteral("按单个客户设置"), left);
    btnCustom->setObjectName(QStringLiteral("btnCustom"));
    btnCustom->setChecked(true);
    btnClass = new QRadioButton(QStringLiteral("按客户类别设置"), left);
    btnClass->setObjectName(QStringLiteral("btnClass"));
    TreeView1 = new QTreeWidget(left);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftLayout->addWidget(btnCustom);
    leftLayout->addWidget(btnClass);
    leftLayout->addWidget(TreeView1, 1);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitleSort(false);
    if (dm)
        DBGridEh1->setDataSet(&dm->cdsCustomPrice);
    const QString price = G.PriceSet;
    // The order matters: the loop and the Editable line below address columns by position, with
    // the three prices at 3, 4 and 5. A column inserted before them shifts both.
    std::vector<DBGridColumn> cols = {{QStringLiteral("SpCode"), QStringLiteral("货品编码")},
                                      {QStringLiteral("SpName"), QStringLiteral("货品名称"), 180},
                                      {QStringLiteral("SpKg"), QStringLiteral("规格型号")},
                                      {QStringLiteral("SpPrice"), QStringLiteral("预设进价")},
                                      {QStringLiteral("SpOutPrice"), QStringLiteral("预设售价")},
                                      {QStringLiteral("SpCusPrice"), QStringLiteral("输入销售价格"), 110}};
    for (int i = 3; i < 6; ++i)
        cols[i].DisplayFormat = price;
    // Only the customer's own price can be typed; the two preset prices beside it are there for
    // comparison.
    cols[5].Editable = true;
    DBGridEh1->setColumns(cols);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 800});
    top->addWidget(split, 1);

    connect(cbb, &QComboBox::currentIndexChanged, this, [this](int i) { lbPercent->setVisible(i == 1); });
    // Uses clicked, not toggled: switching from one radio button to the other toggles both and
    // would load twice. It also means that clicking the button already checked reloads the list.
    connect(btnCustom, &QRadioButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnClass, &QRadioButton::clicked, this, [this] { BitBtn2Click(); });
    // Passes the new node only. It may be null when the tree loses its current item, which
    // nodeChosen ignores.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { nodeChosen(node); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmCustomPrice::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmCustomPrice::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmCustomPrice::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TfrmCustomPrice::BitBtn5Click);
}

void TfrmCustomPrice::showEvent(QShowEvent *event)
{
    TfrmBaseManager::showEvent(event);
    // A window can be shown more than once, for instance after being hidden. Loading again then
    // would throw away prices typed but not yet saved, so the first load happens once.
    if (m_shown)
        return;
    m_shown = true;
    BitBtn2Click();
}

void TfrmCustomPrice::closeEvent(QCloseEvent *event)
{
    TfrmBaseManager::closeEvent(event);
    // The dataset belongs to dm and outlives this window, so its rows, including unsaved edits,
    // are dropped here and not left for the next opening.
    if (dm)
        dm->cdsCustomPrice.EmptyDataSet();
}

void TfrmCustomPrice::loadCustomerTree()
{
    // Clearing and refilling can change the current item, and each such signal would make
    // nodeChosen query prices for a half-built tree. The blocker lasts until the end of the
    // function; BitBtn2Click then selects a node itself.
    const QSignalBlocker quiet(TreeView1);
    TreeView1->clear();
    auto *root = new QTreeWidgetItem(TreeView1, {QStringLiteral("客户列表")});
    db::Query q(dm->ADOCon, QStringLiteral("SELECT CusCode, CusName FROM ZlCustom ORDER BY CusCode ASC"));
    q.exec();
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        // The caption is for reading only: code A01 with name Li shows as "A01)Li". It is also
        // quoted in the save and delete questions.
        auto *node = new QTreeWidgetItem(root, {code + QStringLiteral(")") + q.value(1).toString().trimmed()});
        // The code travels as data: a code holding ")" is still read whole.
        node->setData(0, CodeRole, code);
    }
    TreeView1->expandAll();
    // The root node remains even without customers, so the refresh can still select it and show
    // the goods list.
    if (root->childCount() == 0)
        ShowWarning(QStringLiteral("系统还没有检测到客户信息，请在基础资料中录入客户的信息。"));
}

void TfrmCustomPrice::loadClassTree()
{
    const QSignalBlocker quiet(TreeView1);
    // The nodes get their class records from LoadClassTree; chosenClass later reads them back
    // through NodeRecord.
    LoadClassTree(QStringLiteral("ZlCustomClass"), TreeView1);
}

void TfrmCustomPrice::BitBtn2Click()
{
    // Without dm there is no connection or dataset to load into. The same test lets the slot run
    // harmlessly when neither mode is checked.
    if (!dm || (!btnCustom->isChecked() && !btnClass->isChecked()))
        return;
    try {
        WaitCursor wait;
        if (btnCustom->isChecked())
            loadCustomerTree();
        else
            loadClassTree();
        // The root chosen, and its grid built whether or not the tree's current item changed:
        // nothing of the customer shown before stays under it.
        {
            const QSignalBlocker quiet(TreeView1);
            TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        }
        // The signal was blocked while the root was selected, so the load is called by hand. An
        // empty tree has no top-level item and so no current one; the plain goods list is loaded
        // then.
        if (TreeView1->currentItem())
            nodeChosen(TreeView1->currentItem());
        else
            CustomPrices::loadGoods(dm->ADOCon, dm->cdsCustomPrice);
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

QString TfrmCustomPrice::chosenCustomer() const
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    // Three cases mean no customer: category mode, no current node, and the root, recognised by
    // having no parent. Callers need only test for an empty code.
    if (!btnCustom->isChecked() || !node || !node->parent())
        return {};
    return node->data(0, CodeRole).toString();
}

int TfrmCustomPrice::chosenClass() const
{
    TNoteRecord rec;
    // The mode is tested first, so a node of the customer tree is not read as a class record. A
    // null or record-less node gives -1, and callers accept ids from 0 upwards.
    if (!btnClass->isChecked() || !NodeRecord(TreeView1->currentItem(), &rec))
        return -1;
    return rec.MainKey;
}

void TfrmCustomPrice::nodeChosen(QTreeWidgetItem *node)
{
    if (!dm || !node)
        return;
    try {
        WaitCursor wait;
        // At most one of the two branches can apply, because each lookup answers only in its own
        // mode. With the root chosen both come back empty and the goods are loaded without a
        // customer or class. The node argument serves only as a null check; the choice is read
        // from the tree's current item.
        if (const QString code = chosenCustomer(); !code.isEmpty())
            CustomPrices::loadCustomer(dm->ADOCon, dm->cdsCustomPrice, code);
        else if (const int id = chosenClass(); id >= 0)
            CustomPrices::loadClass(dm->ADOCon, dm->cdsCustomPrice, id);
        else
            CustomPrices::loadGoods(dm->ADOCon, dm->cdsCustomPrice);
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmCustomPrice::BitBtn3Click()
{
    db::Money number;
    if (!db::Money::parse(edtNum->text().trimmed(), &number)) {
        // Text that is a number but too large gets its own message, so the user is not told to
        // enter a number that is already there.
        ShowWarning(db::Money::isOutOfRange(edtNum->text()) ? QStringLiteral("批量数字超出范围（±99,999,999,999.9999）。")
                                                             : QStringLiteral("请输入一个批量数字。"));
        edtNum->setFocus();
        return;
    }
    if (!ShowQuestion(QStringLiteral("在当前列表的货品中按批量规则设置该价格，是否继续？"), Ask))
        return;
    // Changes the rows in memory only; the success message therefore tells the user to save. The
    // places come from the display mask, so with "0.00" the rule works to 2 places, the same as
    // the grid shows.
    if (!CustomPrices::applyBatch(dm->cdsCustomPrice,
                                  cbb->currentIndex() == 1 ? CustomPrices::Rule::AddPercent : CustomPrices::Rule::AddNumber,
                                  number, maskPlaces(G.PriceSet))) {
        ShowWarning(QStringLiteral("按批量规则算出的价格超出范围（±99,999,999,999.9999），未修改任何价格。"));
        return;
    }
    ShowInfo(QStringLiteral("设置成功，确认无误后，请点击“保存当前客户价格”按钮保存数据。"), Tip);
}

void TfrmCustomPrice::BitBtn4Click()
{
    // May be null, but it is used only after a code or class id was found, which needs a current
    // node.
    const QTreeWidgetItem *node = TreeView1->currentItem();
    try {
        if (btnCustom->isChecked()) {
            const QString code = chosenCustomer();
            if (code.isEmpty()) {
                ShowWarning(QStringLiteral("请选择一个客户并设置客户的销售价格后再保存。"));
                return;
            }
            if (!ShowQuestion(QStringLiteral("是否真的要保存客户【") + node->text(0) + QStringLiteral("】的销售价格？"), Ask))
                return;
            // Created after the question, so the user answers with a normal cursor. If the save
            // throws, unwinding restores the cursor before the catch block shows its message.
            WaitCursor wait;
            CustomPrices::saveCustomer(dm->ADOCon, dm->cdsCustomPrice, code);
        } else if (btnClass->isChecked()) {
            const int id = chosenClass();
            if (id < 0) {
                ShowWarning(QStringLiteral("请在左边选择一个类别并设置该类别的销售价格。"));
                return;
            }
            if (!ShowQuestion(QStringLiteral("是否真的要保存该类别下的所有客户的销售价格？"), Ask))
                return;
            WaitCursor wait;
            CustomPrices::saveClass(dm->ADOCon, dm->cdsCustomPrice, id);
        } else {
            return;
        }
    } catch (const db::RowChanged &e) {
        // A price the user changed was changed on another workstation since: nothing stored.
        ShowWarning(e.message());
        return;
    } catch (const db::DbError &e) {
        // Handles the remaining database failures. The RowChanged handler must stay ahead of this
        // one, or a conflict could be reported as an ordinary failed save if that type derives
        // from DbError.
        ShowWarning(QStringLiteral("保存失败：") + e.message());
        return;
    }
    // Reached only after a completed save, since every refusal, cancelled question and failure
    // above returns.
    dm->cdsCustomPrice.First();
    ShowInfo(QStringLiteral("客户销售价格订制成功。"), Tip);
}

void TfrmCustomPrice::BitBtn5Click()
{
    const QTreeWidgetItem *node = TreeView1->currentItem();
    if (btnCustom->isChecked()) {
        const QString code = chosenCustomer();
        if (code.isEmpty()) {
            ShowWarning(QStringLiteral("请在列表中选择一个客户。"));
            return;
        }
        if (!ShowQuestion(QStringLiteral("是否真的要删除当前客户 ") + node->text(0) + QStringLiteral(" 的订制价格？"), Ask))
            return;
        try {
            // Works on the database by code and ignores what is in the grid, so prices typed but
            // not saved play no part.
            CustomPrices::deleteCustomer(dm->ADOCon, code);
        } catch (const db::DbError &e) {
            ShowWarning(QStringLiteral("删除失败：") + e.message());
            return;
        }
        // The dataset is not reloaded here: the grid keeps showing the old prices until a refresh,
        // which the message asks for.
        ShowInfo(QStringLiteral("已成功删除该客户的订制价格。请刷新数据"), Tip);
    } else if (btnClass->isChecked()) {
        const int id = chosenClass();
        if (id < 0) {
            ShowWarning(QStringLiteral("请在列表中选中一个客户分类。"));
            return;
        }
        if (!ShowQuestion(QStringLiteral("是否真的要删除当前类别下 ") + node->text(0) + QStringLiteral(" 的所有客户订制价格？"), Ask))
            return;
        try {
            // One call covers the whole category, so a mistaken choice affects many customers; the
            // question before it names the class.
            CustomPrices::deleteClass(dm->ADOCon, id);
        } catch (const db::DbError &e) {
            ShowWarning(QStringLiteral("删除失败：") + e.message());
            return;
        }
        ShowInfo(QStringLiteral("已成功删除该类别下的客户的订制价格。"), Tip);
    }
}
