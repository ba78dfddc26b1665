/*
 * Writes small workbooks, imports them through the partner, employee and goods dialogs, and checks
 * the resulting rows and prompts. A typical test queues the file for the file dialog, ties the
 * dialog's combo boxes to header titles, picks a category, presses the import button and then
 * queries the table. The ExcelImport tests share a fixed clock and one category per kind, and run
 * once per database engine. The remaining tests compare the shipped templates with the import
 * field lists and open the goods import from its page.
 */
#include "basicdata/TfrmExcelImport.h"
#include "core/system/Clock.h"
#include "platform/db/Money.h"
#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/XlsWriter.h"
#include "tests/common/Fixtures.h"
#include "tests/common/SampleWorkbooks.h"

#include <QFile>
#include <QPushButton>

namespace {

using Rows = std::vector<QVariantList>;

class ExcelImport : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so it must be
        // tested here before con() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        G.LoginUserName = QStringLiteral("管理员");
        // Fixes the time, so that a hire date filled in by the import can be compared exactly with
        // Clock::now().
        Clock::set(QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
        // One category per table is enough: chooseCategory takes the first entry, and later checks
        // expect it as ClassID 1.
        for (const char *t : {"ZlCustomClass", "ZlEmployeeClass", "ZlSpClass"})
            con().exec(QStringLiteral("INSERT INTO %1 (ParentID, ClassName) VALUES (0, :n)").arg(QString::fromLatin1(t)),
                       {{":n", QStringLiteral("默认类别")}});
    }
    void TearDown() override
    {
        // The clock is shared by the whole process; without the reset the fixed time would leak
        // into later tests.
        Clock::reset();
        BothEngines::TearDown();
    }
    // The name can be changed so that one test can write several workbooks without overwriting the
    // first.
    QString xls(const Rows &rows, const QString &name = QStringLiteral("in.xls"))
    {
        const QString file = path(name);
        EXPECT_TRUE(workbook::writeXls(file, {{QStringLiteral("Sheet1"), rows}}));
        return file;
    }
    QString xlsx(const Rows &rows)
    {
        const QString file = path(QStringLiteral("in.xlsx"));
        QStringList shared;
        // sheetXml collects the shared strings while it builds the sheet, so it has to run before
        // write, which stores that list.
        const QString sheet = SampleXlsx::sheetXml(rows, &shared);
        EXPECT_TRUE(SampleXlsx::write(file, {{QStringLiteral("Sheet1"), sheet}}, shared));
        return file;
    }
    // Opens the workbook through the file dialog and maps fields to sheet titles.
    void open(TfrmExcelImport &dlg, const QString &file)
    {
        // The file is queued first because the button's handler asks for it during the click.
        dialogs->files = {file};
        dlg.btnExcelClick();
    }
    // Picks the column by its header title, after opening and closing the list as a user would. An
    // ASSERT in this helper ends only the helper; the calling test carries on with the box
    // unmapped.
    void map(TfrmExcelImport &dlg, const QString &combo, const QString &title)
    {
        TPickCombo *box = dlg.combo(combo);
        ASSERT_NE(box, nullptr) << combo.toStdString();
        box->showPopup();
        box->hidePopup();
        const int i = box->findText(title);
        ASSERT_GE(i, 0) << title.toStdString();
        box->setCurrentIndex(i);
    }
    void chooseCategory(TfrmExcelImport &dlg, const QString &combo)
    {
        TPickCombo *box = dlg.combo(combo);
        box->showPopup();
        box->hidePopup();
        // Stops before index 0 is chosen in an empty list, which would leave the box without a
        // choice.
        ASSERT_GT(box->count(), 0);
        box->setCurrentIndex(0);
    }
    // The text is appended after FROM as it stands, so callers may add a condition, as in
    // "ZlCustom WHERE CusState = '停用'".
    int count(const QString &table) { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    QVariant value(const QString &sql) { return con().scalar(sql); }
};

// Covers the odd cells in one sheet: a code and a name with blanks around them, a code of blanks
// only, a numeric code and phone, a row shorter than the header, and two empty rows at the end. Of
// the five data rows, three count as records and two, K1 and 123, are imported.
const Rows PartnerRows = {
    {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("电话"), QStringLiteral("折扣")},
    {QStringLiteral(" K1 "), QStringLiteral("甲公司 "), 13800138000.0},
    {QStringLiteral("  "), QStringLiteral("无编码")},
    {123.0, QStringLiteral("乙公司"), QStringLiteral(" 0571-1 "), 0.9},
    {QVariant(), QVariant()},
    {QVariant(), QVariant()},
};

TEST_P(ExcelImport, PartnersSkipEmptyCodesAndTakeDefaultsAndChoices)
{
    TfrmExcelToCustom dlg;
    open(dlg, xls(PartnerRows));
    map(dlg, QStringLiteral("cbbCode"), QStringLiteral("编码"));
    map(dlg, QStringLiteral("cbbName"), QStringLiteral("名称"));
    map(dlg, QStringLiteral("cbbPhone"), QStringLiteral("电话"));
    chooseCategory(dlg, QStringLiteral("cbbClass"));
    // Index 1 is 停用, as the count below confirms; it applies to all imported rows.
    dlg.combo(QStringLiteral("cbbState"))->setCurrentIndex(1);
    dlg.btnYesClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("导入往来单位资料成功。"))) << dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Only K1 and 123 arrive. The row with a blank code is skipped without failing the import.
    ASSERT_EQ(count(QStringLiteral("ZlCustom")), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT CusName FROM ZlCustom WHERE CusCode = 'K1'")).toString(), QStringLiteral("甲公司"));
    // The number 13800138000.0 is stored as plain digits, with no decimal part or exponent.
    EXPECT_EQ(value(QStringLiteral("SELECT CusPhone FROM ZlCustom WHERE CusCode = 'K1'")).toString(), QStringLiteral("13800138000"));
    // The phone keeps its surrounding blanks, unlike the code and the name, which are trimmed.
    EXPECT_EQ(value(QStringLiteral("SELECT CusPhone FROM ZlCustom WHERE CusCode = '123'")).toString(), QStringLiteral(" 0571-1 "));
    EXPECT_EQ(count(QStringLiteral("ZlCustom WHERE CusState = '停用' AND ClassID = 1 AND OperMan = '管理员'")), 2);
    // The discount was left unmapped: every row gets 1.
    EXPECT_EQ(db::Money::fromVariant(value(QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = '123'"))), db::Money::fromInt(1));
    EXPECT_EQ(db::Money::fromVariant(value(QStringLiteral("SELECT YsMoney FROM ZlCustom WHERE CusCode = 'K1'"))), db::Money());
}

TEST_P(ExcelImport, ARefusedRowPartWayRollsEveryRowBack)
{
    // In each case K1 on row 2 is good and row 3 fails, so an empty table afterwards proves that
    // K1 was rolled back too. Row numbers in the messages count the header as row 1. In the last
    // case "K1 " is trimmed and so repeats K1 within the file itself.
    const struct {
        Rows rows;
        const char *expected;
    } cases[] = {
        {{{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("折扣")},
          {QStringLiteral("K1"), QStringLiteral("甲"), 1.0},
          {QStringLiteral("K2"), QStringLiteral("  "), 1.0}},
         "EXCEL文件中的单位名称字段为空，不能导入。请填好EXCEL列。（第3行，编码“K2”）"},
        {{{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("折扣")},
          {QStringLiteral("K1"), QStringLiteral("甲"), 1.0},
          {QStringLiteral("K2"), QStringLiteral("乙"), QStringLiteral("abc")}},
         "第3行（编码“K2”）“折扣”列的值“abc”不是有效的金额，不能导入。"},
        {{{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("折扣")},
          {QStringLiteral("K1"), QStringLiteral("甲"), 1.0},
          {QStringLiteral("K1 "), QStringLiteral("乙"), 1.0}},
         "导入往来单位资料失败：编码有重复，请检查EXCEL文件中的编码列\n\r"
         "是否有重复值或EXCEL中的编码列与软件中已存在的客户，供应商编码列有重复。（第3行，编码“K1”）"},
    };
    int n = 0;
    for (const auto &c : cases) {
        TfrmExcelToCustom dlg;
        open(dlg, xls(c.rows, QStringLiteral("case%1.xls").arg(n++)));
        map(dlg, QStringLiteral("cbbCode"), QStringLiteral("编码"));
        map(dlg, QStringLiteral("cbbName"), QStringLiteral("名称"));
        // Without this mapping the discount would take its default and the "abc" cell would not be
        // read.
        map(dlg, QStringLiteral("cbbJK"), QStringLiteral("折扣"));
        chooseCategory(dlg, QStringLiteral("cbbClass"));
        // Drops earlier prompts so that the count below covers the import alone.
        dialogs->clear();
        dlg.btnYesClick();
        // Exactly one prompt means that no success message follows the error.
        ASSERT_EQ(dialogs->prompts.size(), 1u);
        EXPECT_EQ(dialogs->prompts[0].text, QString::fromUtf8(c.expected));
        EXPECT_EQ(count(QStringLiteral("ZlCustom")), 0);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
}

TEST_P(ExcelImport, CodeTheTableHasIsADuplicate)
{
    // Here the clash is with a row stored before the import, not with another row of the file.
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('K2', '旧')"));
    TfrmExcelToCustom dlg;
    open(dlg, xls({{QStringLiteral("编码"), QStringLiteral("名称")},
                   {QStringLiteral("K1"), QStringLiteral("甲")},
                   {QStringLiteral("K2"), QStringLiteral("乙")}}));
    map(dlg, QStringLiteral("cbbCode"), QStringLiteral("编码"));
    map(dlg, QStringLiteral("cbbName"), QStringLiteral("名称"));
    chooseCategory(dlg, QStringLiteral("cbbClass"));
    dlg.btnYesClick();
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("导入往来单位资料失败：编码有重复")));
    EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("错误提示"));
    // Only the old K2 is left; K1 was good but went back with the failed import.
    EXPECT_EQ(count(QStringLiteral("ZlCustom")), 1);
}

TEST_P(ExcelImport, EmployeesGetTheClockAndTheirSexAndDuplicatesShowTheReason)
{
    // E1 has no date and E2 has one, so the same rows serve both with the date column unmapped and
    // with it mapped.
    const Rows rows = {{QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("入职")},
                       {QStringLiteral("E1"), QStringLiteral("张三"), QVariant()},
                       {QStringLiteral("E2"), QStringLiteral("李四"), QDate(2020, 5, 6)}};
    {
        TfrmExceltoEmp dlg;
        open(dlg, xlsx(rows));
        map(dlg, QStringLiteral("cbbCode"), QStringLiteral("工号"));
        map(dlg, QStringLiteral("cbbName"), QStringLiteral("姓名"));
        chooseCategory(dlg, QStringLiteral("cbbClass"));
        // Index 1 is 女性, which the query below expects for both employees.
        dlg.combo(QStringLiteral("cbbSex"))->setCurrentIndex(1);
        dlg.btnYesClick();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("导入职员信息成功。")));
    }
    ASSERT_EQ(count(QStringLiteral("ZlEmployee")), 2);
    EXPECT_EQ(count(QStringLiteral("ZlEmployee WHERE EmpSex = '女性' AND EmpState = '在职' AND ClassID = 1")), 2);
    // With the date column unmapped the import fills in the present time, which the fixture has
    // fixed.
    EXPECT_EQ(db::variantToDateTime(value(QStringLiteral("SELECT EmpInDate FROM ZlEmployee WHERE EmpCode = 'E1'"))),
              Clock::now());

    // The date column mapped: an empty cell stays empty, a date is taken.
    con().exec(QStringLiteral("DELETE FROM ZlEmployee"));
    TfrmExceltoEmp dlg;
    open(dlg, xlsx(rows));
    map(dlg, QStringLiteral("cbbCode"), QStringLiteral("工号"));
    map(dlg, QStringLiteral("cbbName"), QStringLiteral("姓名"));
    map(dlg, QStringLiteral("cbbDate"), QStringLiteral("入职"));
    chooseCategory(dlg, QStringLiteral("cbbClass"));
    dlg.btnYesClick();
    EXPECT_EQ(db::variantToDateTime(value(QStringLiteral("SELECT EmpInDate FROM ZlEmployee WHERE EmpCode = 'E2'"))).date(),
              QDate(2020, 5, 6));
    // A mapped but empty cell gives NULL; the clock is used only when the column itself is
    // unmapped.
    EXPECT_TRUE(value(QStringLiteral("SELECT EmpInDate FROM ZlEmployee WHERE EmpCode = 'E1'")).isNull());

    // The second press sends the same rows from the same dialog, so E1 on row 2 is the first to
    // clash. The count stays at 2 because nothing was added or removed.
    dialogs->clear();
    dlg.btnYesClick();   // the same rows again
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("导入职员信息失败："))) << dialogs->prompts[0].text.toStdString();
    EXPECT_TRUE(dialogs->prompts[0].text.endsWith(QStringLiteral("（第2行，编码“E1”）")));
    EXPECT_EQ(count(QStringLiteral("ZlEmployee")), 2);
}

