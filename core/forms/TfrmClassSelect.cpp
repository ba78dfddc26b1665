/*
 * Shows a table's category tree and keeps the picked category as text in FClass. ShowMe loads the
 * tree and blocks in exec(), after which the caller reads GetClass. The add and edit buttons act
 * on the same tree and then reload it from FTableName, so LoadTree has to set that name before a
 * button is used.
 */
#include "core/forms/TfrmClassSelect.h"
#include "core/forms/ClassTree.h"
#include "core/forms/MsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmClassSelect::TfrmClassSelect(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmClassSelect"));
    setWindowTitle(QStringLiteral("类别选择"));
    resize(464, 492);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // An auto-default button would take Enter in a dialog; Enter is meant for the tree,
        // through FormKeyPress.
        b->setAutoDefault(false);
        return b;
    };
    btnYes = button("btnYes", QStringLiteral("选入分类"));
    btnNo = button("btnNo", QStringLiteral("关闭(&C)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("新增同级分类"));
    BitBtn2 = button("BitBtn2", QStringLiteral("新增下级分类"));
    BitBtn3 = button("BitBtn3", QStringLiteral("修改选中分类"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    auto *buttons = new QGridLayout;
    buttons->addWidget(BitBtn1, 0, 0);
    buttons->addWidget(BitBtn2, 0, 1);
    buttons->addWidget(BitBtn3, 0, 2);
    buttons->addWidget(btnYes, 1, 1);
    buttons->addWidget(btnNo, 1, 2);
    layout->addLayout(buttons);

    connect(btnYes, &QPushButton::clicked, this, &TfrmClassSelect::btnYesClick);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnYesClick(); });
    // Clearing FClass drops a choice from an earlier showing, so GetClass gives the empty text
    // after 关闭.
    connect(btnNo, &QPushButton::clicked, this, [this] {
        FClass.clear();
        close();
    });
    // The three category helpers share one signature, so one lambda can run each of them and
    // reload the tree afterwards.
    auto change = [this](void (*fn)(const QString &, QTreeWidget *)) {
        fn(FTableName, TreeView1);
        LoadClassTree(FTableName, TreeView1);
    };
    connect(BitBtn1, &QPushButton::clicked, this, [change] { change(&AddSameClass); });
    connect(BitBtn2, &QPushButton::clicked, this, [change] { change(&AddSubClassItem); });
    connect(BitBtn3, &QPushButton::clicked, this, [change] { change(&EditClassItem); });
}

void TfrmClassSelect::LoadTree(const QString &tableName)
{
    FTableName = tableName;
    LoadClassTree(FTableName, TreeView1);
    TreeView1->setFocus();
}

void TfrmClassSelect::ShowMe(const QString &tableName)
{
    LoadTree(tableName);
    exec();
}

void TfrmClassSelect::btnYesClick()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) {
        ShowTip(QStringLiteral("请选择。"), QStringLiteral("友情提示"));
        return;
    }
    TNoteRecord rec;
    // A node without a record is taken as the top level: the dialog stays open and FClass keeps
    // its value.
    if (!NodeRecord(node, &rec)) {
        ShowTip(QStringLiteral("顶级分类不能选择。"), QStringLiteral("友情提示"));
        return;
    }
    // Key 12 with the node text "Tools" gives "12)Tools"; the first ')' always ends the key, since
    // a number contains none.
    FClass = QString::number(rec.MainKey) + QLatin1Char(')') + node->text(0);
    close();
}

bool TfrmClassSelect::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter picks a category only while the tree has the focus; elsewhere the base form handles
    // it.
    if (enter && QApplication::focusWidget() == TreeView1) {
        btnYesClick();
        return true;
    }
    return TfrmBase::FormKeyPress(event);
}
