/*
 * Replaces the partner and goods pickers with callbacks that answer at once, and sets the global
 * values that bill entry tests rely on. The pickers stay installed after these functions return,
 * so what they capture matters.
 */
#include "tests/common/ScriptedPickers.h"

#include "core/data/Tdm.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "platform/ui/DBGridEh.h"

#include <QItemSelectionModel>

void scriptPartner(const QString &code, const QString &name, double price, const QString &address)
{
    // Captures copies, so the arguments may be temporaries.
    Pickers::setPartnerPicker([=](QWidget *) -> std::optional<Pickers::Partner> {
        Pickers::Partner p;
        p.CusCode = code;
        p.CusName = name;
        p.CusAddr = address;
        p.CusPrice = db::Money::fromDouble(price);
        return p;
    });
}

// Call it after AppDirTest::SetUp(), which resets both G and the clock.
void setBillFormSettings()
{
    G.LoginUserName = QStringLiteral("操作员甲");
    G.SaveAndSh = 0;
    G.SavedPopPrint = 0;
    G.SameRec = 0;
    G.NoOutStock = 0;
    G.DefaultEmp = QStringLiteral("张三");
    G.PriceSet = QStringLiteral("0.00");
    G.MoneySet = QStringLiteral("0.00");
    G.CountSet = QStringLiteral("0.");
    Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
}

void scriptGoodsPicker(const QStringList &chosen, std::vector<Pickers::GoodsRequest> *requests, QStringList *listed)
{
    // The chosen list is held by reference: it must outlive the picker, and a test may change it
    // between requests. The same goes for the two pointers.
    Pickers::setGoodsPicker([&chosen, requests, listed](const Pickers::GoodsRequest &r,
                                                        QWidget *) -> std::optional<QString> {
        db::DataSet &ds = dm->dsQrySelectSp;
        if (!r.snScan) {
            ds.Close();
            ds.clearBinds();
            ds.setCommandText(QStringLiteral("SELECT * FROM ZlSpInfo ORDER BY SpCode"));
            ds.Open();
        }
        if (requests)
            requests->push_back(r);
        if (listed)
            listed->clear();
        DBGridEh grid;
        grid.setDataSet(&ds);
        QString first;
        // Walks the list in its own order, so the confirmed row is the first listed match: with B,
        // A chosen and goods sorted by code, A is returned.
        for (int row = 0; row < ds.RecordCount(); ++row) {
            const QString code = ds.Value(row, QStringLiteral("SpCode")).toString();
            if (listed)
                *listed << code;
            if (!chosen.contains(code))
                continue;
            grid.selectionModel()->select(grid.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (first.isEmpty()) {
                first = code;
                ds.setRecNo(row);   // the confirmed row
            }
        }
        if (first.isEmpty())
            return std::nullopt;
        // The grid is local to this call; the callback must not keep its address.
        if (r.onChosen)
            r.onChosen(&grid);
        return first;
    });
}
