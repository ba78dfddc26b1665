/*
 * Checks the print seam, through which callers ask for printing without knowing the report dialog.
 * Calls go to an installed handler, whose result comes back to the caller; with none installed
 * they answer false and tell the user. The numeric places of the bill kinds are pinned too.
 */
#include "core/report/PrintSeam.h"
#include "core/report/ReportKinds.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"
#include "tests/common/Scripted.h"

#include <gtest/gtest.h>

TEST(ReportKinds, MembersKeepTheirPlaces)
{
    // Inserting or removing a kind in the middle shifts the later numbers and fails one of these.
    EXPECT_EQ(btBOM, 0);
    EXPECT_EQ(btSpCos, 33);
    EXPECT_EQ(btCKJHD, 36);
    EXPECT_EQ(btJHYF, 45);
    EXPECT_EQ(btbarcodebysn, 60);
    EXPECT_EQ(btTLRKDetail, 64);
    EXPECT_EQ(report::billTypeName(btSXCH), QStringLiteral("btSXCH"));
    EXPECT_TRUE(report::isBillKind(btCKJH));
    EXPECT_FALSE(report::isBillKind(btJHDetail));
}

// Without the report dialog installed, printing never claims success.
TEST(PrintSeam, DefaultSaysPrintingIsNotAvailable)
{
    ScriptedDialogs dialogs;
    db::DataSet header, lines;
    DBGridEh grid;
    EXPECT_FALSE(report::printBill(btCKJH, QStringLiteral("JH-1")));
    EXPECT_FALSE(report::printBillData(btCKJH, header, lines));
    EXPECT_FALSE(report::printReport(btJHDetail, QDate(2024, 1, 1), QDate(2024, 1, 31), grid));
    // One prompt for each of the three calls, so no refusal is silent and none is reported twice.
    ASSERT_EQ(dialogs.prompts.size(), 3u);
    for (const auto &p : dialogs.prompts)
        EXPECT_EQ(p.text, report::printingUnavailableText());
}

TEST(PrintSeam, InstalledHandlerReceivesTheCalls)
{
    // Records kind names with the code or start date, enough to show which call arrived with what.
    struct Recorder : report::PrintHandler {
        QStringList calls;
        bool printBill(TBillType k, const QString &code) override
        { calls << report::billTypeName(k) + code; return true; }
        bool printBillData(TBillType k, db::DataSet &, db::DataSet &) override
        { calls << report::billTypeName(k); return true; }
        bool printReport(TBillType k, const QDate &from, const QDate &, const DBGridEh &) override
        { calls << report::billTypeName(k) + from.toString(Qt::ISODate); return true; }
    } rec;
    report::setPrintHandler(&rec);
    db::DataSet h, l;
    DBGridEh grid;
    EXPECT_TRUE(report::printBill(btSXCH, QStringLiteral("X1")));
    EXPECT_TRUE(report::printBillData(btSXTH, h, l));
    EXPECT_TRUE(report::printReport(btDayReport, QDate(2024, 3, 1), QDate(2024, 3, 31), grid));
    // The seam was given the address of a local, so it must be reset before `rec` goes out of
    // scope.
    report::setPrintHandler(nullptr);
    EXPECT_EQ(rec.calls, (QStringList{"btSXCHX1", "btSXTH", "btDayReport2024-03-01"}));
}
