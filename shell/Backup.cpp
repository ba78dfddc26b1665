/*
 * Copies an account set to a backup file and restores it, for SQLite files and for PostgreSQL
 * databases. Both directions build the result under a spare name, check it, and only then give it
 * the real name, so a failure before that point leaves the existing data in place. A restore also
 * holds the old data under a second name until the new data has taken over. SQLite work goes
 * through VACUUM INTO, while PostgreSQL work runs pg_dump and pg_restore through runTool().
 * Failures come back as a Result with its message, and a process-wide hook is told of the stages
 * of a restore.
 */
#include "shell/Backup.h"
#include "platform/db/PasswordGuard.h"
#include "core/data/Schema.h"
#include "shell/AccountSetFactory.h"
#include "shell/AllTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace Backup {

namespace {

// Empty unless setStepHook() has filled it. The two restore functions report to it by step name,
// and without a hook step() does nothing.
StepHook g_hook;

void step(const char *name)
{
    if (g_hook)
        g_hook(name);
}

// The returned bytes live until the end of the full expression, so constData() may be used
// directly inside a system call's arguments but must not be kept.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// errno is overwritten by later calls, so this has to run straight after the one that failed. That
// is why the restore stores the text before it removes files.
QString sysError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A free name beside `near` for a file being made; the file exists, empty and owner-only.
QString reserveBeside(const QString &near, const QString &suffix)
{
    // For "set.bak" and ".part" the name becomes "set.bak.part." plus six random characters. It
    // lies in the same folder, which keeps it on the same file system, as hard links and rename
    // need.
    QTemporaryFile f(near + suffix + QStringLiteral(".XXXXXX"));
    // Without this the file would vanish with the object, and the name would no longer be
    // reserved. From here on the caller must remove or rename it.
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    const QString name = f.fileName();
    f.close();
    return name;
}

// Gives `from` the name `to` only when `to` does not exist (a hard link, then the old name
// goes), so a file that appeared meanwhile is never replaced.
bool nameWithoutReplacing(const QString &from, const QString &to, QString *why)
{
    // A plain rename would replace an existing target without a word; link fails with EEXIST
    // instead. For a moment both names lead to the same file, so no instant passes without one.
    if (::link(native(from).constData(), native(to).constData()) != 0) {
        *why = errno == EEXIST ? QStringLiteral("文件已存在：") + to : sysError();
        return false;
    }
    ::unlink(native(from).constData());
    return true;
}

// A rename is an entry in the folder, so the folder itself must be flushed for the new name to
// survive a power cut. It is a best effort: failures are not reported.
void syncDir(const QString &file)
{
    const QByteArray dir = native(QFileInfo(file).absolutePath());
    FILE *d = std::fopen(dir.constData(), "r");
    if (d) {
        ::fsync(fileno(d));
        std::fclose(d);
    }
}

Result vacuumInto(const QString &source, const QString &target)
{
    try {
        db::Connection c;
        c.open({db::Engine::SQLite, source});
        // SQLite writes a consistent copy even when the source is in use. It accepts a target that
        // is missing or empty, which is why the empty file from reserveBeside() will do.
        c.exec(QStringLiteral("VACUUM INTO :target"), {{":target", target}});
        c.close();
    } catch (const db::DbError &e) {
        return Result::fail(e.message());
    }
    return {};
}

// A pass file for libpq, owner-only, removed with the object.
class PassFile {
public:
    // If the folder or file cannot be made, the constructor just returns and no password is
    // written. The tool then runs with --no-password and fails if the server asks for one.
    explicit PassFile(const db::ConnectParams &p)
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.filePath(QStringLiteral("pgpass"));
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        // Set before the password is written, and also required by libpq, which ignores a pass
        // file that others can read.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Backslashes are doubled first; otherwise those added before colons would be doubled too.
        // a:b\c becomes a\:b\\c.
        auto esc = [](QString s) {
            return s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
        };
        // Host, port and database are wildcards, because the tool may connect through the guard's
        // socket folder and not the configured host.
        f.write((QStringLiteral("*:*:*:") + esc(p.user) + QLatin1Char(':') + esc(p.password) + QLatin1Char('\n')).toUtf8());
    }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Runs a PostgreSQL tool with an argument list (no shell); the password reaches it only
// through the pass file, and the tool reaches the server as the program's own connections do.
Result runTool(const QString &tool, const db::ConnectParams &p, QStringList args)
{
    const db::Wire wire = db::wireOf(p);
    // The guard must outlive the process, since the tool connects through its socket folder. It
    // therefore belongs to the function and not to the try block.
    std::unique_ptr<db::PasswordGuard> guard;
    try {
        if (wire == db::Wire::Guarded)
            guard = std::make_unique<db::PasswordGuard>(p.host, p.hostAddress, p.port, 30);
    } catch (const db::DbError &e) {
        return Result::fail(e.message());
    }
    PassFile pass(p);
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libpq prefers PGPASSWORD to a pass file, so an inherited one would win. The inherited
    // certificate and address are removed below for the same reason and set again only from p.
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGPASSFILE"), pass.path());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    env.insert(QStringLiteral("PGSSLMODE"), QString::fromLatin1(db::sslModeOf(wire)));
    env.remove(QStringLiteral("PGSSLROOTCERT"));
    env.remove(QStringLiteral("PGHOSTADDR"));
    if (wire == db::Wire::VerifiedTls)
        env.insert(QStringLiteral("PGSSLROOTCERT"), p.caFile.trimmed());
    // libpq connects to this address but still checks a certificate against the host name. With a
    // guard, the address has already been given to the guard.
    if (!guard && !p.hostAddress.isEmpty())
        env.insert(QStringLiteral("PGHOSTADDR"), p.hostAddress);
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    // libpq takes a host that begins with a slash as a folder of Unix sockets.
    if (guard)
        args << QStringLiteral("--host") << guard->socketDir();
    else if (!p.host.isEmpty())
        args << QStringLiteral("--host") << p.host;
    args << QStringLiteral("--port") << QString::number(p.port) << QStringLiteral("--username") << p.user
         << QStringLiteral("--no-password");
    proc.start(toolPath(tool), args);
    if (!proc.waitForStarted(30000))
        return Result::fail(tool + QStringLiteral("：") + proc.errorString());
    // No time limit, because a dump or restore takes as long as the data needs. Only the start is
    // limited, to 30 seconds.
    proc.waitForFinished(-1);
    const QString out = QString::fromUtf8(proc.readAll()).trimmed();
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        // A refusal recorded by the guard comes before the tool's own output. If the tool printed
        // nothing, its name and the process error are used.
        if (guard && !guard->refusal().isEmpty())
            return Result::fail(guard->refusal());
        return Result::fail(out.isEmpty() ? tool + QStringLiteral("：") + proc.errorString() : out);
    }
    return {};
}

