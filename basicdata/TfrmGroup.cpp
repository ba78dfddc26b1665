/*
 * Shows the names of one lookup table and lets the user add, rename, delete or pick one. Pick runs
 * the dialog through ShowME, which resolves the kind, loads its rows with open and blocks until
 * the window closes. A picked name travels back in FClassName, which stays empty when nothing was
 * chosen. Adding and renaming share post, and the handlers work on the current row of dsQry, so
 * the kind must be resolved and the dataset open before they act.
 */
#include "basicdata/TfrmGroup.h"
#include "basicdata/LookupTables.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Dialogs.h"
#include "platform/ui/DBGridEh.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {
}

TfrmGroup::TfrmGroup(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmGroup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(380, 330);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGeometry(8, 8, 265, 314);
    DBGrid->setTitleSort(false);
    DBGrid->setEmptyText(QStringLiteral("暂无数据显示"));
    auto button = [this](const char *name, const QString &text, int y) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setGeometry(286, y, 85, 25);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("新增(&A)"), 16);
    btnMod = button("btnMod", QStringLiteral("修改(&M)"), 52);
    btnDel = button("btnDel", QStringLiteral("删除(&D)"), 88);
    BitBtn1 = button("BitBtn1", QStringLiteral("选择(&S)"), 124);
    btnClose = button("btnClose", QStringLiteral("关闭(&C)"), 297);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmGroup::btnAddClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmGroup::btnModClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGroup::btnDelClick);
    // The select button and a double click on a row share one handler, so both pick the current
    // row.
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGroup::DBGridDblClick);
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, &TfrmGroup::DBGridDblClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    if (dm)
        dsQry.setConnection(&dm->ADOCon);
}

TfrmGroup::~TfrmGroup()
{
    // The grid is a child widget and outlives the dataset during destruction, so the link is cut
    // here.
    DBGrid->setDataSet(nullptr);
}

QString TfrmGroup::Pick(int kind, QWidget *parent)
{
    TfrmGroup dlg(parent);
    dlg.ShowME(kind);
    // The name is copied out before the local dialog is destroyed; an empty result means no
    // choice.
    return dlg.FClassName;
}

QString TfrmGroup::nameColumn() const
{
    return QString::fromLatin1(m_kind->nameColumn);
}

void TfrmGroup::open()
{
    // Table and column come from the fixed list of kinds; the key stays hidden.
    dsQry.Close();
    dsQry.setCommandText(QStringLiteral("SELECT ID, %1 FROM %2").arg(nameColumn(), QString::fromLatin1(m_kind->table)));
    // Names the table and key column for writing changes back, which is why ID is selected
    // although its column is hidden.
    dsQry.setUpdateTable(QString::fromLatin1(m_kind->table), QStringLiteral("ID"));
    DBGridColumn key{QStringLiteral("ID"), QStringLiteral("ID")};
    key.Visible = false;
    DBGridColumn name{nameColumn(), QStringLiteral("名称")};
    name.Width = 225;
    DBGrid->setDataSet(&dsQry);
    DBGrid->setColumns({key, name});
    // A failed load is reported and the dialog still appears; the handlers test Active() before
    // touching rows.
    try {
        dsQry.Open();
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
}

void TfrmGroup::ShowME(int kind)
{
    m_kind = lookupKind(kind);
    // An unknown kind returns before the dialog is shown, so Pick yields an empty name.
    if (!m_kind)
        return;
    FTableType = kind;
    FClassName.clear();
    setWindowTitle(QString::fromUtf8(m_kind->caption));
    open();
    exec();
}

// Writes one name, to a new row or to the current one. Returns false after showing the error.
bool TfrmGroup::post(bool append, const QString &name)
{
    try {
        if (append)
            dsQry.Append();
        else
            dsQry.Edit();
        dsQry.setFieldValue(nameColumn(), name);
        dsQry.Post();
        return true;
    } catch (const std::exception &e) {
        // Leaves the append or edit state before the message appears, so the rejected value does
        // not stay pending in the dataset.
        dsQry.Cancel();
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmGroup::btnAddClick()
{
    if (!m_kind || !dsQry.Active())
        return;
    const auto text = Dialogs::input(QStringLiteral("新增记录"), QString::fromUtf8(m_kind->addPrompt));
    // A cancelled prompt and a blank entry both become an empty name and change nothing.
    const QString name = text ? text->trimmed() : QString();
    if (name.isEmpty())
        return;
    // Compares the trimmed entry with the loaded rows exactly, including case. On a match the
    // cursor moves to the existing row, so the user sees it behind the message.
    for (int row = 0; row < dsQry.RecordCount(); ++row) {
        if (dsQry.Value(row, dsQry.FieldIndex(nameColumn())).toString() == name) {
            dsQry.setRecNo(row);
            ShowError(QStringLiteral("已存在该名称，请重新输入。"));
            return;
        }
    }
    post(true, name);
}

void TfrmGroup::btnModClick()
{
    if (!m_kind || !dsQry.Active() || dsQry.IsEmpty())
        return;
    // The prompt starts with the current name, and post(false, ...) then edits that same row.
    const auto text = Dialogs::input(QStringLiteral("修改记录"), QString::fromUtf8(m_kind->changePrompt),
                                     dsQry.AsString(nameColumn()));
    const QString name = text ? text->trimmed() : QString();
    if (name.isEmpty())
        return;
    post(false, name);
}

void TfrmGroup::btnDelClick()
{
    if (!dsQry.Active() || dsQry.IsEmpty())
        return;
    // Deletion applies to the current row and goes ahead only after the user confirms.
    if (!ShowQuestion(QStringLiteral("确定要删除吗？"), QStringLiteral("系统询问")))
        return;
    try {
        dsQry.Delete();
    } catch (const db::DbError &e) {
        ShowError(e.message());
    }
}

void TfrmGroup::DBGridDblClick()
{
    if (!m_kind || !dsQry.Active() || dsQry.IsEmpty())
        return;
    const QString name = dsQry.AsString(nameColumn()).trimmed();
    if (name.isEmpty())
        return;
    // Set before close(), because closeEvent closes the dataset the name is read from. The result
    // is carried by this field, not by the dialog's return code.
    FClassName = name;
    close();
}

void TfrmGroup::closeEvent(QCloseEvent *event)
{
    dsQry.Close();
    TfrmBase::closeEvent(event);
}
