#pragma once
#include "platform/db/Money.h"

#include <QString>
#include <functional>
#include <optional>

class DBGridEh;
class QWidget;
namespace db {
class DataSet;
}

// The selection dialogs as bills and reports call them. The dialogs live in basicdata, above
// core; basicdata registers one function per kind at start-up (installPickers), and a test may
// register its own. A kind left unregistered shows no picker and returns no choice.
// Every call returns a choice exactly when the user confirmed one.
namespace Pickers {

// Goods ("商品选择"). The picker lists over dm->dsQrySelectSp; the caller closes that dataset
// when done, chosen or not.
struct GoodsRequest {
    QString billType;          // "SX"/"CK": sale price shown; "JH"/"RK": purchase price; else none
    int warehouseId = -100;    // stock of this ZlCKInfo.ID follows the current row; -100: none
    bool snScan = false;       // the caller opened dsQrySelectSp with its own filter: keep it
    // After a confirmation, while the picker still exists: its multi-select grid gdGrid over
    // dsQrySelectSp (selected rows; the dataset stands on the confirmed row).
    std::function<void(DBGridEh *gdGrid)> onChosen;
};
// The confirmed row's trimmed SpCode.
using GoodsFn = std::function<std::optional<QString>(const GoodsRequest &, QWidget *parent)>;

// Partner ("往来单位选择"): the confirmed row of ZlCustom.
struct Partner {
    QString CusCode;
    QString CusName;
    QString CusMan;
    QString CusAddr;
    QString CusPhone;
    db::Money CusPrice;        // discount factor
    db::Money YsMoney;         // advance received (null: 0)
    db::Money YfMoney;         // advance paid (null: 0)
    // "code)name", as filter boxes and id-name texts hold it.
    QString idName() const { return CusCode + QLatin1Char(')') + CusName; }
};
using PartnerFn = std::function<std::optional<Partner>(QWidget *parent)>;

// Employee ("员工选择"): the employee's NAME, which bills store as their handler.
using EmployeeFn = std::function<std::optional<QString>(QWidget *parent)>;

// Fee item ("费用项目选择"): the trimmed FeeName.
using FeeFn = std::function<std::optional<QString>(QWidget *parent)>;

// Order lines ("订单选择"). The caller has loaded the open orders into dm->dsQrySelectDBill
// (Tdm::ShowDBill). On a choice the orders dataset stands on the chosen order and the lines
// dataset (dm->dsQrySelectDBill2) holds its outstanding lines, the chosen ones with CheckedSp
// true; the caller copies them (outstanding = SpQty - SpDHQty) and closes both.
struct OrderChoice {
    QString orderCode;         // trimmed BillCode (订货单号) of the chosen order
    db::DataSet *orders = nullptr;
    db::DataSet *lines = nullptr;
};
// billFlag: 1 purchase orders (CKJHD_2), 2 sales orders (SXCHD_2).
using OrderLinesFn = std::function<std::optional<OrderChoice>(int billFlag, QWidget *parent)>;

// Price history ("近期价格比较") of one goods item with one partner on earlier bills of one
// trade kind. The kind is its header table: "CKJHD", "CKJH", "CKTH", "SXCHD", "SXCH", "SXTH";
// any other gives no choice.
struct PriceRequest {
    QString billTable;
    QString spCode;
    QString unitCode;
};
// Plain decimal texts ("12.5", "0"), never an exponent.
struct PriceChoice {
    QString price;             // 单价
    QString jk;                // 折扣
    QString jkPrice;           // 折后价
};
using PriceFn = std::function<std::optional<PriceChoice>(const PriceRequest &, QWidget *parent)>;

// A name of a lookup list ("出入库类型管理" and the others of TfrmGroup), kind 1 to 6: the
// trimmed name picked; none when closed without a choice.
using LookupFn = std::function<std::optional<QString>(int kind, QWidget *parent)>;

// Registration (nullptr: none).
void setGoodsPicker(GoodsFn fn);
void setPartnerPicker(PartnerFn fn);
void setEmployeePicker(EmployeeFn fn);
void setFeePicker(FeeFn fn);
void setOrderLinesPicker(OrderLinesFn fn);
void setPricePicker(PriceFn fn);
void setLookupPicker(LookupFn fn);
// Removes every registration (test tear-down).
void clear();

// The calls.
std::optional<QString> selectGoods(const GoodsRequest &request, QWidget *parent = nullptr);
std::optional<Partner> selectPartner(QWidget *parent = nullptr);
std::optional<QString> selectEmployee(QWidget *parent = nullptr);
std::optional<QString> selectFee(QWidget *parent = nullptr);
std::optional<OrderChoice> selectOrderLines(int billFlag, QWidget *parent = nullptr);
std::optional<PriceChoice> selectPrice(const PriceRequest &request, QWidget *parent = nullptr);
std::optional<QString> selectLookup(int kind, QWidget *parent = nullptr);

} // namespace Pickers
