/*
 * Gives the shared datasets their queries and columns and clears them when asked. One macro list
 * holds the query texts and is expanded twice: into a name-to-text table for DesignText, and into
 * the constructor, which also sets the row limits. The constructor hands out the connection first,
 * then sets and checks the texts, and finally builds the in-memory sets, which have columns but no
 * query. Further sets are made on demand by namedSet and kept in m_named. ResetDataSets closes the
 * query sets and empties the in-memory ones but keeps the objects, so references to them stay
 * valid.
 */
#include "core/data/TdmDataSets.h"

#include <QHash>

#include <stdexcept>

// The design texts of the shared datasets. Pages refine a design text through CutWhere plus
// their own bound conditions, so these select lists are what pages, reports and templates rely
// on: change them only with them.
//
// T(dataset, design text, most rows read (0: all))
// Detail report sets: header a, lines b, goods c (for the goods category classid).
#define TDM_LINES_FROM(h) " FROM " h " a INNER JOIN " h "_2 b ON a.BillCode = b.BillCode"
// A left join, so a bill line whose goods are not in ZlSpInfo is still listed, with classid null.
// The join of header and lines is an inner one: a bill without lines does not appear.
#define TDM_GOODS_JOIN " LEFT JOIN ZlSpInfo c ON b.SpCode = c.SpCode"
// This column list and the next start and end without a comma; the text in front of them has to
// bring one.
#define TDM_TRADE_LINES                                                                          \
    "b.SpCode, b.SpName, b.SpColor, b.SpKg, b.SpDw, b.SpQty, b.SpPrice, b.JK, b.JKPrice, "     \
    "b.SpMoney, b.SpNote"
#define TDM_STOCK_LINES "b.SpColor, b.SpCode, b.SpName, b.SpKg, b.SpDw, b.SpQty, b.SpPrice, b.SpMoney, b.SpNote"
// fp is an optional column and brings its own comma and space. For CKJH, "a.FPCode, " gives
// a.jhnote, a.FPCode, a.BillCode; for CKTH an empty text gives a.thnote, a.BillCode. The arguments
// must be string literals, because the compiler joins them with the text around them.
#define TDM_TRADE_DETAIL(h, note, fp, man)                                                       \
    "SELECT a.myBillCode, a.UnitMan, a.UnitPhone, a.UnitAddr, a." note ", " fp "a.BillCode, "  \
    "a.dDate, a.UnitCode, a.TheUnit, a." man ", a.ckid, a.MoneyType, a.DBillCode, a.ISSH, "    \
    "a.SHMan, c.classid, " TDM_TRADE_LINES TDM_LINES_FROM(h) TDM_GOODS_JOIN
// way names a header column that differs between the two order tables: FKWay in CKJHD, Getway in
// SXCHD. Unlike the trade text, this one has no MoneyType or DBillCode, and it adds ODate, DHState
// and the line's SpDHQty.
#define TDM_ORDER_DETAIL(h, note, way, man)                                                      \
    "SELECT a.myBillCode, a.UnitMan, a.UnitPhone, a.UnitAddr, a." note ", a.BillCode, a." way  \
    ", a.ckid, a.dDate, a.ODate, a.UnitCode, a.TheUnit, a.DHState, a." man ", a.IsSH, "        \
    "a.SHMan, c.classid, b.SpCode, b.SpColor, b.JK, b.JKPrice, b.SpName, b.SpKg, b.SpDw, "     \
    "b.SpQty, b.SpDHQty, b.SpPrice, b.SpMoney, b.SpNote" TDM_LINES_FROM(h) TDM_GOODS_JOIN
// No goods join, as these lines carry fees. The header columns repeat on each line: a bill with
// three fees gives three rows.
#define TDM_FEE_DETAIL(h, note, remark, man)                                                     \
    "SELECT a.myBillCode, a." note ", a." remark ", a.BillCode, a.dDate, a." man ", a.SHMan, " \
    "a.BankID, a.BankName, a.BankCode, b.FeeName, b.FeeMoney, b.FeeNote" TDM_LINES_FROM(h)
