// A money bill open in its dialog while another workstation deletes or changes it: 保存,
// pressed again and again, writes that bill or nothing, never another row, and never puts
// back what the other workstation changed.
#include "finance/BankBills.h"
#include "finance/MoneyBills.h"
#include "finance/TfrmBankBillInput.h"
#include "finance/TfrmEditInitMoney.h"
#include "finance/TfrmYsYfMoneyBill.h"
#include "tests/common/Fixtures.h"
#include "tests/finance/MoneyFixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace Money;

// One kind of money bill as the test loops over it: where it is stored, which columns to change,
// and how to get its definition and its dialog.
struct Kind {
    const char *what;
    const char *table, *money, *note;
    // Definition and dialog are functions because the table below is built before main runs, when
    // no widget can be created yet.
    BillDef (*def)();
    std::function<TfrmBaseSingleBillInput *()> dialog;
};

// Captures the arguments by value, so the function stays usable after this call has returned. What
// it creates belongs to the caller; edit() puts it in a unique_ptr.
template <class D, class... A>
std::function<TfrmBaseSingleBillInput *()> made(A... a)
{
    return [=] { return new D(a...); };
}

// The two advances share a table and differ by the number alone, so the definition and the dialog
// of an entry must be given the same one.
const Kind Kinds[] = {
    {"deposit", "InBank", "InMoney", "InNote", [] { return BankBills::bill(BankBills::Kind::Deposit); }, made<TfrmInBankBill>()},
    {"withdrawal", "OutBank", "OutMoney", "OutNote", [] { return BankBills::bill(BankBills::Kind::Withdrawal); },
     made<TfrmOutBankBill>()},
    {"transfer", "TrunBank", "TrunMoney", "TrunNote", [] { return BankBills::bill(BankBills::Kind::Transfer); },
     made<TfrmTrunBankBill>()},
    {"advance receipt", "YSYFMoney", "yyMoney", "yyNote", [] { return MoneyBills::advance(1); }, made<TfrmYsYfMoneyBill>(1)},
    {"advance payment", "YSYFMoney", "yyMoney", "yyNote", [] { return MoneyBills::advance(2); }, made<TfrmYsYfMoneyBill>(2)},
    {"opening balance", "ZlInitMoney", "BillMoney", "InNote", [] { return MoneyBills::opening(1); },
     made<TfrmEditInitMoney>(1)},
};

class BillsEditedElsewhere : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The base class may have skipped the test, and then there is no connection to prepare.
        if (IsSkipped())
            return;
        a = account(con(), QStringLiteral("A"));
        b = account(con(), QStringLiteral("B"));
        // Four partners are needed because the test stores four bills of each kind, and each
        // opening balance takes a partner of its own. A further store() in the test needs a
        // further customer here.
        for (int i = 1; i <= 4; ++i)
            con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID, CusPrice) VALUES (:c, '客户', '启用', 1, 1)"),
                       {{":c", QStringLiteral("K%1").arg(i)}});
        // A second connection to the same database plays the other workstation.
        other.open(con().params());
    }
    // A stored draft (the opening balance: stored audited) of the kind, for 10.
    QString store(const Kind &k)
    {
        const BillDef d = k.def();
        BillData bill;
        bill.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                       {QString::fromLatin1(k.money), m(10).toVariant()},
                       {QString::fromLatin1(k.note), QStringLiteral("原")}};
        const QString table = QString::fromLatin1(k.table);
        // Fills in the accounts, handler and partner under the column names of the table at hand.
        if (table == QStringLiteral("TrunBank")) {
            bill.header.insert(QStringLiteral("BankOutID"), a);
            bill.header.insert(QStringLiteral("BankInID"), b);
            bill.header.insert(QStringLiteral("TrunMan"), QStringLiteral("张三"));
        } else if (table == QStringLiteral("InBank") || table == QStringLiteral("OutBank")) {
            bill.header.insert(QStringLiteral("BankID"), a);
            bill.header.insert(table == QStringLiteral("InBank") ? QStringLiteral("InMan") : QStringLiteral("OutMan"), QStringLiteral("张三"));
        } else if (table == QStringLiteral("YSYFMoney")) {
            bill.header.insert(QStringLiteral("BankID"), a);
            bill.header.insert(QStringLiteral("yyMan"), QStringLiteral("张三"));
            bill.header.insert(QStringLiteral("CusCode"), QStringLiteral("K1"));
            bill.header.insert(QStringLiteral("CusName"), QStringLiteral("客户"));
        } else {
            bill.header.insert(QStringLiteral("InMan"), QStringLiteral("张三"));
            // One opening balance per partner.
            bill.header.insert(QStringLiteral("UnitCode"), QStringLiteral("K%1").arg(++partners));
            bill.header.insert(QStringLiteral("TheUnit"), QStringLiteral("客户"));
        }
        // The header carries no bill code, so the returned one is the way to find the bill again.
        return d.posting(d, con())->save(bill);
    }
    // Every row of the kind's table, as text.
    QStringList rows(const Kind &k)
    {
        QStringList out;
        // Takes all columns of all rows in a fixed order, so comparing two results also shows a
        // write to some other bill.
        db::Query q(con(), QStringLiteral("SELECT * FROM %1 ORDER BY BillCode").arg(QLatin1String(k.table)));
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Opens the kind's dialog on the bill and runs the body while it is shown.
    void edit(const Kind &k, const QString &code, const std::function<void(TfrmBaseSingleBillInput *)> &body)
    {
        std::unique_ptr<TfrmBaseSingleBillInput> dlg(k.dialog());
        // Has to be set up before EditRecord, which shows the dialog modally and does not return
        // until it is closed. The close after the body is what lets the test go on.
        onNextModal<TfrmBaseSingleBillInput>([&](TfrmBaseSingleBillInput *d) {
            body(d);
            d->close();
        });
        dlg->EditRecord(code);
    }
    db::Connection other;
    int a = 0, b = 0, partners = 0;
};

