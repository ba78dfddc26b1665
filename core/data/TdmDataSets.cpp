#include "core/data/TdmDataSets.h"

#include <QHash>

namespace {

struct ClientField {
    const char *name;
    QMetaType::Type type;
};

constexpr auto S = QMetaType::QString;
constexpr auto F = QMetaType::Double;
constexpr auto I = QMetaType::Int;
constexpr auto B = QMetaType::Bool;

void create(db::DataSet &ds, std::initializer_list<ClientField> fields)
{
    QStringList names;
    std::vector<QMetaType> types;
    for (const auto &f : fields) {
        names << QString::fromLatin1(f.name);
        types.emplace_back(f.type);
    }
    ds.CreateDataSet(names, types);
}

// Material bill lists show the names of their warehouse and department: joined, so that a
// page's condition after CutWhere still applies to the bill.
QString materialList(const char *table, const char *warehouse)
{
    return QStringLiteral("SELECT %1.*, ZlCKInfo.CKName AS ckname, ZlEmployeeClass.ClassName AS depotname FROM %1"
                          " LEFT JOIN ZlCKInfo ON ZlCKInfo.ID = %1.%2"
                          " LEFT JOIN ZlEmployeeClass ON ZlEmployeeClass.MainID = %1.DepotID")
        .arg(QLatin1String(table), QLatin1String(warehouse));
}

const QHash<QString, QString> &designTexts()
{
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> h;
#define TDM_TEXT(ds, src, sql, max) h.insert(QStringLiteral(#ds).toLower(), QStringLiteral(sql));
        TDM_ALL_SQL_DATASETS(TDM_TEXT)
#undef TDM_TEXT
        h.insert(QStringLiteral("dsqrylrch"), materialList("LRCH", "ckid"));
        h.insert(QStringLiteral("dsqrytlrk"), materialList("TLRK", "CKid"));
        return h;
    }();
    return texts;
}

} // namespace

TdmDataSets::TdmDataSets(db::Connection *con) : m_con(con)
{
#define TDM_INIT_SQL(ds, src, sql, max) \
    ds.setConnection(con);              \
    ds.setDesignText(QStringLiteral(sql)); \
    ds.setMaxRecords(max);
    TDM_ALL_SQL_DATASETS(TDM_INIT_SQL)
#undef TDM_INIT_SQL
    dsQryLRCH.setDesignText(designTexts().value(QStringLiteral("dsqrylrch")));
    dsQryTLRK.setDesignText(designTexts().value(QStringLiteral("dsqrytlrk")));
    // Money fields of the profit sets are fixed point: they hold db::Money values as doubles
    // rounded to four places by whoever fills them.
    create(cdsCustomPrice, {{"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpPrice", F}, {"SpOutPrice", F},
                            {"SpCusPrice", F}});
    create(cdsBarCode, {{"SpCode", S}, {"SpName", S}, {"Spkg", S}, {"SpDw", S}, {"SpPinPai", S},
                        {"IMCode", S}, {"SpSn", S}, {"SpColor", S}, {"SpOutPrice", F}, {"SpNote", S},
                        {"SpPrintQty", F}});
    create(cdsPrintBarCode, {{"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpDw", S}, {"IMCode", S},
                             {"SpSN", S}, {"SpColor", S}, {"SpOutPrice", F}, {"SpPrintQty", F},
                             {"SpNote", S}, {"SpPinPai", S}});
    create(dsQrySelectDBill2, {{"CheckedSp", B}, {"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpDW", S},
                               {"SpPrice", F}, {"SpQty", F}, {"JK", F}, {"JKPrice", F}, {"SpMoney", F},
                               {"SpColor", S}, {"SpDHQty", F}, {"SpNote", S}});
    create(dsQryLR, {{"CKID", I}, {"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"Spdw", S}, {"SXSumQty", F},
                     {"SXSumMoney", F}, {"AvgPrice", F}, {"SpLr", F}});
    create(dsQryCusLR, {{"SpCode", S}, {"SpName", S}, {"SpKG", S}, {"SpDW", S}, {"CusCode", S},
                        {"CusName", S}, {"CKID", I}, {"SPLR", F}, {"SXSumQty", F}, {"AVGPrice", F},
                        {"SXSumMoney", F}});
    create(dsQryEmpLR, {{"EmpName", S}, {"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpDW", S}, {"CKID", I},
                        {"SXSumQty", F}, {"SXSumMoney", F}, {"AVGPrice", F}, {"SpLR", F}});
    // Only the customer prices and the order lines start open; the others open when filled.
    for (db::DataSet *ds : {&cdsBarCode, &cdsPrintBarCode, &dsQryLR, &dsQryCusLR, &dsQryEmpLR})
        ds->Close();
}

QString TdmDataSets::DesignText(const QString &dataSetName)
{
    return designTexts().value(dataSetName.toLower());
}

db::DataSet &TdmDataSets::namedSet(const QString &name, const QString &designText)
{
    std::unique_ptr<db::DataSet> &ds = m_named[name.toLower()];
    if (!ds) {
        ds = std::make_unique<db::DataSet>();
        ds->setConnection(m_con);
        ds->setDesignText(designText);
    }
    return *ds;
}

void TdmDataSets::ResetDataSets()
{
    for (auto &[name, ds] : m_named)
        ds->Close();
#define TDM_CLOSE(ds, src, sql, max) ds.Close();
    TDM_ALL_SQL_DATASETS(TDM_CLOSE)
#undef TDM_CLOSE
#define TDM_EMPTY(ds, src) ds.EmptyDataSet();
    TDM_CLIENT_DATASETS(TDM_EMPTY)
#undef TDM_EMPTY
}
