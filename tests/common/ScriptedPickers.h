#pragma once
#include "core/forms/Pickers.h"

#include <QStringList>
#include <vector>

// The settings the bill entry form tests start from: operator 操作员甲, handler 张三, no save
// and audit, no print after a save, no repeated lines, no stock question, two-place prices
// and money, whole quantities, the clock on 2024-03-15 09:00.
void setBillFormSettings();

// Installs a partner picker that answers this partner, at this price rate, each time.
void scriptPartner(const QString &code, const QString &name, double price, const QString &address = {});

// Installs a goods picker that answers as a user choosing the codes of `chosen` among all
// goods on file (a scan keeps the list its caller opened): the rows selected, the first one
// confirmed and the grid handed to the request's onChosen; nothing chosen is a cancel. Each
// request is kept in `requests`, the codes listed by the last one in `listed`, when given.
void scriptGoodsPicker(const QStringList &chosen, std::vector<Pickers::GoodsRequest> *requests = nullptr,
                       QStringList *listed = nullptr);
