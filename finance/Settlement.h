#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// Settlement of sales and purchase bills by receipts and payments, once: the settleable
// kinds, the side of a receipt or payment, and the relative postings every audit and
// un-audit of a money bill runs in its caller's transaction.
namespace Settlement {

enum class Side { Sales, Purchase };

// One kind of bill a receipt or payment line may name.
struct Kind {
    QString prefix;      // first two characters of its codes ("SX")
    QString table;       // "SXCH"; opening balances "ZlInitMoney"
    QString typeText;    // what the line stores in BillType ("销售出货单")
    Side side;
    int sign;            // +1: settling it raises what was received or paid; -1: a return
    int openingType;     // ZlInitMoney.BillType of an opening balance; 0 for a trade bill
    QString handler;     // handler and note columns, shown by the picker
    QString note;
    bool opening() const { return openingType != 0; }
    // The amount due over the row's columns (an empty discount counts 0).
    QString dueSql(const QString &alias = {}) const;
};

// The six kinds: delivery, sales return, opening receivable, purchase receipt, purchase
// return, opening payable.
const std::vector<Kind> &kinds();
std::vector<const Kind *> kindsOf(Side side);
const Kind *kindOfText(Side side, const QString &typeText);
const Kind *kindOfCode(Side side, const QString &billCode);

// A receipt (sales) or payment (purchase) bill type.
struct SideDef {
    Side side;
    QString table;          // "SXSK"
    QString prefix;         // "SK."
    QString handler;        // "SKMan"
    QString note;           // "SKNote"
    QString advanceFlag;    // "ISYS": settled from the partner's advance
    QString advanceColumn;  // ZlCustom's "YsMoney"
    int accountSign;        // +1: money comes into the account
    QString linesTable() const { return table + QStringLiteral("_2"); }
};
const SideDef &side(Side s);

// Every money account as "iID)BankName)BankCode", in the order the database returns them.
QStringList accountTexts(db::Connection &c);

// BankMoney of the account moves by delta. Refused when the account is gone.
void postAccount(db::Connection &c, int bankId, db::Money delta);
// The partner's advance balance (YsMoney on the sales side, YfMoney on the purchase side).
void postAdvance(db::Connection &c, Side s, const QString &cusCode, db::Money delta);
// GetedMoney of the audited bills of one kind, each by its delta (codes in the order their
// rows are locked), in a fixed number of statements. Refused, naming the first, when a bill
// is gone or not audited.
struct Settled {
    QString code;
    db::Money delta;
};
void postSettled(db::Connection &c, const Kind &kind, const std::vector<Settled> &bills);
// One bill alike.
void postSettled(db::Connection &c, const Kind &kind, const QString &billCode, db::Money delta);

// The audited bills of a partner that are not fully settled (those settled beyond their due
// come again, with a negative outstanding), every amount of a return negated, ordered by
// kind, date and code. Columns: 单据编号, 业务日期, 往来单位简码, 往来单位, 经手人, 单据金额,
// 优惠金额, 应收应付, 已结金额, 未结金额, 备注. A null date leaves that end open.
struct Statement {
    QString sql;
    db::Binds binds;
};
Statement outstandingBills(Side s, const QString &unitCode, const QDate &from = {}, const QDate &to = {});

// The lines of a receipt or payment with the bills they name, in SH order; a line whose bill
// is gone is listed with empty amounts, or with `storedBillsOnly` left out. Columns: iSH, 业务单据号, 单据类型,
// 单据金额, 优惠金额, 本单应收, 已收金额, 未收金额, 本次收款, 备注 (the amounts of returns negated).
Statement billLines(Side s, const QString &billCode, bool storedBillsOnly = false);

} // namespace Settlement
