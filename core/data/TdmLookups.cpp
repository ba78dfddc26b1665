#include "core/data/Tdm.h"

bool Tdm::HaveValue(const QString &tableName, const QString &fieldName, const QString &value)
{
    return ADOCon
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LIMIT 1").arg(tableName.trimmed(), fieldName.trimmed()),
                {{QStringLiteral(":v"), value.trimmed()}})
        .isValid();
}
