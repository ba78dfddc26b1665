/*
 * Looks up single values through ADOCon.scalar: whether a value occurs in a table, and the name
 * that belongs to an id or the id that belongs to a name. The results for display are joined as
 * id, bracket and name, and a missing row gives an empty text.
 */
#include "core/data/Tdm.h"
#include "core/system/Globals.h"

namespace {
QString idName(const QVariant &id, const QVariant &name)
{
    if (!id.isValid() || id.isNull())
        return {};
    // Id 3 with the name " Main " gives "3)Main".
    return id.toString() + QStringLiteral(")") + name.toString().trimmed();
}
} // namespace

bool Tdm::HaveValue(const QString &tableName, const QString &fieldName, const QString &value)
{
    return ADOCon
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LIMIT 1").arg(tableName.trimmed(), fieldName.trimmed()),
                {{QStringLiteral(":v"), value.trimmed()}})
        .isValid();
}

QString Tdm::GetZlClassCodeAndName(const QString &tableName, int id)
{
    const QVariant name = ADOCon.scalar(QStringLiteral("SELECT ClassName FROM %1 WHERE MainID = :id").arg(tableName),
                                        {{QStringLiteral(":id"), id}});
    // The test is needed because idName checks only the id: without it, a missing row would give
    // "5)" for id 5.
    return name.isValid() ? idName(id, name) : QString();
}

QString Tdm::GetDefaultCK()
{
    const QVariant id = ADOCon.scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE CKName = :n"),
                                      {{QStringLiteral(":n"), G.DefaultCK}});
    return id.isValid() ? idName(id, G.DefaultCK) : QString();
}

QString Tdm::GetCKInfo(int id)
{
    const QVariant name = ADOCon.scalar(QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = :id"),
                                        {{QStringLiteral(":id"), id}});
    return name.isValid() ? idName(id, name) : QString();
}
