#pragma once
#include "platform/db/DataSet.h"

#include <QString>
#include <map>
#include <memory>

// The data source a page grid binds to: it names the dataset it shows.
struct TDataSource {
    db::DataSet *DataSet = nullptr;
};

// The shared datasets of the data module, each with its data source and its design text.
// Pages refine a design text through CutWhere plus their own bound conditions, so these
// select lists are what pages, reports and templates rely on: change them only with them.
//
// X(dataset, data source, design text, most rows read (0: all))
#define TDM_MASTER_DATASETS(X)                                                                   \
    X(dsQryZlEmployee, dsZlEmployee, "SELECT * FROM ZlEmployee", 0)                             \
    X(dsQryZlCustom, dsZlCustom, "SELECT * FROM ZlCustom", 0)                                   \
    X(dsQrySpClass, dsSpClass, "SELECT * FROM ZlSpClass", 0)                                    \
    X(dsQryFeeClass, dsFeeClass, "SELECT * FROM ZlFeeClass", 0)                                 \
    X(dsQryZlCKInfo, dsZlCKInfo, "SELECT * FROM ZlCKInfo", 0)                                   \
    X(dsQryUser, dsUser, "SELECT * FROM ZlUserInfo", 0)                                         \
    X(dsQryBank, dsBank, "SELECT * FROM ZlBank", 0)                                             \
    X(dsQrySelectSp, dsSelectSp, "SELECT * FROM ZlSpInfo", 0)                                   \
    X(dsQrySp, dsSp, "SELECT * FROM ZlSpInfo", 50)                                              \
    X(dsQryViewBankMoney, dsViewBankMoney,                                                      \
      "SELECT ZlBank.*, BankMoney + BankInitMoney AS BMoney FROM ZlBank", 0)

#define TDM_BILL_DATASETS(X)                                                                     \
    X(dsQryCKJH1, dsCKJH1, "SELECT * FROM CKJH", 0)                                             \
    X(dsQryCKTH1, dsCKTH1, "SELECT * FROM CKTH", 0)                                             \
    X(dsQrySXCH1, dsSXCH1, "SELECT * FROM SXCH", 20)                                            \
    X(dsQrySXTH1, dsSXTH1, "SELECT * FROM SXTH", 0)                                             \
    X(dsQrySPRK1, dsSPRK1, "SELECT * FROM SPRK", 0)                                             \
    X(dsQrySPCK1, dsSPCK1, "SELECT * FROM SPCK", 0)                                             \
    X(dsQryKCPD1, dsKCPD1, "SELECT * FROM KCPD", 0)                                             \
    X(dsQrySK1, dsSK1, "SELECT * FROM SXSK", 0)                                                 \
    X(dsQryFK1, dsFK1, "SELECT * FROM JHFK", 0)                                                 \
    X(dsQrySRDJ1, dsSRDJ1, "SELECT * FROM SRDJ", 0)                                             \
    X(dsQryZCDJ1, dsZCDJ1, "SELECT * FROM ZCDJ", 0)                                             \
    X(dsQryCKDB, dsCKDB, "SELECT * FROM CKDB", 0)                                               \
    X(dsQryCKJHD, dsCKJHD, "SELECT * FROM CKJHD", 0)                                            \
    X(dsQrySXCHD, dsSXCHD, "SELECT * FROM SXCHD", 0)                                            \
    X(dsQrySpZZ, dsSPZZ, "SELECT * FROM SPZZ", 0)                                               \
    X(dsQrySPCX, dsSPCX, "SELECT * FROM SPCX", 0)                                               \
    X(dsQryBOM, dsBOM, "SELECT * FROM bom", 0)                                                  \
    X(dsQryInBank, dsInBank, "SELECT * FROM InBank", 0)                                         \
    X(dsQryOutBank, dsOutBank, "SELECT * FROM OutBank", 0)                                      \
    X(dsQryTrunBank, dsTrunBank, "SELECT * FROM TrunBank", 0)                                   \
    X(dsQryYsMoney, dsYsMoney, "SELECT * FROM ZlInitMoney WHERE BillType = 1", 0)               \
    X(dsQryYfMoney, dsYfMoney, "SELECT * FROM ZlInitMoney WHERE BillType = 2", 0)               \
    X(dsQryrsMoney, dsrsMoney, "SELECT * FROM YSYFMoney WHERE BillType = 1", 0)                 \
    X(dsQryRFMoney, dsRFMoney, "SELECT * FROM YSYFMoney WHERE BillType = 2", 0)                 \
    X(dsQryLRCH, dsLRCH, "SELECT * FROM LRCH", 0)                                               \
    X(dsQryTLRK, dsTLRK, "SELECT * FROM TLRK", 0)