#define TDM_SETTLE_DETAIL(h, note, man)                                                          \
    "SELECT a.mybillcode, a." note ", a.BillCode, a.dDate, a.UnitCode, a.TheUnit, a." man      \
    ", a.IsSH, a.SHMan, a.BankID, a.BankName, a.BankCode, b.BusBillCode, b.BillType, "         \
    "b.ThisGet, b.GetNote" TDM_LINES_FROM(h)
// One row per bill from the header table alone, so GetedMoney can be summed without counting a
// bill twice. note stands last, directly before FROM, and so takes no comma.
#define TDM_SETTLE_HEADER(h, note, man)                                                          \
    "SELECT myBillCode, BillCode, dDate, " man ", SHMan, BankID, BankName, BankCode, "         \
    "UnitCode, TheUnit, GetedMoney, OperMan, " note " FROM " h
// Assembly and disassembly: finished goods on the header, parts on the lines, captions as names.
#define TDM_ASSEMBLY_DETAIL(h, partKg)                                                           \
    "SELECT a.myBillCode AS 自定义单号, a.BillCode AS 单据编号, a.ZZMan AS 经手人, "           \
    "a.dDate AS 业务日期, a.SpCode AS 成品编码, a.SpName AS 成品名称, a.SpKg AS 成品规格, "    \
    "a.SpDw AS 成品单位, a.SpColor AS 成品颜色, a.SpQty AS 成品数量, a.SpPrice AS 成品单价, "  \
    "a.SpMoney AS 成品金额, a.SpNote AS 成品备注, a.IsSH AS 审核状态, a.SHMan AS 审核人, "     \
    "a.OperMan AS 操作员, b.SpCode AS 配件编码, b.SpName AS 配件名称, b.SpKg AS " partKg ", "  \
    "b.SpDw AS 配件单位, b.SpColor AS 配件颜色, b.SpQty AS 配件数量, b.SpPrice AS 配件单价, "  \
    "b.SpMoney AS 配件金额, b.SpNote AS 配件备注" TDM_LINES_FROM(h)

