/*
 * Fills and reads the filter controls of the stock pages and reopens a page's dataset. Warehouse
 * combos carry the id inside their text, so fillWarehouseCombo() and warehouseIdOf() must agree on
 * the form "ID)CKName". Goods combos open a picker, whose chosen row is read from the shared
 * dsQrySelectSp. Filling and picking need dm to exist.
 */
#include "warehouse/StockFilterCombo.h"

#include "core/data/Tdm.h"
#include "core/forms/Pickers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QSignalBlocker>

void StockFilterCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
    if (listDrops)
        QComboBox::showPopup();
}

void fillWarehouseCombo(QComboBox *combo)
{
    // The refill keeps the choice, by id: a warehouse renamed meanwhile shows its new name.
    // The emptied box in between is no choice of the user's.
    const std::optional<int> keep = warehouseIdOf(combo);
    const QSignalBlocker quiet(combo);
    combo->clear();
    db::Query q(dm->ADOCon, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo"));
    q.exec();
    int at = -1;
    while (q.next()) {
        const int id = q.toInt(QStringLiteral("ID"));
        if (keep && id == *keep && at < 0)
            at = combo->count();
        combo->addItem(QStringLiteral("%1)%2").arg(id).arg(q.str(QStringLiteral("CKName"))));
    }
    // Adding to an emptied combo can make the first entry current by itself, so -1 is set when
    // nothing was chosen or the warehouse is gone. Signals are still blocked, so listeners are not
    // told.
    combo->setCurrentIndex(at);
}

// Cuts at the first bracket, so one inside the name does no harm: "12)North" gives 12. "12"
// without a bracket, ")North" and "x)North" give none.
std::optional<int> warehouseIdOf(const QComboBox *combo)
{
    const QString t = combo->currentText().trimmed();
    const qsizetype cut = t.indexOf(QLatin1Char(')'));
    if (cut <= 0)
        return std::nullopt;
    bool ok = false;
    const int id = t.left(cut).trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

std::optional<PickedGoods> pickGoods(QWidget *parent)
{
    std::optional<PickedGoods> out;
    Pickers::GoodsRequest req;
    req.onChosen = [&](DBGridEh *) {
        db::DataSet &ds = dm->dsQrySelectSp;
        out = PickedGoods{ds.AsString(QStringLiteral("SpCode")).trimmed(), ds.AsString(QStringLiteral("SpName")),
                          ds.AsString(QStringLiteral("SpKg")), ds.AsString(QStringLiteral("SpColor"))};
    };
    const std::optional<QString> code = Pickers::selectGoods(req, parent);
    try {
        dm->dsQrySelectSp.Close();
    } catch (...) {
    }
    // No code means cancelled, even if a row was read. A code without a row read still counts,
    // with the other three texts empty.
    if (!code)
        return std::nullopt;
    if (!out)
        out = PickedGoods{*code, {}, {}, {}};
    return out;
}

QString FilterRow::value() const
{
    // An empty result means either unticked or ticked with no text; callers cannot tell them
    // apart.
    return box->isChecked() ? combo->currentText().trimmed() : QString();
}

FilterRow addFilterRow(QWidget *parent, QLayout *layout, const char *boxName, const QString &caption,
                       const char *comboName)
{
    FilterRow r;
    auto *line = new QHBoxLayout;
    r.box = new QCheckBox(caption, parent);
    r.box->setObjectName(QString::fromLatin1(boxName));
    r.combo = new StockFilterCombo(parent);
    r.combo->setObjectName(QString::fromLatin1(comboName));
    r.combo->setEnabled(false);
    r.combo->setMinimumWidth(140);
    QObject::connect(r.box, &QCheckBox::toggled, r.combo, &QWidget::setEnabled);
    line->addWidget(r.box);
    line->addWidget(r.combo, 1);
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addLayout(line);
    return r;
}

void makeGoodsFilters(QWidget *page, StockFilterCombo *code, StockFilterCombo *name, StockFilterCombo *kg,
                      StockFilterCombo *color)
{
    const std::pair<StockFilterCombo *, QString PickedGoods::*> fields[] = {
        {code, &PickedGoods::code}, {name, &PickedGoods::name}, {kg, &PickedGoods::kg}, {color, &PickedGoods::color}};
    for (const auto &[combo, field] : fields) {
        if (!combo)
            continue;
        combo->setEditable(true);
        combo->listDrops = false;
        const bool emptiesOnCancel = combo == code;
        // The bindings are copied in because the lambda outlives the loop. The combo holds the
        // lambda itself, so its own pointer stays good; page must live as long.
        combo->onDropDown = [page, combo = combo, field = field, emptiesOnCancel] {
            const std::optional<PickedGoods> g = pickGoods(page);
            if (g)
                combo->setEditText((*g).*field);
            else if (emptiesOnCancel)
                combo->setEditText(QString());
        };
    }
}

std::optional<QString> reopenOn(db::DataSet &ds, const QString &sql, const db::Binds &binds)
{
    // Old binds are cleared so that none is left over from the previous statement. Only DbError
    // becomes a message; any other exception goes to the caller.
    ds.Close();
    ds.clearBinds();
    ds.setCommandText(sql);
    for (const auto &[name, value] : binds)
        ds.bind(name, value);
    try {
        ds.Open();
    } catch (const db::DbError &e) {
        ds.Close();
        return e.message();
    }
    return std::nullopt;
}