// Detail report sets: header a, lines b, goods c (for the goods category classid).
#define TDM_LINES_FROM(h) " FROM " h " a INNER JOIN " h "_2 b ON a.BillCode = b.BillCode"
#define TDM_GOODS_JOIN " LEFT JOIN ZlSpInfo c ON b.SpCode = c.SpCode"
#define TDM_TRADE_LINES                                                                          \
    "b.SpCode, b.SpName, b.SpColor, b.SpKg, b.SpDw, b.SpQty, b.SpPrice, b.JK, b.JKPrice, "     \
    "b.SpMoney, b.SpNote"
#define TDM_STOCK_LINES "b.SpColor, b.SpCode, b.SpName, b.SpKg, b.SpDw, b.SpQty, b.SpPrice, b.SpMoney, b.SpNote"
#define TDM_TRADE_DETAIL(h, note, fp, man)                                                       \
    "SELECT a.myBillCode, a.UnitMan, a.UnitPhone, a.UnitAddr, a." note ", " fp "a.BillCode, "  \
    "a.dDate, a.UnitCode, a.TheUnit, a." man ", a.ckid, a.MoneyType, a.DBillCode, a.ISSH, "    \
    "a.SHMan, c.classid, " TDM_TRADE_LINES TDM_LINES_FROM(h) TDM_GOODS_JOIN
#define TDM_ORDER_DETAIL(h, note, way, man)                                                      \
    "SELECT a.myBillCode, a.UnitMan, a.UnitPhone, a.UnitAddr, a." note ", a.BillCode, a." way  \
    ", a.ckid, a.dDate, a.ODate, a.UnitCode, a.TheUnit, a.DHState, a." man ", a.IsSH, "        \
    "a.SHMan, c.classid, b.SpCode, b.SpColor, b.JK, b.JKPrice, b.SpName, b.SpKg, b.SpDw, "     \
    "b.SpQty, b.SpDHQty, b.SpPrice, b.SpMoney, b.SpNote" TDM_LINES_FROM(h) TDM_GOODS_JOIN
#define TDM_FEE_DETAIL(h, note, remark, man)                                                     \
    "SELECT a.myBillCode, a." note ", a." remark ", a.BillCode, a.dDate, a." man ", a.SHMan, " \
    "a.BankID, a.BankName, a.BankCode, b.FeeName, b.FeeMoney, b.FeeNote" TDM_LINES_FROM(h)
#define TDM_SETTLE_DETAIL(h, note, man)                                                          \
    "SELECT a.mybillcode, a." note ", a.BillCode, a.dDate, a.UnitCode, a.TheUnit, a." man      \
    ", a.IsSH, a.SHMan, a.BankID, a.BankName, a.BankCode, b.BusBillCode, b.BillType, "         \
    "b.ThisGet, b.GetNote" TDM_LINES_FROM(h)
#define TDM_SETTLE_HEADER(h, note, man)                                                          \
    "SELECT myBillCode, BillCode, dDate, " man ", SHMan, BankID, BankName, BankCode, "         \
    "UnitCode, TheUnit, GetedMoney, OperMan, " note " FROM " h