// The one place for a set's text and limit. A limit cuts the rows read: dsQrySp stops at 50 and
// dsQrySXCH1 at 20, so a sum over those rows need not be the sum of the table. The entries of
// dsQryLRCH and dsQryTLRK are replaced later by the joined lists, so a new text for them belongs
// in materialList.
#define TDM_DESIGN_TEXTS(T) \
    T(dsQryZlEmployee, "SELECT * FROM ZlEmployee", 0) \
    T(dsQryZlCustom, "SELECT * FROM ZlCustom", 0) \
    T(dsQrySpClass, "SELECT * FROM ZlSpClass", 0) \
    T(dsQryFeeClass, "SELECT * FROM ZlFeeClass", 0) \
    T(dsQryZlCKInfo, "SELECT * FROM ZlCKInfo", 0) \
    T(dsQryUser, "SELECT * FROM ZlUserInfo", 0) \
    T(dsQryBank, "SELECT * FROM ZlBank", 0) \
    T(dsQrySelectSp, "SELECT * FROM ZlSpInfo", 0) \
    T(dsQrySp, "SELECT * FROM ZlSpInfo", 50) \
    T(dsQryViewBankMoney, "SELECT ZlBank.*, BankMoney + BankInitMoney AS BMoney FROM ZlBank", 0) \
    T(dsQryCKJH1, "SELECT * FROM CKJH", 0) \
    T(dsQryCKTH1, "SELECT * FROM CKTH", 0) \
    T(dsQrySXCH1, "SELECT * FROM SXCH", 20) \
    T(dsQrySXTH1, "SELECT * FROM SXTH", 0) \
    T(dsQrySPRK1, "SELECT * FROM SPRK", 0) \
    T(dsQrySPCK1, "SELECT * FROM SPCK", 0) \
    T(dsQryKCPD1, "SELECT * FROM KCPD", 0) \
    T(dsQrySK1, "SELECT * FROM SXSK", 0) \
    T(dsQryFK1, "SELECT * FROM JHFK", 0) \
    T(dsQrySRDJ1, "SELECT * FROM SRDJ", 0) \
    T(dsQryZCDJ1, "SELECT * FROM ZCDJ", 0) \
    T(dsQryCKDB, "SELECT * FROM CKDB", 0) \
    T(dsQryCKJHD, "SELECT * FROM CKJHD", 0) \
    T(dsQrySXCHD, "SELECT * FROM SXCHD", 0) \
    T(dsQrySpZZ, "SELECT * FROM SPZZ", 0) \
    T(dsQrySPCX, "SELECT * FROM SPCX", 0) \
    T(dsQryBOM, "SELECT * FROM bom", 0) \
    T(dsQryInBank, "SELECT * FROM InBank", 0) \
    T(dsQryOutBank, "SELECT * FROM OutBank", 0) \
    T(dsQryTrunBank, "SELECT * FROM TrunBank", 0) \
    T(dsQryYsMoney, "SELECT * FROM ZlInitMoney WHERE BillType = 1", 0) \
    T(dsQryYfMoney, "SELECT * FROM ZlInitMoney WHERE BillType = 2", 0) \
    T(dsQryrsMoney, "SELECT * FROM YSYFMoney WHERE BillType = 1", 0) \
    T(dsQryRFMoney, "SELECT * FROM YSYFMoney WHERE BillType = 2", 0) \
    T(dsQryLRCH, "SELECT * FROM LRCH", 0) \
    T(dsQryTLRK, "SELECT * FROM TLRK", 0) \
    T(dsQrySXCHDetail, TDM_TRADE_DETAIL("SXCH", "sxnote", "a.FPCode, ", "SXMan"), 0) \
    T(dsQrySXTHDetail, TDM_TRADE_DETAIL("SXTH", "SxNote", "", "SXMan"), 0) \
    T(dsQryCKJHDetail, TDM_TRADE_DETAIL("CKJH", "jhnote", "a.FPCode, ", "JHMan"), 0) \
    T(dsQryCKTHDetail, TDM_TRADE_DETAIL("CKTH", "thnote", "", "THMan"), 0) \
    T(dsQryCKDHDetail, TDM_ORDER_DETAIL("CKJHD", "jhnote", "FKWay", "JHMan"), 0) \
    T(dsQrySXDHDetail, TDM_ORDER_DETAIL("SXCHD", "sxnote", "Getway", "SXMan"), 0) \
    T(dsQrySpRKDetail, "SELECT a.myBillCode, a.rkremark, a.rknote, a.BillCode, a.dDate, a.RKMan, a.ckid, "             "c.classid, a.ISSH, a.SHMan, a.InOutType, a.BillMoney, " TDM_STOCK_LINES                         TDM_LINES_FROM("SPRK") TDM_GOODS_JOIN, 0) \
    T(dsQrySpCKDetail, "SELECT a.myBillCode, a.cknote, a.ckremark, a.BillCode, a.dDate, a.CKMan, a.ckid, "             "c.classid, a.ISSH, a.SHMan, a.InOutType, a.BillMoney, " TDM_STOCK_LINES                         TDM_LINES_FROM("SPCK") TDM_GOODS_JOIN, 0) \
    T(dsQryKCPDDetail, "SELECT a.myBillCode, a.pdnote, a.BillCode, a.dDate, a.ckid, c.classid, a.PDMan, a.ISSH, "        "a.SHMan, b.SpColor, b.SpCode, b.SpName, b.SpKg, b.SpDw, b.SpPDQty, b.SpSysQty, b.SpQty, "        "b.SpNote" TDM_LINES_FROM("KCPD") TDM_GOODS_JOIN, 0) \
    T(dsQrySRDJDetail, TDM_FEE_DETAIL("SRDJ", "srnote", "srremark", "SRMan"), 0) \
    T(dsQryZCDJDetail, TDM_FEE_DETAIL("ZCDJ", "zcnote", "zcremark", "ZCMan"), 0) \
    T(dsQrySXSKDetail, TDM_SETTLE_DETAIL("SXSK", "sknote", "SKMan"), 0) \
    T(dsQryJHFKDetail, TDM_SETTLE_DETAIL("JHFK", "fknote", "FKMan"), 0) \
    T(dsQrySKDJDetail, TDM_SETTLE_HEADER("SXSK", "sknote", "SKMan"), 0) \
    T(dsQryFKDJDetail, TDM_SETTLE_HEADER("JHFK", "fknote", "FKMan"), 0) \
    T(dsQryDBDetail, "SELECT a.myBillCode, a.BillCode, a.dDate, a.DBMan, a.ISSH, a.SHMan, a.InCkName, "              "a.OutCKName, " TDM_STOCK_LINES TDM_LINES_FROM("CKDB"), 0) \
    T(dsQrySPZZDetail, TDM_ASSEMBLY_DETAIL("SPZZ", "规格型号"), 0) \
    T(dsQrySPCXDetail, TDM_ASSEMBLY_DETAIL("SPCX", "配件规格"), 0) \
    T(dsQryLRCHDetail, "SELECT a.myBillCode, a.CKnote, a.BillCode, a.dDate, a.Man, a.LRMan, a.ckid, a.DepotID, "        "c.classid, a.ISSH, a.SHMan, a.OperMan, " TDM_STOCK_LINES TDM_LINES_FROM("LRCH")                 TDM_GOODS_JOIN, 0) \
    T(dsQryTLRKDetail, "SELECT a.myBillCode, a.RKnote, a.BillCode, a.dDate, a.Man, a.TLMan, a.ckid, a.DepotID, "        "c.classid, a.ISSH, a.SHMan, a.OperMan, " TDM_STOCK_LINES TDM_LINES_FROM("TLRK")                 TDM_GOODS_JOIN, 0) \
    T(dsQryShowWarning, "SELECT a.SpCode, a.SpName, a.SpKg, a.SpDW, a.SpColor, a.SpPinPai, a.SpLow, a.SpHi, "           "b.StockID, b.SpCount FROM StockInfo b LEFT JOIN ZlSpInfo a ON a.SpCode = b.SpCode", 0)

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
    // Filled side by side: entry n of types belongs to entry n of names, and the order of the
    // field list becomes the column order.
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
    // Left joins keep a bill whose warehouse or department has no row, with a null name. For LRCH
    // and ckid the first join reads ZlCKInfo.ID = LRCH.ckid.
    return QStringLiteral("SELECT %1.*, ZlCKInfo.CKName AS ckname, ZlEmployeeClass.ClassName AS depotname FROM %1"
                          " LEFT JOIN ZlCKInfo ON ZlCKInfo.ID = %1.%2"
                          " LEFT JOIN ZlEmployeeClass ON ZlEmployeeClass.MainID = %1.DepotID")
        .arg(QLatin1String(table), QLatin1String(warehouse));
}

