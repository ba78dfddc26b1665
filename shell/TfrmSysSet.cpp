/*
 * Edits the company row of the account set and two sections of the settings file, on three tabs.
 * MainPageChange() reads a page afresh whenever it becomes current, and Save writes only the page
 * in view, so unsaved edits on a tab are lost once the user leaves it and comes back. The company
 * page is checked against m_company, the values read at load, before it is written through dm.
 * After a successful write the save functions copy settings into G for the running program. Their
 * result tells btnSaveClick() whether to close the dialog, not whether the save worked.
 */
#include "shell/TfrmSysSet.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "core/text/Formats.h"
#include "platform/db/Query.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString SysSet = QStringLiteral("SysSet");
const QString FloatSet = QStringLiteral("FloatSet");
const QString Saved = QStringLiteral("参数已更改成功！");

// Ties a column of ZlCompany to its caption and, by pointer to member, to the edit that shows it;
// this->*c.edit reaches the edit of the current dialog.
struct CompanyColumn {
    const char *column;
    const char *caption;
    QLineEdit *TfrmSysSet::*edit;
};
// Building, loading and saving the company page all walk this table, and m_company holds its
// values in the same order, so position i means the same column in both. Names have to begin with
// the seven letters "Company", which buildCompany() cuts off to name the edits.
const CompanyColumn CompanyColumns[] = {
    {"CompanyName", "企业名称", &TfrmSysSet::edtName},   {"CompanyAddr", "联系地址", &TfrmSysSet::edtAddr},
    {"CompanyMan", "联系人", &TfrmSysSet::edtMan},       {"CompanyPhone", "联系电话", &TfrmSysSet::edtPhone},
    {"CompanyFax", "传真", &TfrmSysSet::edtFax},         {"CompanyEMail", "电子邮箱", &TfrmSysSet::edtEmail},
    {"CompanyYB", "邮政编码", &TfrmSysSet::edtYB},       {"CompanyURL", "企业网址", &TfrmSysSet::edtURL},
    {"CompanyNote", "企业描述", &TfrmSysSet::edtNote},
};

// The one company row the program reads and writes: the first; any others stay as they are.
QString firstCompanyRow(const db::Connection &c)
{
    return c.isSQLite() ? QStringLiteral("rowid = (SELECT MIN(rowid) FROM ZlCompany)")
                        : QStringLiteral("ctid = (SELECT ctid FROM ZlCompany LIMIT 1)");
}

QString defaultAutoDir() { return G.AppDir + QStringLiteral("Backup"); }

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// the buttons are set and restored afterwards.
void checkGroup(QButtonGroup *g, int id)
{
    // A value outside the group leaves no button chosen.
    g->setExclusive(false);
    for (QAbstractButton *b : g->buttons())
        b->setChecked(g->id(b) == id);
    g->setExclusive(true);
}

// checkedId() is -1 when no button is chosen, and that is saved as 1. A stored 7 therefore shows
// no choice and becomes 1 at the next save.
int chosen(QButtonGroup *g) { return g->checkedId() < 1 ? 1 : g->checkedId(); }

} // namespace