#define TDM_DETAIL_DATASETS(X)                                                                   \
    X(dsQrySXCHDetail, dsSXCHDetail, TDM_TRADE_DETAIL("SXCH", "sxnote", "a.FPCode, ", "SXMan"), 0) \
    X(dsQrySXTHDetail, dsSXTHDetail, TDM_TRADE_DETAIL("SXTH", "SxNote", "", "SXMan"), 0)                 \
    X(dsQryCKJHDetail, dsCHJHDetail, TDM_TRADE_DETAIL("CKJH", "jhnote", "a.FPCode, ", "JHMan"), 0) \
    X(dsQryCKTHDetail, dsCKTHDetail, TDM_TRADE_DETAIL("CKTH", "thnote", "", "THMan"), 0)        \
    X(dsQryCKDHDetail, dsCKDHDetail, TDM_ORDER_DETAIL("CKJHD", "jhnote", "FKWay", "JHMan"), 0)  \
    X(dsQrySXDHDetail, dsSXDHDetail, TDM_ORDER_DETAIL("SXCHD", "sxnote", "Getway", "SXMan"), 0) \
    X(dsQrySpRKDetail, dsSpRkDetail,                                                            \
      "SELECT a.myBillCode, a.rkremark, a.rknote, a.BillCode, a.dDate, a.RKMan, a.ckid, "      \
      "c.classid, a.ISSH, a.SHMan, a.InOutType, a.BillMoney, " TDM_STOCK_LINES                  \
      TDM_LINES_FROM("SPRK") TDM_GOODS_JOIN, 0)                                                  \
    X(dsQrySpCKDetail, dsSpCKDetail,                                                            \
      "SELECT a.myBillCode, a.cknote, a.ckremark, a.BillCode, a.dDate, a.CKMan, a.ckid, "      \
      "c.classid, a.ISSH, a.SHMan, a.InOutType, a.BillMoney, " TDM_STOCK_LINES                  \
      TDM_LINES_FROM("SPCK") TDM_GOODS_JOIN, 0)                                                  \
    X(dsQryKCPDDetail, dsKCPDDetail,                                                            \
      "SELECT a.myBillCode, a.pdnote, a.BillCode, a.dDate, a.ckid, c.classid, a.PDMan, a.ISSH, " \
      "a.SHMan, b.SpColor, b.SpCode, b.SpName, b.SpKg, b.SpDw, b.SpPDQty, b.SpSysQty, b.SpQty, " \
      "b.SpNote" TDM_LINES_FROM("KCPD") TDM_GOODS_JOIN, 0)                                       \
    X(dsQrySRDJDetail, dsSRDJDetail, TDM_FEE_DETAIL("SRDJ", "srnote", "srremark", "SRMan"), 0)  \
    X(dsQryZCDJDetail, dsZCDJDetail, TDM_FEE_DETAIL("ZCDJ", "zcnote", "zcremark", "ZCMan"), 0)  \
    X(dsQrySXSKDetail, dsSXSKDetail, TDM_SETTLE_DETAIL("SXSK", "sknote", "SKMan"), 0)           \
    X(dsQryJHFKDetail, dsJHFKDetail, TDM_SETTLE_DETAIL("JHFK", "fknote", "FKMan"), 0)           \
    X(dsQrySKDJDetail, dsSKDJDetail, TDM_SETTLE_HEADER("SXSK", "sknote", "SKMan"), 0)           \
    X(dsQryFKDJDetail, dsFKDJDetail, TDM_SETTLE_HEADER("JHFK", "fknote", "FKMan"), 0)           \
    X(dsQryDBDetail, dsDBDetail,                                                                \
      "SELECT a.myBillCode, a.BillCode, a.dDate, a.DBMan, a.ISSH, a.SHMan, a.InCkName, "       \
      "a.OutCKName, " TDM_STOCK_LINES TDM_LINES_FROM("CKDB"), 0)                                \
    X(dsQrySPZZDetail, dsSPZZDetail, TDM_ASSEMBLY_DETAIL("SPZZ", "规格型号"), 0)               \
    X(dsQrySPCXDetail, dsSPCXDetail, TDM_ASSEMBLY_DETAIL("SPCX", "配件规格"), 0)               \
    X(dsQryLRCHDetail, dsLRCHDetail,                                                            \
      "SELECT a.myBillCode, a.CKnote, a.BillCode, a.dDate, a.Man, a.LRMan, a.ckid, a.DepotID, " \
      "c.classid, a.ISSH, a.SHMan, a.OperMan, " TDM_STOCK_LINES TDM_LINES_FROM("LRCH")          \
      TDM_GOODS_JOIN, 0)                                                                         \
    X(dsQryTLRKDetail, dsTLRKDetail,                                                            \
      "SELECT a.myBillCode, a.RKnote, a.BillCode, a.dDate, a.Man, a.TLMan, a.ckid, a.DepotID, " \
      "c.classid, a.ISSH, a.SHMan, a.OperMan, " TDM_STOCK_LINES TDM_LINES_FROM("TLRK")          \
      TDM_GOODS_JOIN, 0)                                                                         \
    X(dsQryShowWarning, dsShowWarning,                                                          \
      "SELECT a.SpCode, a.SpName, a.SpKg, a.SpDW, a.SpColor, a.SpPinPai, a.SpLow, a.SpHi, "    \
      "b.StockID, b.SpCount FROM StockInfo b LEFT JOIN ZlSpInfo a ON a.SpCode = b.SpCode", 0)

