#pragma once
#include "platform/db/Connection.h"

#include <functional>
#include <vector>

// Workstations at once on PostgreSQL, each on a connection of its own with its transaction
// open while the others work.
namespace Race {

using Job = std::function<void(db::Connection &)>;

// Both transactions begin before either works; the first works and holds its locks a while,
// the second works meanwhile (and waits for them). Returns how many were refused (BillRefused);
// any other error fails the test.
int together(const db::ConnectParams &params, const Job &first, const Job &second);

// Every job at once, each in a transaction begun before any works. Returns how many were
// refused; any other error fails the test.
int all(const db::ConnectParams &params, const std::vector<Job> &jobs);

// Every job at once, released together, each in no transaction but its own posting's.
// Returns how many were refused; any other error fails the test.
int released(const db::ConnectParams &params, const std::vector<Job> &jobs);

} // namespace Race

// Makes the database refuse a write: `op` ("INSERT", "UPDATE") on `table` where the
// condition on the NEW row holds, on either engine, so a test can fail a step inside a
// transaction.
void refuseWrites(db::Connection &c, const QString &name, const QString &op, const QString &table, const QString &when);
