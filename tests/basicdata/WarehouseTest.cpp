/*
 * Drives the warehouse list page and its entry dialog through their buttons, or through a direct
 * call, and checks the messages shown, the rows stored and the default warehouse kept in the
 * settings. Tests seed ZlCKInfo by SQL and then open or refresh the page, which shares the dataset
 * dm->dsQryZlCKInfo with them: Locate there picks the row that the next edit, view or delete works
 * on. A handler for a modal dialog has to be queued before the click that opens it, because that
 * click returns only after the dialog has closed. Messages pile up in `dialogs`, so a test clears
 * them before a step whose messages it compares.
 */
#include "basicdata/TfrmEditCKInfo.h"
#include "basicdata/TfrmZlCKInfo.h"
#include "core/system/IniFile.h"
#include "tests/basicdata/MasterRows.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"
#include "platform/ui/DBGridEh.h"
#include "platform/xlsx/Workbook.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace {

class WarehouseTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip or fatal failure in the base setup returns only from that function, so it is
        // tested here before dm is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A save writes this name to OperMan, which the save test reads back.
        G.LoginUserName = QStringLiteral("管理员");
        dm->dsQryZlCKInfo.Open();
    }
    void TearDown() override
    {
        // The page goes while the data module and connection it uses still stand. With no page
        // opened the pointer is null and the delete does nothing.
        delete page.data();
        BothEngines::TearDown();
    }
    int addWarehouse(const QString &name)
    {
        // Plain SQL passes by the dialog's checks, so it can seed rows without a save, and 甲 and 乙
        // are the values a dialog later loads.
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan) VALUES (:n, '甲', '乙')"),
                   {{QStringLiteral(":n"), name}});
        // The ID is looked up by name, so the name must be unique in the table when this is
        // called.
        return con().scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = :n"), {{QStringLiteral(":n"), name}}).toInt();
    }
    void fill(TfrmEditCKInfo &dlg, const QString &name, const QString &keeper, const QString &contact)
    {
        // edtCode holds the warehouse name, the CKName column, not a code.
        dlg.edtCode->setText(name);
        dlg.edtCKMan->setText(keeper);
        dlg.edtLinkman->setText(contact);
    }
    TfrmZlCKInfo *openPage()
    {
        // The page has no parent and is freed by TearDown through this one pointer, so a test
        // should call this once: a second call would drop the first page without deleting it.
        page = new TfrmZlCKInfo;
        page->show();
        return page;
    }
    QPointer<TfrmZlCKInfo> page;
};

// Viewing asks for a row with a name: a nameless one is refused as no row is.
TEST_P(WarehouseTest, ViewingANamelessRowIsRefused)
{
    // The using-declaration makes ViewRecord callable from the test. This local page hides the
    // fixture's member and is destroyed when the test body ends, before TearDown.
    struct Page : TfrmZlCKInfo {
        using TfrmZlCKInfo::ViewRecord;
    } page;
    page.show();
    for (const char *name : {"", "  "}) {
        // Emptying the table leaves the nameless row as the only one, so it is the current row
        // after the refresh. Two spaces must be refused just like an empty name.
        con().exec(QStringLiteral("DELETE FROM ZlCKInfo"));
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName, CKMan, CKLinkMan) VALUES (:n, '甲', '乙')"),
                   {{QStringLiteral(":n"), QString::fromLatin1(name)}});
        page.btnRefresh->click();
        dialogs->clear();
        page.ViewRecord();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前没有仓库位置管理记录。")}) << '"' << name << '"';
    }
    addWarehouse(QStringLiteral("总仓"));
    page.btnRefresh->click();
    ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("CKName"), QStringLiteral("总仓")));
    bool shown = false;
    // The handler runs inside ViewRecord, so `shown` is set by the time that call returns. If no
    // dialog opens it stays false and the check below fails.
    onNextModal<TfrmEditCKInfo>([&](TfrmEditCKInfo *d) {
        shown = d->edtCode->text() == QStringLiteral("总仓");
        d->close();
    });
    dialogs->clear();
    page.ViewRecord();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_P(WarehouseTest, SaveChecksComeInOrderAndADuplicateNameIsRefusedOnAdd)
{
    addWarehouse(QStringLiteral("总仓"));
    // Each row passes the checks that the rows before it failed: name, keeper, contact, then the
    // duplicate. Blanks are trimmed first, so " 总仓 " collides with the seeded 总仓 and a contact of
    // one space counts as empty.
    const struct {
        const char *name, *keeper, *contact, *message;
    } cases[] = {
        {"", "", "", "仓库名称不能为空。"},
        {"  ", "张三", "李四", "仓库名称不能为空。"},
        {"分仓", "", "", "仓库管理员不能为空。"},
        {"分仓", "张三", " ", "联系人不能为空。"},
        {" 总仓 ", "张三", "李四", "系统已存在相同的仓库名称，请重新录入一个。"},
        {"分仓", "张三", "李四", "保存成功，可继续录入下笔记录。"},
    };
    for (const auto &c : cases) {
        dialogs->clear();
        TfrmEditCKInfo dlg;
        // The duplicate check belongs to adding; an edit may take an existing name, as the
        // renaming test shows.
        dlg.FOpt = otAdd;
        fill(dlg, QString::fromUtf8(c.name), QString::fromUtf8(c.keeper), QString::fromUtf8(c.contact));
        dlg.btnSaveClick();
        ASSERT_FALSE(dialogs->texts().isEmpty()) << c.name;
        // Only the first message is compared, since it tells which check stopped the save.
        EXPECT_EQ(dialogs->texts().front(), QString::fromUtf8(c.message)) << c.name << "/" << c.keeper;
    }
    // One seeded row plus the 分仓 of the last case: the five refused saves stored nothing.
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCKInfo")), 2);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT OperMan FROM ZlCKInfo WHERE CKName = '分仓'")).toString(),
              QStringLiteral("管理员"));
}

