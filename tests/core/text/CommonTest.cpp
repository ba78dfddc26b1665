/*
 * Checks the text, number and date helpers against tables of input and expected output, and the
 * form helpers against real widgets. The loop over each table prints the failing input, so a new
 * case needs just a new row. The widget tests call one helper and read the state back from the
 * widgets. They need a QApplication, which has to exist before the first widget is made.
 */
#include "core/system/Clock.h"
#include "core/text/Common.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(SmallToBig, WritesEveryPlaceOfTheAmount)
{
    // The amount is rounded to two decimals, then written from its highest digit down to 分, zeros
    // included: 100 gives 壹佰, 零拾, 零元, 零角, 零分. Places above the highest digit are left out, but 元
    // is written even for 0.
    const struct { double amount; const char *capitals; } cases[] = {
        {1234.5, "壹仟贰佰叁拾肆元伍角零分"},
        {100, "壹佰零拾零元零角零分"},
        {0, "零元零角零分"},
        {-7.08, "负柒元零角捌分"},
        {3.456, "叁元肆角陆分"},            // the third decimal is rounded away
        {0.001, "零元零角零分"},
        {-0.001, "零元零角零分"},           // rounds to zero: no sign
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {100000000, "壹亿零仟零佰零拾零万零仟零佰零拾零元零角零分"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SmallToBig(c.amount), QString::fromUtf8(c.capitals)) << c.amount;
}

TEST(SmallToBig, AmountsBeyondThePlaceTableAreRefusedPlainly)
{
    // Thirteen integer digits have no place character; the text must say so, not overrun.
    EXPECT_EQ(SmallToBig(1e12), SmallToBigTooLarge);
    EXPECT_EQ(SmallToBig(-1e15), SmallToBigTooLarge);
    EXPECT_EQ(SmallToBig(std::numeric_limits<double>::infinity()), SmallToBigTooLarge);
    // NaN compares false with every limit, so a check of the form amount >= limit alone would let
    // it through.
    EXPECT_EQ(SmallToBig(std::nan("")), SmallToBigTooLarge);
}

TEST(IdNameText, SplitsIdNameAndRest)
{
    // The id stands before the first ), the name between the first and second, the rest after the
    // second, so 7)甲)乙)丙 gives 7, 甲 and 乙)丙. With a single ) the name stays empty, since nothing
    // closes it.
    const struct { const char *text; int id; const char *name; const char *rest; } cases[] = {
        {"3)总仓", 3, "", ""},                          // a warehouse: one ")"
        {"2)工商银行)6222 0001", 2, "工商银行", "6222 0001"},
        {"7)甲)乙)丙", 7, "甲", "乙)丙"},
        {"总仓", -1, "", ""},
        {"", -1, "", ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(GetIDFromText(text), c.id) << c.text;
        EXPECT_EQ(GetNameFromText(text), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(GetRestFromText(text), QString::fromUtf8(c.rest)) << c.text;
    }
    // No ) at all means no id and gives -1; a ) without a number before it is malformed and
    // throws.
    EXPECT_THROW(GetIDFromText(QStringLiteral("A)总仓")), std::invalid_argument);
    EXPECT_THROW(GetIDFromText(QStringLiteral(")总仓")), std::invalid_argument);
}

TEST(IdNameText, TextBeforeAndAfterAreEmptyWithoutTheSeparator)
{
    EXPECT_EQ(TextBefore(QStringLiteral("12)总仓"), QStringLiteral(")")), QStringLiteral("12"));
    EXPECT_EQ(TextBefore(QStringLiteral("总仓"), QStringLiteral(")")), QString());
    EXPECT_EQ(TextAfter(QStringLiteral("12)总仓)x"), QStringLiteral(")")), QStringLiteral("总仓)x"));
    EXPECT_EQ(TextAfter(QStringLiteral("总仓"), QStringLiteral(")")), QString());
    EXPECT_EQ(TextAfter(QStringLiteral("K0001)"), QStringLiteral(")")), QString());
}

TEST(IsValidIP, DottedIPv4Only)
{
    // Four parts of 0 to 255 are needed, the first not 0. The whole text must match: the case
    // ending in a newline catches a pattern whose $ also matches before a final line break.
    const struct { const char *text; bool valid; } cases[] = {
        {"192.168.1.10", true}, {"1.0.0.0", true}, {"255.255.255.255", true},
        {"0.1.2.3", false}, {"192.168.1", false}, {"192.168.1.10.5", false},
        {"192.168.1.256", false}, {"192.168.1.10\n", false}, {"192.168..10", false},
        {"192.168.1.-1", false}, {" 192.168.1.10", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidIP(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(NumberText, ShortestDecimalTextOrZero)
{
    // Spaces around the number are ignored, but a stray character, even a thousands comma, turns
    // the whole text into 0. The result has no exponent, trailing decimal zeros or minus on zero:
    // 1e3 gives 1000 and -0 gives 0.
    const struct { const char *text; const char *number; } cases[] = {
        {"", "0"}, {"   ", "0"}, {"abc", "0"}, {"12abc", "0"}, {"1,234", "0"},
        {"1.50", "1.5"}, {" 12 ", "12"}, {"-0.250", "-0.25"}, {"-0", "0"},
        {"1e3", "1000"}, {"0.1", "0.1"}, {"1000000", "1000000"}, {"123456789.125", "123456789.125"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberText(QString::fromUtf8(c.text)), QString::fromUtf8(c.number)) << c.text;
}

TEST(CutWhere, KeepsTheSelectListAsWritten)
{
    // The cut falls at the first WHERE standing as a word, in any case; the space or line break
    // before it is kept. Without one the text comes back unchanged.
    const struct { const char *sql; const char *cut; } cases[] = {
        {"SELECT a, b AS 名称 FROM ZlSpInfo WHERE a = 1", "SELECT a, b AS 名称 FROM ZlSpInfo "},
        {"select a from t where a = 1 WHERE", "select a from t "},
        {"select a from t\nWhere a = 1", "select a from t\n"},
        {"select a from t", "select a from t"},
        // A longer word holding "where" does not end the select list.
        {"select Somewhere, nowhere_x from t where x = 1", "select Somewhere, nowhere_x from t "},
        {"WHERE a = 1", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CutWhere(QString::fromUtf8(c.sql)), QString::fromUtf8(c.cut)) << c.sql;
}

TEST(Dates, LastDayOfMonthAndValidDates)
{
    const struct { QDate day; QDate last; } cases[] = {
        {QDate(2024, 2, 1), QDate(2024, 2, 29)},   // leap year
        {QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {QDate(2000, 2, 15), QDate(2000, 2, 29)},  // divisible by 400
        {QDate(1900, 2, 15), QDate(1900, 2, 28)},  // divisible by 100 only
        {QDate(2026, 2, 10), QDate(2026, 2, 28)},
        {QDate(2026, 12, 31), QDate(2026, 12, 31)},
        {QDate(2026, 4, 1), QDate(2026, 4, 30)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastDayOfMonth(c.day), c.last) << c.day.toString(Qt::ISODate).toStdString();

    // Month and day may have one digit, and outer spaces are ignored; the year needs four digits
    // and comes first.
    for (const char *ok : {"2026-12-15", " 2024-02-29 ", "2026-1-5"})
        EXPECT_TRUE(IsValidDate(QString::fromUtf8(ok))) << ok;
    for (const char *bad : {"2026-02-29", "2026-13-01", "2026/12/15", "15-12-2026", "", "2026-12-15x", "26-12-15"})
        EXPECT_FALSE(IsValidDate(QString::fromUtf8(bad))) << bad;
}

TEST(Versions, OnlyTheRunningProgramHasOne)
{
    EXPECT_EQ(GetAppVersion(QCoreApplication::applicationFilePath()),
              QStringLiteral("%1.%2").arg(VARNEL_VERSION_MAJOR).arg(VARNEL_VERSION_MINOR));
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), QStringLiteral(VARNEL_VERSION));
    // An existing program other than this one gives an empty text, the same as a missing file or
    // an empty path.
    EXPECT_EQ(GetAppVersion(QStringLiteral("/bin/sh")), QString());
    EXPECT_EQ(GetFileVersionText(QStringLiteral("/no/such/file")), QString());
    EXPECT_EQ(GetAppVersion(QString()), QString());
}

// An entry dialog as the forms build it: edits on a panel, the buttons on another.
struct Dialog {
    // The form comes first because members are built in order and the others take it, directly or
    // through their panel, as parent. It deletes them in turn, so the pointers need no delete.
    QWidget form;
    QGroupBox *panel = new QGroupBox(&form);
    QLineEdit *edtName = new QLineEdit(panel);
    QTextEdit *edtNote = new QTextEdit(panel);
    QDateEdit *dDate = new QDateEdit(panel);
    QComboBox *cbbCK = new QComboBox(panel);
    QSpinBox *edtQty = new QSpinBox(panel);
    QLabel *label = new QLabel(QStringLiteral("名称"), panel);
    QWidget *buttons = new QWidget(&form);
    QPushButton *btnSave = new QPushButton(QStringLiteral("保存"), buttons);
    QPushButton *btnClose = new QPushButton(QStringLiteral("关闭"), buttons);
    QPushButton *btnPrint = new QPushButton(QStringLiteral("打印"), buttons);

    Dialog()
    {
        edtName->setObjectName(QStringLiteral("edtName"));
        // The two button names are written in unlike cases, so a lookup by name must ignore case.
        btnClose->setObjectName(QStringLiteral("BTNCLOSE"));
        btnPrint->setObjectName(QStringLiteral("btnprint"));
        cbbCK->setEditable(true);
        cbbCK->addItem(QStringLiteral("1)总仓"));
        edtQty->setValue(5);
        edtName->setText(QStringLiteral("螺丝"));
        edtNote->setText(QStringLiteral("备注"));
        dDate->setDate(QDate(2020, 1, 1));
    }
};

TEST(FormHelpers, ClearInputsEmptiesEditsAndDatesButNotCombosOrSpinBoxes)
{
    // A fixed clock makes the expected date certain; the dialog starts with a day in 2020, so the
    // change shows.
    Clock::set(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    Dialog d;
    ClearInputs(&d.form);
    EXPECT_TRUE(d.edtName->text().isEmpty());
    EXPECT_TRUE(d.edtNote->toPlainText().isEmpty());
    EXPECT_EQ(d.dDate->date(), QDate(2026, 12, 15));
    // Editable combo boxes and spin boxes hold a QLineEdit of their own, so clearing every line
    // edit found in the form would empty these too.
    EXPECT_EQ(d.cbbCK->currentText(), QStringLiteral("1)总仓"));
    EXPECT_EQ(d.edtQty->value(), 5);
    // The clock setting outlives this test, so it has to be undone for later ones.
    Clock::reset();
}

TEST(FormHelpers, SetReadOnlyLeavesCloseAndPrintUsable)
{
    Dialog d;
    d.form.show();
    SetReadOnly(&d.form);
    for (QWidget *w : {static_cast<QWidget *>(d.edtName), static_cast<QWidget *>(d.edtNote),
                       static_cast<QWidget *>(d.dDate), static_cast<QWidget *>(d.cbbCK),
                       static_cast<QWidget *>(d.edtQty), static_cast<QWidget *>(d.label),
                       static_cast<QWidget *>(d.btnSave)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Their panel must stay enabled too, or the buttons could not be clicked.
    EXPECT_TRUE(d.btnClose->isEnabled());
    EXPECT_TRUE(d.btnPrint->isEnabled());
}

TEST(FormHelpers, AutoFitWidensColumnsToTheirLongestValue)
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("S1")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("短")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("S2")));
    model.setItem(1, 1, new QStandardItem(QStringLiteral("一个很长很长很长很长很长的货品名称")));
    QTableView view;
    view.setModel(&model);
    AutoFitGridColumns(&view);
    const QFontMetrics fm(view.font());
    // The view may add margins to the text width, hence at least. The second check rules out
    // giving both columns the same width.
    EXPECT_GE(view.columnWidth(1), fm.horizontalAdvance(QStringLiteral("一个很长很长很长很长很长的货品名称")));
    EXPECT_LT(view.columnWidth(0), view.columnWidth(1));
}

} // namespace