TEST_P(ExcelImport, GoodsPricesDefaultToZeroAndABlankNameIsAnError)
{
    TfrmExcelToSp dlg;
    open(dlg, xlsx({{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("进价")},
                    {QStringLiteral("S1"), QStringLiteral("螺丝"), 2.5},
                    {QStringLiteral("S2"), QStringLiteral("螺母")}}));
    map(dlg, QStringLiteral("cbbSpCode"), QStringLiteral("编码"));
    map(dlg, QStringLiteral("cbbSpName"), QStringLiteral("名称"));
    map(dlg, QStringLiteral("cbbSpInPrice"), QStringLiteral("进价"));
    chooseCategory(dlg, QStringLiteral("cbbSpClass"));
    dlg.btnYesClick();
    ASSERT_EQ(count(QStringLiteral("ZlSpInfo")), 2);
    // Raw Money counts ten-thousandths, so a price of 2.5 is 25000.
    EXPECT_EQ(db::Money::fromVariant(value(QStringLiteral("SELECT SpPrice FROM ZlSpInfo WHERE SpCode = 'S1'"))), db::Money::fromRaw(25000));
    // S2 has no cell under the mapped price column, and the sale price has no mapping at all; both
    // end as zero.
    EXPECT_EQ(db::Money::fromVariant(value(QStringLiteral("SELECT SpPrice FROM ZlSpInfo WHERE SpCode = 'S2'"))), db::Money());
    EXPECT_EQ(db::Money::fromVariant(value(QStringLiteral("SELECT SpOutPrice FROM ZlSpInfo WHERE SpCode = 'S2'"))), db::Money());
    EXPECT_EQ(count(QStringLiteral("ZlSpInfo WHERE SpState = '启用' AND SpCount = 0")), 2);

    // Clears S1 so that the next import can fail only for its missing name, not for a repeated
    // code.
    con().exec(QStringLiteral("DELETE FROM ZlSpInfo"));
    TfrmExcelToSp again;
    open(again, xlsx({{QStringLiteral("编码"), QStringLiteral("名称")}, {QStringLiteral("S1"), QVariant()}}));
    map(again, QStringLiteral("cbbSpCode"), QStringLiteral("编码"));
    map(again, QStringLiteral("cbbSpName"), QStringLiteral("名称"));
    chooseCategory(again, QStringLiteral("cbbSpClass"));
    dialogs->clear();
    again.btnYesClick();
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    // A row with a code but no name is an error that stops the import, whereas a row without a
    // code is skipped in the partner import.
    EXPECT_EQ(dialogs->prompts[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(count(QStringLiteral("ZlSpInfo")), 0);
}

TEST_P(ExcelImport, ChecksComeInTheirOrder)
{
    TfrmExceltoEmp dlg;
    open(dlg, xls({{QStringLiteral("工号"), QStringLiteral("姓名")}, {QStringLiteral("E1"), QStringLiteral("张三")}}));
    // Sex and state start with a choice, so both are cleared to make their checks fire.
    dlg.combo(QStringLiteral("cbbSex"))->setCurrentIndex(-1);
    dlg.combo(QStringLiteral("cbbState"))->setCurrentIndex(-1);
    // Step n cures the refusal that press n brings, in the order the dialog checks. Five steps
    // give five refusals, and the sixth press succeeds.
    const std::function<void()> steps[] = {
        [&] { map(dlg, QStringLiteral("cbbCode"), QStringLiteral("工号")); },
        [&] { map(dlg, QStringLiteral("cbbName"), QStringLiteral("姓名")); },
        [&] { dlg.combo(QStringLiteral("cbbSex"))->setCurrentIndex(0); },
        [&] { chooseCategory(dlg, QStringLiteral("cbbClass")); },
        [&] { dlg.combo(QStringLiteral("cbbState"))->setCurrentIndex(0); },
    };
    for (const auto &step : steps) {
        dlg.btnYesClick();
        step();
    }
    dlg.btnYesClick();
    // The prompts were not cleared between presses, so one comparison covers both the wording and
    // the order of all six.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("请选择工号对应的EXCEL列。"), QStringLiteral("请选择姓名对应的EXCEL列。"),
                                             QStringLiteral("请选择性别对应的EXCEL列。"),
                                             QStringLiteral("请选择职员类别，如果没有职员类别请在类别资料中新增。"),
                                             QStringLiteral("请选择职员的在职状态。"), QStringLiteral("导入职员信息成功。")}));
    EXPECT_EQ(count(QStringLiteral("ZlEmployee")), 1);
}