TEST_P(WarehouseTest, DefaultWarehouseFollowsTheBoxOnlyOnceTheRowIsStored)
{
    {
        TfrmEditCKInfo dlg;
        dlg.FOpt = otAdd;
        fill(dlg, QStringLiteral(" 门市仓 "), QStringLiteral("张三"), QStringLiteral("李四"));
        dlg.btnDefault->setChecked(true);
        dlg.btnSaveClick();
        // After a successful add the dialog stays ready for the next entry, with the box cleared
        // so that the next warehouse does not become the default by accident.
        EXPECT_FALSE(dlg.btnDefault->isChecked());
    }
    // Finding the row by 门市仓 shows that the blanks typed around the name were not stored.
    const int id = con().scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = '门市仓'")).toInt();
    EXPECT_EQ(G.DefaultCK, QStringLiteral("门市仓"));
    EXPECT_EQ(IniFile(G.settingsPath()).readString(QStringLiteral("SysSet"), QStringLiteral("DefaultCK")),
              QStringLiteral("门市仓"));
    // The default is given as ID, bracket, name: with ID 7 it would be "7)门市仓".
    EXPECT_EQ(dm->GetDefaultCK(), QStringLiteral("%1)门市仓").arg(id));

    // A save that fails leaves the default as it was.
    con().exec(QStringLiteral("DROP TABLE ZlCKInfo"));
    // With the table gone the save runs into a database error. The name typed must stay in the
    // dialog, and both the value in memory and the one in the settings file must still be 门市仓.
    dialogs->clear();
    TfrmEditCKInfo dlg;
    dlg.FOpt = otAdd;
    fill(dlg, QStringLiteral("新仓"), QStringLiteral("张三"), QStringLiteral("李四"));
    dlg.btnDefault->setChecked(true);
    dlg.btnSaveClick();
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().front().startsWith(QStringLiteral("提示：")));
    EXPECT_EQ(dlg.edtCode->text(), QStringLiteral("新仓"));
    EXPECT_EQ(G.DefaultCK, QStringLiteral("门市仓"));
    EXPECT_EQ(IniFile(G.settingsPath()).readString(QStringLiteral("SysSet"), QStringLiteral("DefaultCK")),
              QStringLiteral("门市仓"));
}

