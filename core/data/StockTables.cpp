/*
 * Describes the two stock tables to the schema catalogue it is handed, through chained calls that
 * add to the table just named; it touches no database itself.
 */
#include "core/data/StockTables.h"

void declareStockTables(Schema::Catalog &c)
{
    // StockID and SpCode together identify a row; there is no auto id.
    c.table(Schema::Scope::AccountSet, QStringLiteral("StockInfo"))
        .integer(QStringLiteral("StockID")).notNull()
        .text(QStringLiteral("SpCode"), 50).notNull()
        .text(QStringLiteral("SpName"), 50)
        .text(QStringLiteral("SpKg"), 50)
        .text(QStringLiteral("SpDW"), 255)
        .text(QStringLiteral("SpColor"), 50)
        .real(QStringLiteral("SpCount"))
        .money(QStringLiteral("SpMoney"))
        .money(QStringLiteral("SpLastJHPrice"))
        .money(QStringLiteral("SpLastSXPrice"))
        // The insert-or-update of the postings and the last-price step rely on it.
        .index(QStringLiteral("UX_StockInfo_StockSp"), {QStringLiteral("StockID"), QStringLiteral("SpCode")}, true)
        .index(QStringLiteral("IX_StockInfo_SpCode"), {QStringLiteral("SpCode")});

    // The unique index allows one row per pair of partner and goods: goods A with two partners
    // takes two rows, while a second price for the same pair has to update its row.
    c.table(Schema::Scope::AccountSet, QStringLiteral("LastPrice"))
        .autoId(QStringLiteral("iID"))
        .text(QStringLiteral("CusCode"), 50).notNull()
        .text(QStringLiteral("SpCode"), 50).notNull()
        .money(QStringLiteral("LastJHPrice"))
        .money(QStringLiteral("LastSXPrice"))
        .index(QStringLiteral("UX_LastPrice_CusSp"), {QStringLiteral("CusCode"), QStringLiteral("SpCode")}, true)
        .index(QStringLiteral("IX_LastPrice_SpCode"), {QStringLiteral("SpCode")});
}