TEST_P(BillsEditedElsewhere, ASaveWritesItsOwnBillOrNothingAndUndoesNoOtherChange)
{
    for (const Kind &k : Kinds) {
        SCOPED_TRACE(k.what);
        // Left alone, the same boxes store the bill.
        const QString mine = store(k);
        // Shows that filling the box and pressing the button really store a bill. Otherwise the
        // checks below for "nothing written" could pass because the click did nothing.
        edit(k, mine, [&](TfrmBaseSingleBillInput *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edtMoney"))->setText(QStringLiteral("66"));
            d->btnSave->click();
        });
        EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = :c")
                                                          .arg(QLatin1String(k.money), QLatin1String(k.table)),
                                                      {{":c", mine}})),
                  m(66));
        const QString gone = store(k);
        // A neighbour left in the table, which a save aimed at the wrong row would overwrite.
        store(k);
        edit(k, gone, [&](TfrmBaseSingleBillInput *d) {
            // Deleted once the dialog has loaded the bill, so the dialog still holds it. The
            // snapshot is taken after the delete, and a save that inserted the bill again would
            // show up against it.
            other.exec(QStringLiteral("DELETE FROM %1 WHERE BillCode = :c").arg(QLatin1String(k.table)), {{":c", gone}});
            const QStringList before = rows(k);
            d->findChild<QLineEdit *>(QStringLiteral("edtMoney"))->setText(QStringLiteral("77"));
            // Pressed repeatedly because a first refusal could change what the dialog remembers
            // and let the next press through.
            for (int press = 1; press <= 3; ++press) {
                // Cleared so that the texts checked below come from this press alone.
                dialogs->clear();
                d->btnSave->click();
                EXPECT_EQ(dialogs->texts(), QStringList{k.def().resolvedTexts().changedMeanwhile}) << "press " << press;
                EXPECT_EQ(rows(k), before) << "press " << press;
                EXPECT_TRUE(d->isVisible());
            }
        });

        const QString code = store(k);
        edit(k, code, [&](TfrmBaseSingleBillInput *d) {
            // The second change comes after the first was refused, so a dialog that had taken over
            // the new state in between would be caught. The user edits the amount and the other
            // side the note: the row must keep 10 with 别处一, then 10 with 别处二, and never take 88.
            for (const QString &theirs : {QStringLiteral("别处一"), QStringLiteral("别处二")}) {
                other.exec(QStringLiteral("UPDATE %1 SET %2 = :n WHERE BillCode = :c").arg(QLatin1String(k.table), QLatin1String(k.note)),
                           {{":n", theirs}, {":c", code}});
                const QStringList before = rows(k);
                d->findChild<QLineEdit *>(QStringLiteral("edtMoney"))->setText(QStringLiteral("88"));
                for (int press = 1; press <= 2; ++press) {
                    dialogs->clear();
                    d->btnSave->click();
                    // A changed bill is reported with a different text than a deleted one.
                    EXPECT_EQ(dialogs->texts(), QStringList{BillChangedElsewhere}) << "press " << press;
                    EXPECT_EQ(rows(k), before) << "press " << press;
                    // The dialog stays open after a refusal, so what was typed is not lost.
                    EXPECT_TRUE(d->isVisible());
                }
            }
        });
    }
}

INSTANTIATE_BOTH_ENGINES(BillsEditedElsewhere);

} // namespace
