/*
 * Declares the datasets that the pages share, paired with the data sources through which grids
 * show them. The lists hold the names once; the struct expands them into members, and a data
 * source starts out pointing at the dataset declared beside it. Pages reach a pair through the
 * data module, so the rows, open state and command text of a dataset are common to whoever uses
 * it. Sets outside the lists come from namedSet, which keeps them in a map owned by the struct.
 * References to the sets are good only as long as the struct lives.
 */
#pragma once
#include "platform/db/DataSet.h"

#include <QString>
#include <map>
#include <memory>

// The data source a page grid binds to: it names the dataset it shows.
struct TDataSource {
    // A plain pointer that does not own the dataset. It is null in a source declared on its own;
    // the shared sources get their address from the declaring macros below. The member has the
    // same name as its type, so the type must keep its db:: prefix here.
    db::DataSet *DataSet = nullptr;
};

// The shared datasets of the data module, each with its data source: X(dataset, data source).
// Their design texts stand in TdmDataSets.cpp, so that a changed text rebuilds one file.
#define TDM_MASTER_DATASETS(X)                                                                  \
    X(dsQryZlEmployee, dsZlEmployee)                                                            \
    X(dsQryZlCustom, dsZlCustom)                                                                \
    X(dsQrySpClass, dsSpClass)                                                                  \
    X(dsQryFeeClass, dsFeeClass)                                                                \
    X(dsQryZlCKInfo, dsZlCKInfo)                                                                \
    X(dsQryUser, dsUser)                                                                        \
    X(dsQryBank, dsBank)                                                                        \
    X(dsQrySelectSp, dsSelectSp)                                                                \
    X(dsQrySp, dsSp)                                                                            \
    X(dsQryViewBankMoney, dsViewBankMoney)

// A line here becomes two public members of TdmDataSets, so both names must be unique over the
// five lists. A line that others follow must end in its backslash, with not even a space after it.
// A // comment between entries would swallow the entries below it, because the lines are joined
// before comments are removed; notes belong above the macro.
#define TDM_BILL_DATASETS(X)                                                                    \
    X(dsQryCKJH1, dsCKJH1)                                                                      \
    X(dsQryCKTH1, dsCKTH1)                                                                      \
    X(dsQrySXCH1, dsSXCH1)                                                                      \
    X(dsQrySXTH1, dsSXTH1)                                                                      \
    X(dsQrySPRK1, dsSPRK1)                                                                      \
    X(dsQrySPCK1, dsSPCK1)                                                                      \
    X(dsQryKCPD1, dsKCPD1)                                                                      \
    X(dsQrySK1, dsSK1)                                                                          \
    X(dsQryFK1, dsFK1)                                                                          \
    X(dsQrySRDJ1, dsSRDJ1)                                                                      \
    X(dsQryZCDJ1, dsZCDJ1)                                                                      \
    X(dsQryCKDB, dsCKDB)                                                                        \
    X(dsQryCKJHD, dsCKJHD)                                                                      \
    X(dsQrySXCHD, dsSXCHD)                                                                      \
    X(dsQrySpZZ, dsSPZZ)                                                                        \
    X(dsQrySPCX, dsSPCX)                                                                        \
    X(dsQryBOM, dsBOM)                                                                          \
    X(dsQryInBank, dsInBank)                                                                    \
    X(dsQryOutBank, dsOutBank)                                                                  \
    X(dsQryTrunBank, dsTrunBank)                                                                \
    X(dsQryYsMoney, dsYsMoney)                                                                  \
    X(dsQryYfMoney, dsYfMoney)                                                                  \
    X(dsQryrsMoney, dsrsMoney)                                                                  \
    X(dsQryRFMoney, dsRFMoney)                                                                  \
    X(dsQryLRCH, dsLRCH)                                                                        \
    X(dsQryTLRK, dsTLRK)

// Take the source name from the list instead of deriving it from the dataset: dsQryCKJHDetail
// pairs with dsCHJHDetail, and dsQrySpRKDetail with dsSpRkDetail. The design text of
// dsQryShowWarning is also an input of Tdm::IfShowStockWarning, which passes it through CutWhere
// and adds its own conditions. That text must therefore keep the alias a for the columns SpLow and
// SpHi, and b for SpCount.
#define TDM_DETAIL_DATASETS(X)                                                                  \
    X(dsQrySXCHDetail, dsSXCHDetail)                                                            \
    X(dsQrySXTHDetail, dsSXTHDetail)                                                            \
    X(dsQryCKJHDetail, dsCHJHDetail)                                                            \
    X(dsQryCKTHDetail, dsCKTHDetail)                                                            \
    X(dsQryCKDHDetail, dsCKDHDetail)                                                            \
    X(dsQrySXDHDetail, dsSXDHDetail)                                                            \
    X(dsQrySpRKDetail, dsSpRkDetail)                                                            \
    X(dsQrySpCKDetail, dsSpCKDetail)                                                            \
    X(dsQryKCPDDetail, dsKCPDDetail)                                                            \
    X(dsQrySRDJDetail, dsSRDJDetail)                                                            \
    X(dsQryZCDJDetail, dsZCDJDetail)                                                            \
    X(dsQrySXSKDetail, dsSXSKDetail)                                                            \
    X(dsQryJHFKDetail, dsJHFKDetail)                                                            \
    X(dsQrySKDJDetail, dsSKDJDetail)                                                            \
    X(dsQryFKDJDetail, dsFKDJDetail)                                                            \
    X(dsQryDBDetail, dsDBDetail)                                                                \
    X(dsQrySPZZDetail, dsSPZZDetail)                                                            \
    X(dsQrySPCXDetail, dsSPCXDetail)                                                            \
    X(dsQryLRCHDetail, dsLRCHDetail)                                                            \
    X(dsQryTLRKDetail, dsTLRKDetail)                                                            \
    X(dsQryShowWarning, dsShowWarning)