TfrmSysSet::TfrmSysSet(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSysSet"));
    setWindowTitle(QStringLiteral("系统设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    MainPage = new QTabWidget(this);
    MainPage->setObjectName(QStringLiteral("MainPage"));
    tbCompany = buildCompany();
    tbFloat = buildFloat();
    tbSysSet = buildSysSet();
    MainPage->addTab(tbCompany, QStringLiteral("企业信息设置"));
    MainPage->addTab(tbFloat, QStringLiteral("小数点设置"));
    MainPage->addTab(tbSysSet, QStringLiteral("系统参数"));

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(MainPage, 1);
    top->addWidget(line);
    top->addLayout(buttons);
    setFixedSize(505, 520);

    connect(btnSave, &QPushButton::clicked, this, &TfrmSysSet::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The index is set before the signal is connected, and the first page is then loaded by hand:
    // it is already current, so currentChanged would not fire for it.
    MainPage->setCurrentIndex(0);
    connect(MainPage, &QTabWidget::currentChanged, this, &TfrmSysSet::MainPageChange);
    MainPageChange(0);
}

QWidget *TfrmSysSet::buildCompany()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbCompany"));
    auto *form = new QFormLayout(page);
    Schema::declareAll();
    // The catalog is declared before it is searched. If the table is not found the edits keep Qt's
    // default limit instead of the column lengths.
    const Schema::Table *table = Schema::catalog().find(Schema::Scope::AccountSet, QStringLiteral("ZlCompany"));
    for (const CompanyColumn &c : CompanyColumns) {
        auto *e = new QLineEdit(page);
        const QString column = QString::fromLatin1(c.column);
        // Drops "Company" and adds "edt": CompanyYB becomes edtYB, and CompanyEMail becomes
        // edtEmail through the replacement.
        e->setObjectName(QStringLiteral("edt") + column.mid(7).replace(QStringLiteral("EMail"), QStringLiteral("Email")));
        // The edits take no more than their columns hold.
        if (table)
            for (const Schema::Column &col : table->columns)
                if (col.name.compare(column, Qt::CaseInsensitive) == 0 && col.type == Schema::Type::Text && col.length > 0)
                    e->setMaxLength(col.length);
        this->*c.edit = e;
        form->addRow(QString::fromUtf8(c.caption), e);
    }
    return page;
}

QWidget *TfrmSysSet::buildFloat()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbFloat"));
    auto *form = new QFormLayout(page);
    auto combo = [&](const char *name, const char *caption) {
        auto *c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        // The items run from 0 to 4 so that an item's index is the number of decimals; loadFloat()
        // and saveFloat() rely on that and never read the text.
        for (int i = 0; i <= 4; ++i)
            c->addItem(QString::number(i));
        form->addRow(QString::fromUtf8(caption), c);
        return c;
    };
    cbbPrice = combo("cbbPrice", "单价小数位数 ");
    cbbCnt = combo("cbbCnt", "数量小数位数 ");
    cbbMoney = combo("cbbMoney", "金额小数位数 ");
    form->addRow(new QLabel(QStringLiteral("提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点\n"
                                           "位数会影响已录入单据的小数点位数。"),
                            page));
    return page;
}

QWidget *TfrmSysSet::buildSysSet()
{
    // The check boxes and both price groups need more height than the fixed dialog gives:
    // they keep their own heights and the page scrolls, so nothing is drawn over anything.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tbSysSet"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbSysSetBody"));
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0, col = 0;
    // Creates a box, records it with its key and default in m_checks, and puts it in the next cell
    // of two columns: the first goes to (0,0), the second to (0,1), the third to (1,0). The record
    // is how loading and saving find the key of a box.
    auto check = [&](QCheckBox *&box, const char *name, const char *caption, const char *key, int def) {
        box = new QCheckBox(QString::fromUtf8(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        m_checks.append({box, key, def});
        grid->addWidget(box, row, col, 1, col == 0 ? 1 : 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    // Column order of the keys as the file is written.
    check(btnOutTip, "btnOutTip", "退出系统时不显示提示信息框", "OutIfTip", 0);
    check(btnZero, "btnZero", "不允许负库存", "IfZeroStock", 0);
    // The hidden box is still loaded and saved, so a stored 1 survives. It also keeps its cell,
    // and the next box starts a new row.
    btnZero->setVisible(false);
    check(btnIfOut, "btnIfOut", "当出库数量大于库存数量时给出信息提示", "NoOutStock", 0);
    check(btnWarning, "btnWarning", "启动商品库存警报", "StartWarning", 0);
    check(btnUpUser, "btnUpUser", "记住上次登陆的用户名", "IfLogin", 0);
    check(btnAutoBackup, "btnAutoBackup", "退出系统时自动备份当前账套", "AutoBackup", 0);
    check(btnShowZero, "btnShowZero", "不显示库存数量为0的记录", "ShowZero", 0);
    check(btnHiColor, "btnHiColor", "当库存数量大于库存上限时以蓝色字体显示", "ShowBlue", 0);
    check(btnLowColor, "btnLowColor", "当库存数量小于库存下限时以绿色字体显示", "ShowGreen", 0);
    // The default 1 makes this box and the two after it start ticked when the file has no such
    // key.
    check(btnSpAutoCode, "btnSpAutoCode", "商品资料自动编码", "AutoSpCode", 1);
    check(btnEmpAutoCode, "btnEmpAutoCode", "职员档案自动编码", "AutoEmpCode", 1);
    check(btnCusAutoCode, "btnCusAutoCode", "客户供应商自动编码", "AutoCusCode", 1);
    check(btnSavedPopPrint, "btnSavedPopPrint", "单据保存成功后弹出打印窗口", "SavedPopPrint", 0);
    check(btnSaveAndSh, "btnSaveAndSh", "单据保存成功后自动执行审核过程", "SaveAndSh", 0);
    check(btnSame, "btnSame", "单据表格允许选择相同商品", "SameRec", 0);
    // This box is stored inverted: 0 means ticked. Its default 0 therefore shows it ticked when
    // the key is missing.
    check(btnTip, "btnTip", "显示系统提醒信息", "SysTip", 0);
    // Steps past a half-filled row. The 16 boxes end at row 8, column 0, so nothing is added now;
    // a 17th would need it, or the directory row would land on top of it.
    if (col != 0)
        ++row;

    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(QStringLiteral("自动备份目录："), page));
    edtAutoDir = new QLineEdit(page);
    edtAutoDir->setObjectName(QStringLiteral("edtAutoDir"));
    // The path comes from the file, the default or the folder dialog, not from typing.
    edtAutoDir->setReadOnly(true);
    dirRow->addWidget(edtAutoDir, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("..."), page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setFixedWidth(28);
    dirRow->addWidget(SpeedButton1);
    grid->addLayout(dirRow, row++, 0, 1, 2);

    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("设置表格中的字体为"), page));
    cbbFontSize = new QComboBox(page);
    cbbFontSize->setObjectName(QStringLiteral("cbbFontSize"));
    // Editable, so a size outside the listed 8 to 22 can be typed; saveSysSet() deals with text
    // that is not a number.
    cbbFontSize->setEditable(true);
    for (int i = 8; i <= 22; ++i)
        cbbFontSize->addItem(QString::number(i));
    fontRow->addWidget(cbbFontSize);
    fontRow->addWidget(new QLabel(QStringLiteral("号"), page));
    fontRow->addSpacing(20);
    fontRow->addWidget(new QLabel(QStringLiteral("设置输入法"), page));
    cbbIME = new QComboBox(page);
    cbbIME->setObjectName(QStringLiteral("cbbIME"));
    cbbIME->setEditable(true);
    fontRow->addWidget(cbbIME, 1);
    grid->addLayout(fontRow, row++, 0, 1, 2);

    // Builds a titled box of radio buttons with ids from 1 in the order of the list. Those ids are
    // the values stored under SXPrice and JHPrice, so btnSXPrice3 is saved as 3; reordering a list
    // would change what stored settings select.
    auto group = [&](QButtonGroup *&g, const char *name, const char *caption,
                     std::initializer_list<std::pair<const char *, const char *>> buttons) {
        auto *box = new QGroupBox(QString::fromUtf8(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        auto *lay = new QVBoxLayout(box);
        lay->setSpacing(0);
        g = new QButtonGroup(this);
        g->setObjectName(QString::fromLatin1(name));
        int id = 1;
        for (const auto &[bname, text] : buttons) {
            auto *r = new QRadioButton(QString::fromUtf8(text), box);
            r->setObjectName(QString::fromLatin1(bname));
            g->addButton(r, id++);
            lay->addWidget(r);
        }
        grid->addWidget(box, row++, 0, 1, 2);
    };
    group(GroupBox1, "GroupBox1", "销售价格设置",
          {{"btnSXPrice1", "使用商品资料中的预设售价作为销售单中的单价"},
           {"btnSXPrice2", "使用商品的最后一次售价作为销售单中的单价"},
           {"btnSXPrice3", "使用客户的最后一次售价作为销售单中的单价"},
           {"btnCusPrice", "使用客户价格订制中的售价作为销售单中的单价"}});
    group(GroupBox2, "GroupBox2", "采购价格设置",
          {{"btnJHprice1", "使用商品资料中的预设进价作为采购单中的单价"},
           {"btnJHPrice2", "使用商品的最后一次进货作为采购单中的单价"},
           {"btnJHPrice3", "使用供应商的最后一次进货作为采购单中的单价"},
           {"btnCosprice", "使用商品成本平均价作为采购单中的单价"}});
    // The empty row below the last group takes the spare height, so the rows above are not pulled
    // apart.
    grid->setRowStretch(row, 1);

    connect(btnAutoBackup, &QCheckBox::toggled, this, &TfrmSysSet::btnAutoBackupClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmSysSet::SpeedButton1Click);
    scroll->setWidget(page);
    return scroll;
}

// Pages are recognised by pointer, not by index, so the order of the tabs does not matter here.
void TfrmSysSet::MainPageChange(int index)
{
    QWidget *page = MainPage->widget(index);
    if (page == tbCompany)
        loadCompany();
    else if (page == tbFloat)
        loadFloat();
    else if (page == tbSysSet)
        loadSysSet();
}

// Fills the edits and the snapshot that saveCompany() later compares with: m_companyRow tells
// whether a row existed, m_company holds its trimmed values. Both are reset first, so without an
// open account set the page is blank and no row is assumed. If the query itself fails,
// m_companyRow stays false; should a row exist after all, saveCompany() sees the mismatch and
// writes nothing.
void TfrmSysSet::loadCompany()
{
    for (const CompanyColumn &c : CompanyColumns)
        (this->*c.edit)->clear();
    m_company.clear();
    m_companyRow = false;
    if (!dm)
        return;
    try {
        db::Query q(dm->ADOCon, QStringLiteral("SELECT * FROM ZlCompany WHERE ") + firstCompanyRow(dm->ADOCon));
        q.exec();
        m_companyRow = q.next();
        for (const CompanyColumn &c : CompanyColumns) {
            // Without a row an empty string is stored for each column, which keeps the positions
            // in step with CompanyColumns.
            m_company << (m_companyRow ? q.str(QString::fromLatin1(c.column)).trimmed() : QString());
            (this->*c.edit)->setText(m_company.back());
        }
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmSysSet::loadFloat()
{
    const IniFile ini(G.settingsPath());
    auto show = [&](QComboBox *c, const char *key, const char *def) {
        // The file holds number masks such as "0.00", not counts. The count is limited to the
        // combo's range, so a mask with 6 decimals is shown as 4.
        const int n = CountDecimals(ini.readString(FloatSet, QString::fromLatin1(key), QString::fromLatin1(def)));
        c->setCurrentIndex(qBound(0, n, 4));
    };
    show(cbbPrice, "PriceSet", "0.00");
    show(cbbCnt, "CountSet", "0.");
    show(cbbMoney, "MoneySet", "0.00");
}

void TfrmSysSet::loadSysSet()
{
    const IniFile ini(G.settingsPath());
    for (const Check &c : m_checks) {
        const int v = ini.readInteger(SysSet, QString::fromLatin1(c.key), c.def);
        // A box is ticked only by exactly 1, so a 2 in the file shows it unticked. btnTip is the
        // inverse and is ticked only by 0.
        c.box->setChecked(c.box == btnTip ? v == 0 : v == 1);
    }
    edtAutoDir->setText(ini.readString(SysSet, QStringLiteral("AutoDir"), defaultAutoDir()));
    // Called directly because setChecked() emits toggled only when the state changes: a box that
    // stays unticked would leave the directory edit and its button enabled. It also runs after
    // AutoDir is read, so an empty entry is replaced by the default.
    btnAutoBackupClick();
    cbbFontSize->setEditText(QString::number(ini.readInteger(SysSet, QStringLiteral("FontSize"), 8)));
    cbbIME->setEditText(ini.readString(SysSet, QStringLiteral("IME")).trimmed());
    checkGroup(GroupBox1, ini.readInteger(SysSet, QStringLiteral("SXPrice"), 1));
    checkGroup(GroupBox2, ini.readInteger(SysSet, QStringLiteral("JHPrice"), 1));
}

void TfrmSysSet::btnAutoBackupClick()
{
    edtAutoDir->setEnabled(btnAutoBackup->isChecked());
    SpeedButton1->setEnabled(btnAutoBackup->isChecked());
    // The default is filled in whether or not automatic backup is ticked.
    if (edtAutoDir->text().isEmpty())
        edtAutoDir->setText(defaultAutoDir());
}

void TfrmSysSet::SpeedButton1Click()
{
    const QString dir = Dialogs::existingDirectory(QStringLiteral("自动备份目录选择"), edtAutoDir->text()).trimmed();
    // An empty result, as after a cancelled dialog, keeps the former directory.
    if (!dir.isEmpty())
        edtAutoDir->setText(dir);
}

void TfrmSysSet::btnSaveClick()
{
    QWidget *page = MainPage->currentWidget();
    const bool done = page == tbCompany ? saveCompany() : page == tbFloat ? saveFloat() : saveSysSet();
    if (done)
        accept();
}

// Writes only the fields changed here, and only if nobody else has changed those same fields since
// the page was loaded. The row is read again inside the transaction and compared with the snapshot
// from loadCompany(). Any conflict stops the save before a write is sent.
bool TfrmSysSet::saveCompany()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("企业名称不能为空，这里将作为所有报表的标题信息打印。"), QStringLiteral("系统警告"));
        edtName->setFocus();
        return false;
    }
    bool stale = false;
    try {
        if (!dm)
            throw db::DbError(QStringLiteral("没有打开的账套。"));
        db::Connection &con = dm->ADOCon;
        db::Transaction t(con);
        // On the server, FOR UPDATE locks the row until the transaction ends, so no other
        // workstation can change it between this check and the UPDATE. SQLite has no such clause.
        db::Query stored(con, QStringLiteral("SELECT * FROM ZlCompany WHERE %1%2")
                                  .arg(firstCompanyRow(con), con.isSQLite() ? QString() : QStringLiteral(" FOR UPDATE")));
        stored.exec();
        const bool hasRow = stored.next();
        // A row that has appeared or vanished since the load is a conflict too.
        stale = hasRow != m_companyRow;
        db::Binds binds;
        QStringList sets, columns, params;
        for (int i = 0; i < int(std::size(CompanyColumns)) && !stale; ++i) {
            const CompanyColumn &c = CompanyColumns[i];
            const QString column = QString::fromLatin1(c.column);
            const QString typed = (this->*c.edit)->text().trimmed();
            // Column names are the program's own.
            const QString param = QLatin1Char(':') + column;
            // Without a row, every column of the table is inserted, empty ones included.
            if (!hasRow) {
                columns << column;
                params << param;
                binds.emplace_back(param, typed);
            } else if (typed != m_company.value(i)) {
                // If the phone was loaded as "100" and "200" is typed, a stored "100" lets the
                // change through while a stored "150" makes the save stale and ends the loop. A
                // field left as loaded is not compared, so another workstation's change to it is
                // neither overwritten nor reported.
                stale = stored.str(column).trimmed() != m_company.value(i);
                sets << column + QStringLiteral(" = ") + param;
                binds.emplace_back(param, typed);
            }
        }
        // When no field differs, sets is empty and no UPDATE is sent, since SET needs at least one
        // column; the save still counts as successful.
        if (!stale) {
            if (!hasRow)
                con.exec(QStringLiteral("INSERT INTO ZlCompany (%1) VALUES (%2)")
                             .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                         binds);
            else if (!sets.isEmpty())
                con.exec(QStringLiteral("UPDATE ZlCompany SET %1 WHERE %2").arg(sets.join(QStringLiteral(", ")), firstCompanyRow(con)),
                         binds);
            t.commit();
        }
    } catch (const db::DbError &e) {
        // Told, the dialog closes; the program's values stay as they were.
        ShowError(QStringLiteral("保存失败，错误信息：") + e.message(), QStringLiteral("错误提示"));
        return true;
    }
    // The transaction and the query ended with the try block, so the reload below runs outside
    // them.
    if (stale) {
        // Changed on another workstation since the page read it: nothing written, the page
        // shows it as it now stands.
        loadCompany();
        ShowWarning(TfrmBaseBaseInfoInput::changedShownText(), QStringLiteral("系统警告"));
        return false;
    }
    // The program takes the row as now stored, the other workstation's columns too.
    loadCompany();
    // The edits were just reloaded, so these globals take the stored row, not merely what was
    // typed.
    G.CompanyName = edtName->text().trimmed();
    G.CompanyPhone = edtPhone->text().trimmed();
    G.CompanyFax = edtFax->text().trimmed();
    G.CompanyMan = edtMan->text().trimmed();
    G.CompanyEmail = edtEmail->text().trimmed();
    G.CompanyAddr = edtAddr->text().trimmed();
    ShowInfo(Saved, QStringLiteral("友情提示"));
    return true;
}

bool TfrmSysSet::saveFloat()
{
    IniFile ini(G.settingsPath());
    const QString price = MakeFloatMask(cbbPrice->currentIndex());
    const QString count = MakeFloatMask(cbbCnt->currentIndex());
    const QString money = MakeFloatMask(cbbMoney->currentIndex());
    ini.writeString(FloatSet, QStringLiteral("PriceSet"), price);
    ini.writeString(FloatSet, QStringLiteral("CountSet"), count);
    ini.writeString(FloatSet, QStringLiteral("MoneySet"), money);
    // The masks reach G only after the file is written; on a failure the program goes on with the
    // old ones and the dialog stays open.
    if (!ini.save()) {
        ShowError(QStringLiteral("保存设置失败：") + ini.errorString(), QStringLiteral("错误提示"));
        return false;
    }
    G.PriceSet = price;
    G.CountSet = count;
    G.MoneySet = money;
    ShowInfo(Saved, QStringLiteral("友情提示"));
    return true;
}

// Collects the page into the settings file first and into G only after the save, so a failed write
// leaves the running program unchanged and the dialog open with its entries.
bool TfrmSysSet::saveSysSet()
{
    IniFile ini(G.settingsPath());
    // The number to store for a box, matching loadSysSet(): ticked gives 1, except btnTip, where
    // ticked gives 0.
    auto flag = [&](QCheckBox *box) {
        const int ticked = box->isChecked() ? 1 : 0;
        return box == btnTip ? 1 - ticked : ticked;
    };
    // Finds the key through the box's entry in m_checks; a box that was not registered there
    // writes nothing.
    auto put = [&](QCheckBox *box) {
        for (const Check &c : m_checks)
            if (c.box == box)
                ini.writeInteger(SysSet, QString::fromLatin1(c.key), flag(box));
    };
    bool isNumber = false;
    // Text that is not a number, such as "abc", counts as 8. The result of Globals::fontSize()
    // goes to both the file and G, so the two agree.
    const int typedSize = cbbFontSize->currentText().trimmed().toInt(&isNumber);
    const int fontSize = Globals::fontSize(isNumber ? typedSize : 8);
    const QString autoDir = edtAutoDir->text().trimmed();
    // Each box is named in one of the lists or single put() calls below. A new box needs a place
    // here besides its check() line, or it would be loaded but never saved.
    for (QCheckBox *b : {btnOutTip, btnZero, btnIfOut, btnWarning, btnUpUser, btnAutoBackup})
        put(b);
    ini.writeString(SysSet, QStringLiteral("AutoDir"), autoDir);
    put(btnShowZero);
    ini.writeInteger(SysSet, QStringLiteral("FontSize"), fontSize);
    for (QCheckBox *b : {btnHiColor, btnLowColor, btnSpAutoCode, btnEmpAutoCode, btnCusAutoCode, btnSavedPopPrint,
                         btnSaveAndSh, btnSame})
        put(b);
    ini.writeString(SysSet, QStringLiteral("IME"), cbbIME->currentText());
    put(btnTip);
    ini.writeInteger(SysSet, QStringLiteral("SXPrice"), chosen(GroupBox1));
    ini.writeInteger(SysSet, QStringLiteral("JHPrice"), chosen(GroupBox2));
    if (!ini.save()) {
        ShowError(QStringLiteral("保存设置失败：") + ini.errorString(), QStringLiteral("错误提示"));
        return false;
    }
    // SysTip and StartWarning act from the next start; the rest from their next use.
    G.IME = cbbIME->currentText().trimmed();
    G.OutIfTip = flag(btnOutTip);
    G.IfZeroStock = flag(btnZero);
    G.NoOutStock = flag(btnIfOut);
    G.StartWarning = flag(btnWarning);
    G.IfLogin = flag(btnUpUser);
    G.AutoBackup = flag(btnAutoBackup);
    G.ShowZero = flag(btnShowZero);
    G.FontSize = fontSize;
    G.ShowBlue = flag(btnHiColor);
    G.SameRec = flag(btnSame);
    G.ShowGreen = flag(btnLowColor);
    // Read back from the ini object just written, so it yields the chosen() value, including the 1
    // used when no button is selected.
    G.JHPrice = ini.readInteger(SysSet, QStringLiteral("JHPrice"), 1);
    G.SXPrice = ini.readInteger(SysSet, QStringLiteral("SXPrice"), 1);
    G.AutoSpCode = flag(btnSpAutoCode);
    G.AutoEmpCode = flag(btnEmpAutoCode);
    G.AutoCusCode = flag(btnCusAutoCode);
    G.AutoDir = autoDir;
    G.SavedPopPrint = flag(btnSavedPopPrint);
    G.SaveAndSh = flag(btnSaveAndSh);
    ShowInfo(Saved, QStringLiteral("友情提示"));
    return true;
}
