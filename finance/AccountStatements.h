#pragma once
#include "finance/Settlement.h"

#include <QDate>

// What partners owe and are owed, generated from the settleable kinds of one side: the
// statement lists bill by bill, the ledger sums per partner code and name copy. Returns carry
// every amount negated; the settle state of a row is judged on its stored amounts, at four
// places.
namespace AccountStatements {

enum class State { All, Unsettled, Settled };

// The combo text "统计未结算" / "统计已结算"; anything else counts all.
State stateOf(const QString &comboText);

// Columns 单据编号, 业务日期, 经手人, 单据类型, 往来单位简码, 往来单位, 订单号, 发票号码, 单据金额,
// 优惠金额, 本单应收 (本单应付), 已结算金额, 未结算金额, 结算状态, 操作员, 审核人, 摘要说明.
// Audited bills and returns, opening balances whatever their flag, dated from..to. An empty
// unit code or handler adds no condition.
Settlement::Statement statement(Settlement::Side side, const QDate &from, const QDate &to, const QString &unitCode,
                                const QString &handler, State state);

// Columns UnitCode, TheUnit, BillMoney, NotGetMoney, GetPay, GetedMoney, NoGetMoney; audited
// rows of every kind (opening balances too) dated from..to. The state keeps each kind's
// subtotal of a partner by its own stored amounts.
Settlement::Statement ledger(Settlement::Side side, const QDate &from, const QDate &to, State state);

// The title of the amount-due column: "本单应收" or "本单应付".
QString dueTitle(Settlement::Side side);

} // namespace AccountStatements