TEST_P(WarehouseTest, RenamingInTheDialogMayTakeAnotherWarehousesName)
{
    addWarehouse(QStringLiteral("总仓"));
    addWarehouse(QStringLiteral("分仓"));
    openPage();
    ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("CKName"), QStringLiteral("分仓")));
    // The handler does not close the dialog, because a successful save of an edit closes it. After
    // an add it stays open and the handler has to close it.
    onNextModal<TfrmEditCKInfo>([](TfrmEditCKInfo *dlg) {
        EXPECT_TRUE(dlg->edtCode->isEnabled());
        EXPECT_EQ(dlg->edtCKMan->text(), QStringLiteral("甲"));
        dlg->edtCode->setText(QStringLiteral("总仓"));
        dlg->btnSaveClick();
    });
    page->btnMod->click();
    // Both rows now carry the name 总仓, so the rename went through without a duplicate refusal.
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCKInfo"), QStringLiteral("CKName = '总仓'")), 2);
    EXPECT_EQ(dialogs->texts().back(), QStringLiteral("保存成功，即将关闭该窗口。"));
}

TEST_P(WarehouseTest, EveryBillAndStockRowNamingTheWarehouseKeepsIt)
{
    // Pairs of table and column that can name a warehouse. Tables with two such columns, such as
    // CKDB with OutCK and InCK, appear once for each, so that a delete check covering just one of
    // them is noticed.
    const char *const uses[][2] = {
        {"CKJH", "CKid"},   {"CKTH", "CKid"},    {"SXCH", "CKid"},   {"SXTH", "CKid"},     {"SPRK", "CKid"},
        {"SPCK", "CKid"},   {"KCPD", "CKid"},    {"CKJHD", "CKid"},  {"SXCHD", "CKid"},    {"CKDB", "OutCK"},
        {"CKDB", "InCK"},   {"LRCH", "CKid"},    {"LRCH", "inCKID"}, {"TLRK", "CKid"},     {"TLRK", "outCKID"},
        {"SPZZ", "CKid"},   {"SPZZ_2", "CKID"},  {"SPCX", "CKid"},   {"SPCX_2", "CKID"},   {"StockInfo", "StockID"}};
    const int id = addWarehouse(QStringLiteral("总仓"));
    addWarehouse(QStringLiteral("别的仓"));
    openPage();
    for (const auto &u : uses) {
        const QString table = QString::fromLatin1(u[0]);
        insertNaming(con(), table, QString::fromLatin1(u[1]), id);
        page->btnRefresh->click();
        // The refresh may move the current row and there are two warehouses, so the one in use is
        // located again before the delete.
        ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("ID"), id));
        dialogs->clear();
        page->btnDel->click();
        EXPECT_EQ(dialogs->texts(), QStringList{"该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。"}) << u[0] << "." << u[1];
        // Emptied so that the next refusal can come only from the next pair. A row left in CKJH
        // would make the CKTH pass succeed whether or not CKTH is looked at.
        con().exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCKInfo")), 2);

    // Used nowhere: asked, then gone.
    ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("ID"), id));
    dialogs->clear();
    // No answer is queued, so the question gets the scripted dialogs' default, which lets the
    // delete go ahead.
    page->btnDel->click();
    EXPECT_EQ(dialogs->texts(), QStringList{"是否真的要删除当前选中的仓库位置管理记录。"});
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCKInfo"), QStringLiteral("ID = :id"), {{QStringLiteral(":id"), id}}), 0);
}

