#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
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
    QStringList notDeclared;   // chosen tables the schema has no declaration of, left alone
};
// Empties the chosen tables (names from entries() only) and the lines table of each bill
// ("_2"), all in one transaction: a failure changes nothing.
Outcome clear(db::Connection &c, const QStringList &tables);

} // namespace DataClearing
