#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

// Copies of a whole account set and their restore, apart from any window: the backup
// dialogs, the exit dialog, varnel-admin and the benchmark share them. Every copy is checked
// before it gets its final name, and is readable by its owner only.
namespace Backup {

struct Result {
    bool ok = true;
    QString reason;   // why it failed, ready to follow a fixed text
    static Result fail(const QString &why) { return {false, why}; }
};

// Called at each step of a restore with the step's name; tests end the process there.
using StepHook = std::function<void(const char *step)>;
void setStepHook(StepHook hook);

// Whether the file is an account set this program can open: a sound SQLite file with the
// account-set tables and a schema version not newer than ours. Opened read-only.
Result checkSQLiteSet(const QString &file);

// A checked copy of the set's file under `target`; an existing target is never replaced.
Result copySQLite(const QString &setFile, const QString &target);

// Replaces the set's file by a checked copy of `backupFile`. The set's file is either the old
// or the complete new one at every moment; any failure leaves the old one.
Result restoreSQLite(const QString &backupFile, const QString &setFile);

// Server side: `server` names the maintenance database (user, host, port, password).
// A custom-format dump of the database, checked as checkDump does; never replaces.
Result dumpPostgres(const db::ConnectParams &server, const QString &database, const QString &target);
// Whether the file is a custom-format dump pg_restore reads whole, with nothing after it.
Result checkDump(const QString &file);
// Restores a dump into a new database, checks it, then swaps the names in one transaction
// and drops the old database. Refused while anybody is connected to the set.
Result restorePostgres(const db::ConnectParams &server, const QString &database, const QString &file);

// The program used for pg_dump / pg_restore (a PATH lookup by default).
QString toolPath(const QString &tool);

// Owner-only permissions of a file written beside the books.
void ownerOnly(const QString &file);

} // namespace Backup