const QHash<QString, QString> &designTexts()
{
    // Built once, on the first call, and shared from then on. The keys are in lower case, so a
    // lookup has to lower its name first.
    static const QHash<QString, QString> texts = [] {
        // The list goes in first; the two inserts after it replace the plain texts of dsQryLRCH
        // and dsQryTLRK, since QHash::insert overwrites an existing key. That order must stay.
        QHash<QString, QString> h;
// #ds turns the name itself into text: dsQryBank is stored under dsqrybank.
#define TDM_TEXT(ds, sql, max) h.insert(QStringLiteral(#ds).toLower(), QStringLiteral(sql));
        TDM_DESIGN_TEXTS(TDM_TEXT)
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
#define TDM_INIT_SQL(ds, src) ds.setConnection(con);
    TDM_ALL_SQL_DATASETS(TDM_INIT_SQL)
#undef TDM_INIT_SQL
    // A name here that the header does not declare fails to compile.
#define TDM_INIT_TEXT(ds, sql, max)        \
    ds.setDesignText(QStringLiteral(sql)); \
    ds.setMaxRecords(max);
    TDM_DESIGN_TEXTS(TDM_INIT_TEXT)
#undef TDM_INIT_TEXT
    // A declared set of the lists above without its text stops the start at once.
#define TDM_CHECK_TEXT(ds, src)                                                              \
    if (ds.designText().isEmpty())                                                           \
        throw std::logic_error("the shared dataset " #ds " has no design text");
    TDM_MASTER_DATASETS(TDM_CHECK_TEXT)
    TDM_BILL_DATASETS(TDM_CHECK_TEXT)
    TDM_DETAIL_DATASETS(TDM_CHECK_TEXT)
#undef TDM_CHECK_TEXT
    dsQryLRCH.setDesignText(designTexts().value(QStringLiteral("dsqrylrch")));
    // Overrides the plain text from the list, so the set itself and DesignText give the same
    // joined query.
    dsQryTLRK.setDesignText(designTexts().value(QStringLiteral("dsqrytlrk")));
    // Money fields of the profit sets are fixed point: they hold db::Money values as doubles
    // rounded to four places by whoever fills them.
    create(cdsCustomPrice, {{"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpPrice", F}, {"SpOutPrice", F},
                            {"SpCusPrice", F}, {"SavedPrice", F}});
    create(cdsBarCode, {{"SpCode", S}, {"SpName", S}, {"Spkg", S}, {"SpDw", S}, {"SpPinPai", S},
                        {"IMCode", S}, {"SpSn", S}, {"SpColor", S}, {"SpOutPrice", F}, {"SpNote", S},
                        {"SpPrintQty", F}});
    // The same eleven columns as cdsBarCode, but in another order and partly in other letter case
    // (SpKg for Spkg, SpSN for SpSn), so a row cannot be copied across by position.
    create(cdsPrintBarCode, {{"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpDw", S}, {"IMCode", S},
                             {"SpSN", S}, {"SpColor", S}, {"SpOutPrice", F}, {"SpPrintQty", F},
                             {"SpNote", S}, {"SpPinPai", S}});
    // CheckedSp is the only Boolean column among these in-memory sets.
    create(dsQrySelectDBill2, {{"CheckedSp", B}, {"SpCode", S}, {"SpName", S}, {"SpKg", S}, {"SpDW", S},
                               {"SpPrice", F}, {"SpQty", F}, {"JK", F}, {"JKPrice", F}, {"SpMoney", F},
                               {"SpColor", S}, {"SpDHQty", F}, {"SpNote", S}});
    // The three profit sets spell matching columns differently: SpLr, SPLR and SpLR, AvgPrice and
    // AVGPrice. Code shared between them has to allow for that.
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
    // A name without a text, such as that of an in-memory set, gives an empty string and no error.
    return designTexts().value(dataSetName.toLower());
}

// The design text counts on the first call for a name; later calls get the same set back, whatever
// text they pass. Names are compared without regard to case. The sets are held by pointer, so a
// reference stays valid as more are added.
db::DataSet &TdmDataSets::namedSet(const QString &name, const QString &designText)
{
    // Indexing adds an empty pointer for a new name, which is then filled through this reference.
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
    // Closed, not erased: a page may still hold the reference namedSet gave it, and erasing the
    // set would leave that dangling.
    for (auto &[name, ds] : m_named)
        ds->Close();
// Query sets are closed and can be read again from their text. The in-memory ones are emptied
// instead, as their columns come from the constructor and no query could bring them back.
#define TDM_CLOSE(ds, src) ds.Close();
    TDM_ALL_SQL_DATASETS(TDM_CLOSE)
#undef TDM_CLOSE
#define TDM_EMPTY(ds, src) ds.EmptyDataSet();
    TDM_CLIENT_DATASETS(TDM_EMPTY)
#undef TDM_EMPTY
}