// 是否默认 ticks the warehouse the settings name, whatever its stored flag; a default set
// through the dialog moves the tick, in the list and in the export.
TEST_P(WarehouseTest, IsDefaultTicksTheWarehouseTheSettingsName)
{
    const int main = addWarehouse(QStringLiteral("总仓"));
    addWarehouse(QStringLiteral("分仓"));
    // The stored flag is set on 总仓 while the settings name 分仓, so a tick taken from the column
    // would land on the wrong row.
    con().exec(QStringLiteral("UPDATE ZlCKInfo SET IfDefault = :b WHERE ID = :id"), {{":b", true}, {":id", main}});
    G.DefaultCK = QStringLiteral("分仓");
    openPage();
    DBGridEh *grid = page->DBGrid;
    const int col = grid->columnIndex(QStringLiteral("IfDefault"));
    ASSERT_GE(col, 0);
    // The names of the rows ticked; every cell a tick the user cannot change, with no text.
    const auto ticked = [&] {
        QStringList out;
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, col);
            EXPECT_TRUE(i.data().toString().isEmpty()) << i.data().toString().toStdString();
            EXPECT_FALSE(i.flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
            // Grid row r is read as dataset row r, which holds as long as the grid shows the rows
            // in dataset order.
            if (i.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                out << dm->dsQryZlCKInfo.Value(r, QStringLiteral("CKName")).toString();
            else
                EXPECT_EQ(i.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        }
        return out;
    };
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("分仓")});

    // 总仓 made the default through its dialog.
    ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("ID"), main));
    onNextModal<TfrmEditCKInfo>([](TfrmEditCKInfo *dlg) {
        // 总仓 has its stored flag set, yet the box is clear: the dialog goes by the settings too.
        EXPECT_FALSE(dlg->btnDefault->isChecked());
        dlg->btnDefault->setChecked(true);
        dlg->btnSaveClick();
    });
    page->btnMod->click();
    EXPECT_EQ(G.DefaultCK, QStringLiteral("总仓"));
    // Checked before and after a refresh, so the tick must move without the user reloading the
    // list.
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("总仓")});
    page->btnRefresh->click();
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("总仓")});

    const QString xlsx = m_dir.filePath(QStringLiteral("ck.xlsx"));
    // Scripted replies for the export: the path for its file dialog and a no for its question.
    dialogs->files = {xlsx};
    dialogs->answers = {false};
    page->btnExcel->click();
    auto book = workbook::open(xlsx);
    ASSERT_TRUE(book);
    const workbook::Sheet sheet = workbook::readSheet(*book, book->sheetNames().value(0));
    const auto flag = sheet.header.indexOf(QStringLiteral("是否默认")), name = sheet.header.indexOf(QStringLiteral("仓库名称"));
    // A missing caption gives -1, which the cast to size_t below would turn into a huge index, so
    // the test stops here.
    ASSERT_GE(flag, 0);
    ASSERT_GE(name, 0);
    ASSERT_EQ(sheet.rows.size(), 2u);
    for (const workbook::Row &row : sheet.rows) {
        EXPECT_EQ(row[std::size_t(flag)].type, workbook::Cell::Boolean);
        EXPECT_EQ(row[std::size_t(flag)].value.toBool(), row[std::size_t(name)].text() == QStringLiteral("总仓"));
    }

    // A warehouse added as the default takes the tick at once; its stored flag is left alone.
    onNextModal<TfrmEditCKInfo>([](TfrmEditCKInfo *dlg) {
        dlg->edtCode->setText(QStringLiteral("新仓"));
        dlg->edtCKMan->setText(QStringLiteral("张三"));
        dlg->edtLinkman->setText(QStringLiteral("李四"));
        dlg->btnDefault->setChecked(true);
        dlg->btnSaveClick();
        dlg->close();
    });
    page->btnAdd->click();
    EXPECT_EQ(ticked(), QStringList{QStringLiteral("新仓")});
    EXPECT_FALSE(con().scalar(QStringLiteral("SELECT IfDefault FROM ZlCKInfo WHERE CKName = '新仓'")).toBool());
    // Set in memory only, so that 总仓 is the default again before it is renamed.
    G.DefaultCK = QStringLiteral("总仓");

    // Renamed with the box left unchecked, the default stays on the old name: no row is ticked.
    ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("ID"), main));
    onNextModal<TfrmEditCKInfo>([](TfrmEditCKInfo *dlg) {
        EXPECT_TRUE(dlg->btnDefault->isChecked());
        dlg->btnDefault->setChecked(false);
        dlg->edtCode->setText(QStringLiteral("主仓"));
        dlg->btnSaveClick();
    });
    page->btnMod->click();
    EXPECT_EQ(G.DefaultCK, QStringLiteral("总仓"));
    EXPECT_TRUE(ticked().isEmpty());
    // The stored flags are the rows' own.
    EXPECT_TRUE(con().scalar(QStringLiteral("SELECT IfDefault FROM ZlCKInfo WHERE ID = :id"), {{":id", main}}).toBool());
    // Of the three rows only the renamed one has the flag, set by the SQL at the start; three
    // saves through the dialog did not touch it.
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCKInfo"), QStringLiteral("IfDefault = :b"), {{":b", true}}), 1);
}

INSTANTIATE_BOTH_ENGINES(WarehouseTest);

} // namespace