TEST_P(ExcelImport, UnreadableWorkbookKeepsTheOpenOne)
{
    TfrmExcelToCustom dlg;
    // Loads a good workbook first, so that there is something to lose when the next one fails.
    open(dlg, xls(PartnerRows));
    ASSERT_EQ(dlg.cbbSheet->count(), 1);
    QFile bad(path(QStringLiteral("bad.xlsx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // An xlsx file is a zip archive, so these few letters cannot be read as one.
    bad.write("garbage");
    bad.close();
    open(dlg, bad.fileName());
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("错误，")));
    // The sheet list, the loaded rows and the remembered path must all still belong to in.xls.
    EXPECT_EQ(dlg.cbbSheet->count(), 1);
    EXPECT_EQ(dlg.ADOQuery1.RecordCount(), 3);   // its two trailing empty rows are no rows
    EXPECT_TRUE(dlg.strExcel.endsWith(QStringLiteral("in.xls")));

    QString opened;
    // The hook catches the path instead of letting a program open the template. It holds a
    // reference to a local variable, so it must be cleared before the test returns.
    TfrmExcelImport::setOpenFileHook([&](const QString &p) { opened = p; });
    dlg.btnMoudle->click();
    TfrmExcelImport::setOpenFileHook(nullptr);
    EXPECT_EQ(opened, G.AppDir + QStringLiteral("Excel/往来单位模板.xls"));
}

// The peak memory of the process in kB; resetPeak makes it the present memory, so that
// the next reading shows what came after.
long peakKb()
{
    // Picks the number out of a Linux status line: "VmHWM:   5120 kB" loses its label, is trimmed,
    // and its first word gives 5120. Where the file cannot be read the result is 0, so the
    // difference of two readings is 0 as well.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
void resetPeak()
{
    // Writing 5 to this Linux file sets the peak resident size back to the present one. Without it
    // an earlier, higher peak would hide what the next step takes.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

TEST_P(ExcelImport, SheetsClaimingHugeRangesAreRefusedWithoutTakingMemoryAndLargeOnesImport)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // Puts the given rows under a dimension that claims the whole sheet, 16384 columns by 1048576
    // rows or about 17 billion cells, however few cells there really are.
    auto workbookOf = [&](const QString &name, const QString &rows) {
        const QString file = path(name);
        EXPECT_TRUE(SampleXlsx::write(
            file, {{QStringLiteral("Sheet1"), QStringLiteral("<worksheet xmlns=\"%1\"><dimension ref=\"A1:XFD1048576\"/>"
                                                             "<sheetData>%2</sheetData></worksheet>").arg(ns, rows)}},
            {}));
        return file;
    };
    // The header uses inline strings, which is why the list of shared strings passed to write is
    // empty.
    const QString header = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编码</t></is></c>"
                                          "<c r=\"B1\" t=\"inlineStr\"><is><t>名称</t></is></c></row>");
    // The first sheet is legal but too large, and its row limit depends on its 16384 columns. The
    // second has a row number above the format's maximum. Both files are written while this array
    // is built, so that work is not part of the measurement.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        // One cell in the last column of the last row: the whole sheet's cells.
        {workbookOf(QStringLiteral("whole.xlsx"), header + QStringLiteral("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")),
         QStringLiteral("错误，工作表“Sheet1”超过%1行，超出了一次导入可以容纳的行数。").arg(TfrmExcelImport::previewLimit(16384))},
        {workbookOf(QStringLiteral("rows.xlsx"), header + QStringLiteral("<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>")),
         QStringLiteral("错误，工作表“Sheet1”的行号2000000000超出了工作表的最大行数1048576。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        TfrmExcelToCustom dlg;
        dialogs->clear();
        // Must come before the first reading, so that the difference shows only what opening the
        // file takes.
        resetPeak();
        const long before = peakKb();
        open(dlg, c.file);
        // The limit is 8 MB. Even one byte for each claimed cell would need 16 GB, so a reader
        // that trusts the dimension fails here.
        EXPECT_LT(peakKb() - before, 8 * 1024) << "kB more at the peak";
        EXPECT_EQ(dialogs->texts(), QStringList{c.message});
        EXPECT_EQ(dlg.ADOQuery1.RecordCount(), 0);
    }

    // A claimed range with the cells of a small sheet is that small sheet; trailing empty
    // rows are not rows.
    {
        TfrmExcelToCustom dlg;
        dialogs->clear();
        open(dlg, workbookOf(QStringLiteral("small.xlsx"),
                             header + QStringLiteral("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>K1</t></is></c>"
                                                     "<c r=\"B3\" t=\"inlineStr\"><is><t>甲</t></is></c></row>"
                                                     "<row r=\"9\"><c r=\"A9\"/></row><row r=\"1048576\"/>")));
        // The claimed range alone must not cause a refusal; what counts is the cells present.
        EXPECT_TRUE(dialogs->texts().isEmpty());
        // Two columns come from the header, not the 16384 of the claimed range.
        EXPECT_EQ(dlg.ADOQuery1.FieldCount(), 2);
        EXPECT_EQ(dlg.ADOQuery1.RecordCount(), 2);   // row 2 empty, row 3
    }

    // Real sheets of the old format's rows and beyond import whole.
    for (const int n : {65535, 100000}) {
        SCOPED_TRACE(n);
        // Both sizes use codes from K0 upwards, so rows left from the first pass would clash in
        // the second.
        con().exec(QStringLiteral("DELETE FROM ZlCustom"));
        Rows rows{{QStringLiteral("编码"), QStringLiteral("名称")}};
        for (int i = 0; i < n; ++i)
            rows.push_back({QStringLiteral("K%1").arg(i), QStringLiteral("单位%1").arg(i)});
        TfrmExcelToCustom dlg;
        dialogs->clear();
        // 65535 rows and the header fill the 65536 rows an xls sheet can hold; 100000 need xlsx.
        open(dlg, n < 65536 ? xls(rows, QStringLiteral("many.xls")) : xlsx(rows));
        ASSERT_EQ(dlg.ADOQuery1.RecordCount(), n);
        map(dlg, QStringLiteral("cbbCode"), QStringLiteral("编码"));
        map(dlg, QStringLiteral("cbbName"), QStringLiteral("名称"));
        chooseCategory(dlg, QStringLiteral("cbbClass"));
        dlg.btnYesClick();
        EXPECT_EQ(count(QStringLiteral("ZlCustom")), n);
    }
}

// Tests written with TEST_P run only once they are instantiated, so ExcelImport needs this line.
INSTANTIATE_BOTH_ENGINES(ExcelImport);

} // namespace

namespace {

// The shipped templates carry the labels of the columns a user maps, in order.
TEST(ImportTemplates, HeaderRowHoldsTheColumnLabels)
{
    // Needs no database: the field lists and the template files are compared directly. A column
    // added, renamed or moved in a field list must be changed in its template too.
    for (const ImportMember *m : {&goodsImport(), &partnerImport(), &employeeImport()}) {
        // Fields of other kinds are chosen in the dialog and not read from a column, so they have
        // no place in the header.
        QStringList labels;
        for (const auto &f : m->fields)
            if (f.kind == ImportField::Column)
                labels << QString::fromUtf8(f.label);
        const QString file = binDir() + QString::fromUtf8(m->templateFile);
        auto reader = workbook::open(file);
        const workbook::Sheet s = workbook::readSheet(*reader, reader->sheetNames().value(0));
        EXPECT_EQ(s.header, labels) << file.toStdString();
        // A template holds nothing but its header, so sample rows cannot be imported by mistake.
        EXPECT_TRUE(s.rows.empty());
    }
}

} // namespace

#include "basicdata/TfrmZlSp.h"
#include "tests/shell/ModalDriver.h"

#include <QToolButton>

namespace {

using GoodsPageImport = AccountSetTest;

// Checks that the goods page's btnPrint, whatever its name says, opens the goods import dialog.
TEST_F(GoodsPageImport, ImportButtonOpensTheGoodsImport)
{
    auto *page = new TfrmZlSp;
    page->show();
    // A disabled button ignores click(), so the dialog would not appear and the caption would stay
    // empty.
    ASSERT_TRUE(page->btnPrint->isEnabled());
    QString caption;
    // Has to be registered before the click, which does not return until the modal dialog closes.
    // The handler keeps the title in a local variable because the dialog may be gone by the time
    // it is compared.
    onNextModal<TfrmExcelToSp>([&](TfrmExcelToSp *d) {
        caption = d->windowTitle();
        d->btnClose->click();
    });
    page->btnPrint->click();
    EXPECT_EQ(caption, QStringLiteral("货品资料导入"));
    delete page;
}

} // namespace