int otherSessions(db::Connection &c, const QString &database)
{
    // The asking session is left out by its own process id, so 0 means that nobody else is
    // connected to the database.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = :d AND pid <> pg_backend_pid()"),
                    {{":d", database}})
        .toInt();
}

} // namespace

void setStepHook(StepHook hook) { g_hook = std::move(hook); }

QString toolPath(const QString &tool)
{
    const QString found = QStandardPaths::findExecutable(tool);
    // When the search finds nothing the bare name is returned, so the failure shows up when the
    // process is started.
    return found.isEmpty() ? tool : found;
}

void ownerOnly(const QString &file)
{
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Result checkSQLiteSet(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Result::fail(f.errorString());
    // The header is 15 characters and a zero byte, hence the explicit length of 16. An empty file
    // fails here, although SQLite would open it as an empty database.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return Result::fail(QStringLiteral("不是数据库文件。"));
    f.close();
    try {
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        // From here on the connection refuses writes, so checking a backup does not change its
        // contents.
        c.exec(QStringLiteral("PRAGMA query_only = 1"));
        const QString integrity = c.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok"))
            return Result::fail(QStringLiteral("文件已损坏：") + integrity);
        const int version = Schema::storedVersion(c);
        if (version <= 0)
            return Result::fail(QStringLiteral("文件中没有账套的版本信息。"));
        if (version > Schema::Version)
            return Result::fail(QStringLiteral("文件来自更新版本的程序（版本%1）。").arg(version));
        // The account-set list has a version row too; an account set has its tables.
        for (const char *table : {"ZlUserInfo", "ZlCompany"}) {
            // sqlite_master keeps names as they were written when created, so both sides are
            // lowered before comparing.
            const int n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:t)"),
                                   {{":t", QString::fromLatin1(table)}})
                              .toInt();
            if (n == 0)
                return Result::fail(QStringLiteral("文件中没有账套的数据表 %1。").arg(QString::fromLatin1(table)));
        }
        c.close();
    } catch (const db::DbError &e) {
        return Result::fail(e.message());
    }
    return {};
}

