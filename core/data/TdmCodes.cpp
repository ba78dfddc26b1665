/*
 * Gives out new bill and master-data codes by passing the request to BillCodes on the account-set
 * connection, and answers with an empty code when the table, field or prefix is blank.
 */
#include "core/data/BillCodes.h"
#include "core/system/Clock.h"
#include "core/system/Dialogs.h"
#include "core/data/Tdm.h"

QString Tdm::GetBillCode(const QString &tableName, const QString &fieldName, const QString &prefix)
{
    if (tableName.trimmed().isEmpty() || fieldName.trimmed().isEmpty() || prefix.trimmed().isEmpty())
        return {};
    // Errors reach the caller, whose save reports them.
    return BillCodes::nextBillCode(ADOCon, tableName, fieldName, prefix, Clock::today());
}

QString Tdm::GetAutoCode(const QString &tableName, const QString &fieldName, const QString &prefix)
{
    if (tableName.trimmed().isEmpty() || fieldName.trimmed().isEmpty() || prefix.trimmed().isEmpty())
        return {};
    // Unlike GetBillCode, a database error ends here: the user sees a box and the caller gets an
    // empty code.
    try {
        return BillCodes::nextAutoCode(ADOCon, tableName, fieldName, prefix);
    } catch (const db::DbError &) {
        Dialogs::box(Dialogs::Kind::Information, QStringLiteral("友情提示"),
                     QStringLiteral("获取自动编码失败，请在【系统管理--参数设置】界面把相关的自动编码选项的勾去掉。"));
        return {};
    }
}
