/*
 * Offers the fee items of ZlFeeClass in a small dialog that owns its dataset. LoadList() fills it
 * on the first show and again after the add dialog has run. The select button, a double click and
 * Enter in the grid all go through DBGridDblClick(), which checks the row, stores the trimmed name
 * in FstrFeeName and accepts. done() then closes the dataset and clears the name for any result
 * other than acceptance.
 */
#include "basicdata/TfrmSelectFee.h"
#include "basicdata/PickerEntryDialogs.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "platform/ui/DBGridEh.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Serves both as the SQL alias in LoadList() and as the field name read in DBGridDblClick(), so
// the two cannot drift apart.
const QString FeeName = QStringLiteral("费用项目名称");
}

TfrmSelectFee::TfrmSelectFee(QWidget *parent) : TfrmBase(parent), ADODataSet1(dm ? &dm->ADOCon : nullptr)
{
    setObjectName(QStringLiteral("frmSelectFee"));
    setWindowTitle(QStringLiteral("费用项目选择"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(364, 419);
    setEnterAsTab(false);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setTitleSort(false);
    DBGrid->setDataSet(&ADODataSet1);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSelect = button("btnSelect", QStringLiteral("选择(&S)"));
    btnClose = button("btnClose", QStringLiteral("关闭(&C)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("增加费用"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    DBGrid->setFocus();

    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectFee::DBGridDblClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSelectFee::btnCloseClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSelectFee::BitBtn1Click);
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, &TfrmSelectFee::DBGridDblClick);
}

TfrmSelectFee::~TfrmSelectFee()
{
    // ADODataSet1 is a member and is destroyed before the QWidget base deletes the child grid.
    // Detaching it here keeps the grid from holding a pointer to a dataset that is already gone.
    DBGrid->setDataSet(nullptr);
}

void TfrmSelectFee::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    LoadList();
    DBGrid->setFocus();
}

void TfrmSelectFee::LoadList()
{
    try {
        ADODataSet1.Close();
        ADODataSet1.setCommandText(QStringLiteral("SELECT FeeName AS %1 FROM ZlFeeClass").arg(FeeName));
        ADODataSet1.Open();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("获取费用项目失败。") + e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmSelectFee::DBGridDblClick()
{
    // Covers a load that failed, an empty table and a list without a current row, so the read
    // below always has a row.
    if (!ADODataSet1.Active() || ADODataSet1.IsEmpty() || ADODataSet1.RecNo() < 0) {
        ShowWarning(QStringLiteral("当前没有费用项目，请在基础资料中新增。"), QStringLiteral("系统警告"));
        return;
    }
    // A name made only of spaces becomes empty by trimming and is refused, which lets an empty
    // FstrFeeName mean that nothing was chosen.
    const QString name = ADODataSet1.AsString(FeeName).trimmed();
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("费用项目名称非法。"), QStringLiteral("系统警告"));
        return;
    }
    FstrFeeName = name;
    accept();
}

void TfrmSelectFee::btnCloseClick()
{
    reject();
}

void TfrmSelectFee::done(int r)
{
    // Closing by the title bar or Esc arrives here as a rejection too, so a name never survives a
    // cancelled dialog. An accepted name was copied earlier and does not depend on the dataset
    // closed next.
    if (r != QDialog::Accepted)
        FstrFeeName.clear();
    ADODataSet1.Close();
    TfrmBase::done(r);
}

void TfrmSelectFee::BitBtn1Click()
{
    if (!dm)
        return;
    RunAddDialog(&dm->dsQryFeeClass, &newFeeEntry, this);
    // The list is read again whatever the add dialog's outcome, so a new item shows up without
    // reopening the picker.
    LoadList();
}

bool TfrmSelectFee::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter chooses only while the grid has the focus; on the buttons it is left to the base.
    if (enter && QApplication::focusWidget() == DBGrid) {
        DBGridDblClick();
        return true;
    }
    return TfrmBase::FormKeyPress(event);
}