Result copySQLite(const QString &setFile, const QString &target)
{
    if (!QFileInfo::exists(setFile))
        return Result::fail(QStringLiteral("源数据文件不存在：") + setFile);
    // An early answer before the long copy. nameWithoutReplacing() tests again at the end, for a
    // file that appeared in the meantime.
    if (QFileInfo::exists(target))
        return Result::fail(QStringLiteral("文件已存在：") + target);
    const QString tmp = reserveBeside(target, QStringLiteral(".part"));
    if (tmp.isEmpty())
        return Result::fail(QStringLiteral("无法在目标文件夹中写入文件：") + QFileInfo(target).absolutePath());
    Result r = vacuumInto(setFile, tmp);
    // It is the finished copy that is checked, not the source, so damage carried over or made
    // while copying keeps the backup from getting its name.
    if (r.ok)
        r = checkSQLiteSet(tmp);
    QString why;
    if (r.ok) {
        ownerOnly(tmp);
        if (!nameWithoutReplacing(tmp, target, &why))
            r = Result::fail(why);
    }
    if (!r.ok)
        QFile::remove(tmp);
    else
        syncDir(target);
    return r;
}

Result restoreSQLite(const QString &backupFile, const QString &setFile)
{
    // A backup that fails the check is turned away before anything is written beside the set.
    if (const Result r = checkSQLiteSet(backupFile); !r.ok)
        return r;
    const QString fresh = reserveBeside(setFile, QStringLiteral(".restore"));
    if (fresh.isEmpty())
        return Result::fail(QStringLiteral("无法在账套文件夹中写入文件。"));
    Result r = vacuumInto(backupFile, fresh);
    if (r.ok)
        r = checkSQLiteSet(fresh);
    if (!r.ok) {
        QFile::remove(fresh);
        return r;
    }
    ownerOnly(fresh);
    step("copied");
    // The current file stays reachable under a second name until the new one has opened.
    const QString kept = setFile + QStringLiteral(".kept");
    // link fails when its target exists, so a .kept file from an earlier run has to go first.
    QFile::remove(kept);
    if (::link(native(setFile).constData(), native(kept).constData()) != 0) {
        const QString why = sysError();
        QFile::remove(fresh);
        return Result::fail(why);
    }
    step("kept");
    // rename replaces the set's file in one step, so its name leads to either the old data or the
    // new. The old data remains reachable through the kept link.
    if (std::rename(native(fresh).constData(), native(setFile).constData()) != 0) {
        const QString why = sysError();
        QFile::remove(fresh);
        QFile::remove(kept);
        return Result::fail(why);
    }
    syncDir(setFile);
    step("renamed");
    // Checked once more under the real name. On failure the kept file is renamed back over the new
    // one, and the caller receives the reason from the check.
    if (const Result check = checkSQLiteSet(setFile); !check.ok) {
        std::rename(native(kept).constData(), native(setFile).constData());
        syncDir(setFile);
        return check;
    }
    QFile::remove(kept);
    step("done");
    return {};
}