// Statistics and picker sets: their pages set the text (none of their own).
#define TDM_PAGE_DATASETS(X)                                                                    \
    X(dsQryCountNotGet, dsCountNotGet)                                                          \
    X(dsQryCountNotPay, dsCountNotPay)                                                          \
    X(dsQryDaySale, dsDaySale)                                                                  \
    X(dsQryMonthSale, dsMonthSale)                                                              \
    X(dsQryYearSale, dsYearSale)                                                                \
    X(dsQryCustomSale, dsCustomSale)                                                            \
    X(dsQryInOutDetail, dsInOutDetail)                                                          \
    X(dsQryInOutSum, dsInOutSum)                                                                \
    X(dsQryViewStock, dsViewStock)                                                              \
    X(dsQryBankDetail, dsBankDetail)                                                            \
    X(dsQryYsSum, dsYsSum)                                                                      \
    X(dsQryYfSum, dsYfSum)                                                                      \
    X(dsQryCKDHCount, dsCKDHCount)                                                              \
    X(dsQryCKJHCount, dsCKJHCount)                                                              \
    X(dsQryCKTHCount, dsCKTHCount)                                                              \
    X(dsQrySXDHCount, dsSXDHCount)                                                              \
    X(dsQrySXCHCount, dsSXCHCount)                                                              \
    X(dsQrySXTHCount, dsSXTHCount)                                                              \
    X(dsQrySPRKCount, dsSPRKCount)                                                              \
    X(dsQrySPCKCount, dsSPCKCount)                                                              \
    X(dsQrySXSKCount, dsSXSKCount)                                                              \
    X(dsQryJHFKCount, dsJHFKCount)                                                              \
    X(dsQryLRCHCount, dsLRCHCount)                                                              \
    X(dsQryTLRKCount, dsTLRKCount)                                                              \
    X(dsQryBOM2, dsBOM2)                                                                        \
    X(dsQrySelectDBill, dsSelectDBill)                                                          \
    X(dsQrySelectBill, dsSelectBill)                                                            \
    X(dsQryQueryPrice, dsQueryPrice)                                                            \
    X(dsQryBase, dsBase)                                                                        \
    X(dsQryShare, dsShare)                                                                      \
    X(ADO_Pop, dsADO_Pop)                                                                       \
    X(ADOQUer, dsADOQUer)

// In-memory client sets: X(dataset, data source).
#define TDM_CLIENT_DATASETS(X)                                                                   \
    X(cdsCustomPrice, dsCustomPrice)                                                            \
    X(cdsBarCode, dsBarCode)                                                                    \
    X(cdsPrintBarCode, dsPriceBarCode)                                                          \
    X(dsQrySelectDBill2, dsSelectDBill2)                                                        \
    X(dsQryLR, dsSpLR)                                                                          \
    X(dsQryCusLR, dsCusLR)                                                                      \
    X(dsQryEmpLR, dsEmpLR)

// The four lists joined, in the order in which the members are declared. A new SQL list must be
// added here or its sets are not declared. The client sets stay out, and their names do not always
// show it: dsQrySelectDBill comes from this macro, while dsQrySelectDBill2 is an in-memory set and
// does not.
#define TDM_ALL_SQL_DATASETS(X) \
    TDM_MASTER_DATASETS(X) TDM_BILL_DATASETS(X) TDM_DETAIL_DATASETS(X) TDM_PAGE_DATASETS(X)

// Held by the data module (Tdm derives from it), so pages write dm->dsQrySp and dm->dsSp.
struct TdmDataSets {
    // As the base of Tdm, this part is constructed before the members of Tdm itself and destroyed
    // after them. If con is the address of such a member, the constructor may store it but must
    // not use the connection yet, and the destruction of the datasets must not rely on it either.
    explicit TdmDataSets(db::Connection *con);
    // A copied data source would keep the address it was given, so the sources of a copy would
    // show the datasets of the original and dangle once that one is gone. Declaring this also
    // leaves the struct without an implicit move, so the addresses held by grids stay valid for
    // its whole life.
    TdmDataSets(const TdmDataSets &) = delete;
    // Assignment is ruled out for the same reason: it would point the sources of this object at
    // the datasets of another one.
    TdmDataSets &operator=(const TdmDataSets &) = delete;

// Turns one list entry into its two members. The entry dsQrySp, dsSp becomes a db::DataSet dsQrySp
// and a TDataSource dsSp that holds &dsQrySp, so no later code has to connect them. The macro is
// undefined right after use, which keeps its name out of the files that include this header.
#define TDM_DECLARE_SQL(ds, src) \
    db::DataSet ds;                        \
    TDataSource src{&ds};
    // The members are built in list order and destroyed in reverse. Reordering the lists thus
    // changes the order of construction, and a constructor that initialises the sets by name
    // should follow the same order.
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
    // Not owned: the struct declares no destructor, so the connection is not deleted here. It is
    // declared after the datasets and therefore initialised after them; an initialiser of a
    // dataset has to read the constructor's parameter con, because m_con has no value at that
    // point.
    db::Connection *m_con = nullptr;
    // The sets of namedSet by name. The struct owns them through the unique_ptr, and a reference
    // handed out stays valid while the map grows, because adding an entry does not move the
    // others. QString keys compare by case, so two spellings of a name are two entries. Being the
    // last member, the map is destroyed before the shared datasets.
    std::map<QString, std::unique_ptr<db::DataSet>> m_named;
};