// Assembly and disassembly: finished goods on the header, parts on the lines, captions as names.
#define TDM_ASSEMBLY_DETAIL(h, partKg)                                                           \
    "SELECT a.myBillCode AS 自定义单号, a.BillCode AS 单据编号, a.ZZMan AS 经手人, "           \
    "a.dDate AS 业务日期, a.SpCode AS 成品编码, a.SpName AS 成品名称, a.SpKg AS 成品规格, "    \
    "a.SpDw AS 成品单位, a.SpColor AS 成品颜色, a.SpQty AS 成品数量, a.SpPrice AS 成品单价, "  \
    "a.SpMoney AS 成品金额, a.SpNote AS 成品备注, a.IsSH AS 审核状态, a.SHMan AS 审核人, "     \
    "a.OperMan AS 操作员, b.SpCode AS 配件编码, b.SpName AS 配件名称, b.SpKg AS " partKg ", "  \
    "b.SpDw AS 配件单位, b.SpColor AS 配件颜色, b.SpQty AS 配件数量, b.SpPrice AS 配件单价, "  \
    "b.SpMoney AS 配件金额, b.SpNote AS 配件备注" TDM_LINES_FROM(h)

// Statistics and picker sets: their pages set the text.
#define TDM_PAGE_DATASETS(X)                                                                     \
    X(dsQryCountNotGet, dsCountNotGet, "", 0)                                                   \
    X(dsQryCountNotPay, dsCountNotPay, "", 0)                                                   \
    X(dsQryDaySale, dsDaySale, "", 0)                                                           \
    X(dsQryMonthSale, dsMonthSale, "", 0)                                                       \
    X(dsQryYearSale, dsYearSale, "", 0)                                                         \
    X(dsQryCustomSale, dsCustomSale, "", 0)                                                     \
    X(dsQryInOutDetail, dsInOutDetail, "", 0)                                                   \
    X(dsQryInOutSum, dsInOutSum, "", 0)                                                         \
    X(dsQryViewStock, dsViewStock, "", 0)                                                       \
    X(dsQryBankDetail, dsBankDetail, "", 0)                                                     \
    X(dsQryYsSum, dsYsSum, "", 0)                                                               \
    X(dsQryYfSum, dsYfSum, "", 0)                                                               \
    X(dsQryCKDHCount, dsCKDHCount, "", 0)                                                       \
    X(dsQryCKJHCount, dsCKJHCount, "", 0)                                                       \
    X(dsQryCKTHCount, dsCKTHCount, "", 0)                                                       \
    X(dsQrySXDHCount, dsSXDHCount, "", 0)                                                       \
    X(dsQrySXCHCount, dsSXCHCount, "", 0)                                                       \
    X(dsQrySXTHCount, dsSXTHCount, "", 0)                                                       \
    X(dsQrySPRKCount, dsSPRKCount, "", 0)                                                       \
    X(dsQrySPCKCount, dsSPCKCount, "", 0)                                                       \
    X(dsQrySXSKCount, dsSXSKCount, "", 0)                                                       \
    X(dsQryJHFKCount, dsJHFKCount, "", 0)                                                       \
    X(dsQryLRCHCount, dsLRCHCount, "", 0)                                                       \
    X(dsQryTLRKCount, dsTLRKCount, "", 0)                                                       \
    X(dsQryBOM2, dsBOM2, "", 0)                                                                 \
    X(dsQrySelectDBill, dsSelectDBill, "", 0)                                                   \
    X(dsQrySelectBill, dsSelectBill, "", 0)                                                     \
    X(dsQryQueryPrice, dsQueryPrice, "", 0)                                                     \
    X(dsQryBase, dsBase, "", 0)                                                                 \
    X(dsQryShare, dsShare, "", 0)                                                               \
    X(ADO_Pop, dsADO_Pop, "", 0)                                                                \
    X(ADOQUer, dsADOQUer, "", 0)