namespace {
struct RestoreRead {
    Result result;
    bool unread = false;   // pg_restore ended before the input's end
};

// pg_restore reads the first `length` bytes of the file from a pipe, as a restore would, and
// stops at the archive's end.
RestoreRead restoreReads(const QString &file, qint64 length)
{
    RestoreRead out;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        out.result = Result::fail(in.errorString());
        return out;
    }
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    // Writing the script to /dev/null makes pg_restore read the archive through without needing a
    // server.
    proc.start(toolPath(QStringLiteral("pg_restore")), {QStringLiteral("--file=/dev/null")});
    if (!proc.waitForStarted(30000)) {
        out.result = Result::fail(QStringLiteral("pg_restore：") + proc.errorString());
        return out;
    }
    QByteArray said;
    std::vector<char> block(1 << 16);
    for (qint64 left = length; left > 0;) {
        // The last block is cut to what is left: a length of 100000 is read as 65536 and then
        // 34464 bytes.
        const qint64 got = in.read(block.data(), std::min<qint64>(left, qint64(block.size())));
        if (got < 0) {
            out.result = Result::fail(in.errorString());
            return out;
        }
        if (got == 0)
            break;
        left -= got;
        if (proc.state() != QProcess::Running) {
            out.unread = true;
            break;
        }
        proc.write(block.data(), got);
        // Each block is drained before the next is read, so a large dump does not pile up in
        // memory. The loop also ends if pg_restore exits.
        while (proc.bytesToWrite() > 0 && proc.state() == QProcess::Running)
            proc.waitForBytesWritten(1000);
        // readAll() empties the pipe, but at most 4096 bytes in total are kept for the message.
        said += proc.readAll().left(4096 - said.size());
        if (proc.bytesToWrite() > 0) {
            out.unread = true;
            break;
        }
    }
    // Closing the channel signals the end of input; without it pg_restore could wait for more
    // while this function waits for it.
    proc.closeWriteChannel();
    proc.waitForFinished(-1);
    said += proc.readAll().left(4096 - said.size());
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0)
        out.result = Result::fail(QString::fromUtf8(said).trimmed());
    return out;
}
} // namespace

Result checkDump(const QString &file)
{
    // What pg_restore leaves unread is not part of the dump (a sound dump padded or followed
    // by anything else is refused). The pipe's buffer takes bytes pg_restore never reads, so
    // the end is proved apart: the file without its last byte must not read as a whole dump.
    const Result extra = Result::fail(QStringLiteral("文件在备份数据之后还有多余的内容，不是完整的备份文件。"));
    const qint64 size = QFileInfo(file).size();
    // With a sound dump of 1000 bytes, 1000 reads well and 999 fails, so it passes. With one byte
    // added, 1001 and 1000 both read well, so it is refused.
    const RestoreRead whole = restoreReads(file, size);
    if (!whole.result.ok)
        return whole.result;
    if (whole.unread)
        return extra;
    if (restoreReads(file, size - 1).result.ok)
        return extra;
    return {};
}

Result dumpPostgres(const db::ConnectParams &server, const QString &database, const QString &target)
{
    if (QFileInfo::exists(target))
        return Result::fail(QStringLiteral("文件已存在：") + target);
    const QString tmp = reserveBeside(target, QStringLiteral(".part"));
    if (tmp.isEmpty())
        return Result::fail(QStringLiteral("无法在目标文件夹中写入文件：") + QFileInfo(target).absolutePath());
    Result r = runTool(QStringLiteral("pg_dump"), server,
                       {QStringLiteral("--format=custom"), QStringLiteral("--file"), tmp,
                        QStringLiteral("--dbname"), database});
    if (r.ok)
        r = checkDump(tmp);
    QString why;
    if (r.ok) {
        ownerOnly(tmp);
        if (!nameWithoutReplacing(tmp, target, &why))
            r = Result::fail(why);
    }
    if (!r.ok)
        QFile::remove(tmp);
    return r;
}

