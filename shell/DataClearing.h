#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Emptying chosen tables of an account set so that a company can start its books afresh.
// Operators, rights, the company row and the lookup lists are not in the list.
namespace DataClearing {

struct Entry {
    QString table;
    QString description;
};
// The master tables, then every registered bill type's table, in the order the dialog shows them.
std::vector<Entry> entries();

// Whether the schema declares the table (a listed table it lacks cannot be emptied).
bool declared(const QString &table);

struct Outcome {
    bool ok = true;
    QString failedTable;   // the table whose statement failed
    QString reason;
    // Chosen tables the account set does not hold (not declared, or not made in this
    // database), left alone.
    QStringList notDeclared;
};
// Empties the chosen tables (names from entries() only) and the lines table of each bill
// ("_2"), all in one transaction: a failure changes nothing. `before` runs before each table.
Outcome clear(db::Connection &c, const QStringList &tables,
              const std::function<void(const QString &table)> &before = {});

} // namespace DataClearing