// In-memory client sets: X(dataset, data source).
#define TDM_CLIENT_DATASETS(X)                                                                   \
    X(cdsCustomPrice, dsCustomPrice)                                                            \
    X(cdsBarCode, dsBarCode)                                                                    \
    X(cdsPrintBarCode, dsPriceBarCode)                                                          \
    X(dsQrySelectDBill2, dsSelectDBill2)                                                        \
    X(dsQryLR, dsSpLR)                                                                          \
    X(dsQryCusLR, dsCusLR)                                                                      \
    X(dsQryEmpLR, dsEmpLR)

#define TDM_ALL_SQL_DATASETS(X) \
    TDM_MASTER_DATASETS(X) TDM_BILL_DATASETS(X) TDM_DETAIL_DATASETS(X) TDM_PAGE_DATASETS(X)

// Held by the data module (Tdm derives from it), so pages write dm->dsQrySp and dm->dsSp.
struct TdmDataSets {
    explicit TdmDataSets(db::Connection *con);
    TdmDataSets(const TdmDataSets &) = delete;
    TdmDataSets &operator=(const TdmDataSets &) = delete;

#define TDM_DECLARE_SQL(ds, src, sql, max) \
    db::DataSet ds;                        \
    TDataSource src{&ds};
    TDM_ALL_SQL_DATASETS(TDM_DECLARE_SQL)
#undef TDM_DECLARE_SQL
#define TDM_DECLARE_CLIENT(ds, src) \
    db::DataSet ds;                 \
    TDataSource src{&ds};
    TDM_CLIENT_DATASETS(TDM_DECLARE_CLIENT)
#undef TDM_DECLARE_CLIENT

    // The design text of a shared dataset by its name (empty for an unknown name).
    static QString DesignText(const QString &dataSetName);
    // Closes every database set and empties the in-memory ones (their fields stay).
    void ResetDataSets();

    // The list set of a bill type the lists above do not hold, made on first use with its
    // design text and kept as long as the data module.
    db::DataSet &namedSet(const QString &name, const QString &designText);

private:
    db::Connection *m_con = nullptr;
    std::map<QString, std::unique_ptr<db::DataSet>> m_named;
};