Result restorePostgres(const db::ConnectParams &server, const QString &database, const QString &file)
{
    if (const Result r = checkDump(file); !r.ok)
        return r;
    const QString fresh = database + QStringLiteral("_restore");
    const QString kept = database + QStringLiteral("_kept");
    QString quotedSet, quotedFresh, quotedKept;
    try {
        quotedSet = AccountSetFactory::quotedDatabaseName(database);
        // PostgreSQL names hold at most 63 bytes, and "_restore" takes 8, leaving 55 for the set.
        // At 3 bytes a Chinese character that is 18 characters. "_kept" is shorter, so one test
        // covers both names.
        if (fresh.toUtf8().size() > 63)
            return Result::fail(QStringLiteral("账套名称太长，无法建立恢复用的数据库。"));
        quotedFresh = AccountSetFactory::quotedDatabaseName(fresh);
        quotedKept = AccountSetFactory::quotedDatabaseName(kept);
        if (!AccountSetFactory::serverDatabaseExists(server, database))
            return Result::fail(QStringLiteral("账套数据库不存在：") + database);
        db::Connection c;
        c.open(server);
        // Removes what an interrupted restore left behind. CREATE DATABASE cannot run inside a
        // transaction, so these statements are executed singly.
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedFresh));
        c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quotedFresh));
    } catch (const db::DbError &e) {
        return Result::fail(e.message());
    }
    // Its own errors are swallowed, so the caller sees the failure that led here and not one from
    // tidying up.
    auto dropFresh = [&] {
        try {
            AccountSetFactory::dropServerDatabase(server, fresh);
        } catch (const db::DbError &) {
        }
    };
    // The data goes in as one transaction that stops at the first error. --no-owner gives the
    // objects to the connecting user, since the roles named in the dump may not exist on this
    // server.
    Result r = runTool(QStringLiteral("pg_restore"), server,
                       {QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                        QStringLiteral("--no-owner"), QStringLiteral("--dbname"), fresh, file});
    if (r.ok) {
        try {
            // This connection is confined to the block, because PostgreSQL will neither rename nor
            // drop a database that still has sessions.
            db::Connection check;
            check.open(AccountSetFactory::onDatabase(server, fresh));
            const int version = Schema::storedVersion(check);
            if (version <= 0)
                r = Result::fail(QStringLiteral("备份中没有账套的版本信息。"));
            else if (version > Schema::Version)
                r = Result::fail(QStringLiteral("备份来自更新版本的程序（版本%1）。").arg(version));
            else
                check.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo"));
        } catch (const db::DbError &e) {
            r = Result::fail(e.message());
        }
    }
    if (!r.ok) {
        dropFresh();
        return r;
    }
    step("copied");
    try {
        db::Connection c;
        c.open(server);
        c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedKept));
        // Asked before the renames, so users get a plain message and not the server's refusal to
        // rename a database in use.
        if (otherSessions(c, database) > 0) {
            dropFresh();
            return Result::fail(QStringLiteral("账套正在被其他用户使用，请所有用户退出后再恢复。"));
        }
        // Both names change together or not at all.
        db::Transaction t(c);
        // The set's name must be free before the new database can take it: "books" becomes
        // "books_kept", then "books_restore" becomes "books".
        c.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedSet, quotedKept));
        c.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quotedFresh, quotedSet));
        t.commit();
    } catch (const db::DbError &e) {
        dropFresh();
        return Result::fail(e.message());
    }
    step("renamed");
    try {
        // If the drop fails, the next restore of this set removes the kept database before it
        // renames.
        AccountSetFactory::dropServerDatabase(server, kept);
    } catch (const db::DbError &) {
        // The old data stays under the kept name; the set itself is restored.
    }
    step("done");
    return {};
}

} // namespace Backup
