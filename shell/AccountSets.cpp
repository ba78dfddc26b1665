/*
 * Keeps the account-set list table and the single-user set files in step, and stores and checks
 * the set passwords. A list connection is opened first, by openLocalList() or openServerList(),
 * and then lent to AccountSets, which works on it and on the data folder. create() and remove()
 * hold a set's file under a temporary suffix while its row is written or deleted, so after an
 * interrupted run the row tells what was meant and tidy() settles the file. Creating, deleting and
 * password changes report through an AccountSetOutcome with its message ready, while opening and
 * listing throw.
 */
#include "shell/AccountSets.h"
#include "core/data/AccountSetName.h"
#include "core/system/Clock.h"
#include "core/system/Crypto.h"
#include "core/system/Globals.h"
#include "core/system/KillPoint.h"
#include "core/system/OwnerOnly.h"
#include "core/text/Formats.h"
#include "core/system/IniFile.h"
#include "core/forms/PleaseWait.h"
#include "platform/db/Query.h"
#include "shell/AccountSetFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace AccountSetInstall {

QString defaultPassword(const QString &iniPath)
{
    // The result may be clear text or a hash, so callers pass it on to defaultPasswordHint() and
    // storedPassword(), which tell the two apart. The shipped password stands in when the key is
    // absent.
    return IniFile(iniPath).readString(Section, DefaultPasswordKey, ShippedDefaultPassword).trimmed();
}

QString defaultPasswordHint(const QString &configured)
{
    // A hash cannot be turned back into the password, so the prompt gets a general phrase instead
    // of the hash text.
    return Crypto::isHashed(configured) ? QStringLiteral("安装时设定的默认密码") : configured;
}

// Typed " abc " is stored as the hash of "abc". Typed blanks with a clear default give the hash of
// that default, and with a hashed default give that hash unchanged.
QString storedPassword(const QString &typed, const QString &configuredDefault)
{
    const QString t = typed.trimmed();
    // Hashing a hash again would make the default password itself fail in checkPassword(), so a
    // hashed default is stored as it is.
    if (t.isEmpty() && Crypto::isHashed(configuredDefault))
        return configuredDefault;
    return Crypto::hashPassword(t.isEmpty() ? configuredDefault : t);
}

QString defaultServerPassword(const QString &iniPath)
{
    // The key is read without a fallback, and the value is unsealed here, so the caller receives
    // clear text and must not unseal it again.
    return Crypto::unseal(IniFile(iniPath).readString(Section, DefaultServerPasswordKey));
}

} // namespace AccountSetInstall

QString AccountSetOutcome::titleOf(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Warning: return QStringLiteral("系统警告");
    case Dialogs::Kind::Error: return QStringLiteral("错误提示");
    case Dialogs::Kind::Question: return QStringLiteral("系统询问");
    // Information ends here, together with any kind that has no title of its own.
    default: return QStringLiteral("友情提示");
    }
}

void AccountSetOutcome::show() const
{
    // An empty text is the silent stop: no box opens, whatever the code or kind.
    if (!text.isEmpty())
        Dialogs::box(kind, titleOf(kind), text);
}

namespace {

AccountSetOutcome outcome(AccountSetOutcome::Code code, Dialogs::Kind kind, const QString &text)
{
    return {code, kind, text};
}

// The list and the set files hold the books: only their owner may read them.
void ownerOnly(const QString &file)
{
    OwnerOnly::restrict(file);
}

// A set's file while it is being made or removed: the list row decides what it becomes.
const QString Creating = QStringLiteral(".creating");
// The suffix follows the whole file name, as in Shop.MDB.deleting, so a file in this state does
// not answer to the set's own name.
const QString Deleting = QStringLiteral(".deleting");

} // namespace

void AccountSets::openLocalList(db::Connection &list, const QString &dataDir)
{
    const QString file = dataDir + AccountSetFactory::ListFile;
    // Checked before the open, so a missing list gets its own message and not the general
    // connection error.
    if (!QFileInfo::exists(file))
        throw db::DbError(AccountSetText::NoListFile);
    ownerOnly(file);
    // The caller's connection may still be open on another list. It is closed first, and closed
    // again if the open fails, so it is not left half open.
    list.close();
    list.setCommandTimeout(30);
    try {
        list.open({db::Engine::SQLite, file});
    } catch (const db::DbError &e) {
        list.close();
        throw db::DbError(AccountSetText::ConnectFailed + e.message());
    }
}

ServerConnection::Settings AccountSets::openServerList(db::Connection &list, const QString &iniPath)
{
    // The wait window lives as long as this object, so it also goes away when an exception leaves
    // the function.
    PleaseWait wait(QStringLiteral("正在获取账套列表..."));
    try {
        const ServerConnection::Settings s = ServerConnection::read(IniFile(iniPath));
        QString address = s.ServerIP;
        // Flag 2 has the address looked up from the web settings. Flags 1 and 3 use ServerIP as
        // configured, and with other values the address is passed on empty.
        if (s.LinkFlag == 2) {
            wait.setText(QStringLiteral("正在进行IP地址解析..."));
            address = ServerConnection::lookupAddress(s.WEBURL, s.WanUser, s.WanPsw, 30);
        } else if (s.LinkFlag != 1 && s.LinkFlag != 3) {
            address.clear();
        }
        wait.setText(QStringLiteral("正在获取账套列表..."));
        db::ConnectParams p = ServerConnection::params(s, address, ServerConnection::listDatabase());
        p.connectTimeoutSec = 15;
        list.close();
        list.setCommandTimeout(15);
        list.open(p);
        // Reached only after the open succeeded, so the password in the settings file is rewritten
        // only once the server has accepted the connection made with it.
        ServerConnection::sealOldPassword(iniPath);
        return s;
    } catch (const db::DbError &e) {
        list.close();
        // Both handlers turn the failure into a DbError with the same first line and the cause on
        // the next, so callers need to catch one type, even when the address lookup was what
        // failed.
        throw db::DbError(AccountSetText::RemoteFailed + QLatin1Char('\n') + e.message());
    } catch (const std::exception &e) {
        list.close();
        throw db::DbError(AccountSetText::RemoteFailed + QLatin1Char('\n') + QString::fromStdString(e.what()));
    }
}

// Shared by rows() and tenantRows(). Columns are fetched by name, so the statement must select
// DBName, DBData and DBNote, in any order. No match gives an empty vector.
std::vector<AccountSetRow> AccountSets::read(const QString &sql, const db::Binds &binds) const
{
    db::Query q(m_list, sql);
    q.binds(binds);
    q.exec();
    std::vector<AccountSetRow> out;
    while (q.next())
        out.push_back({q.str(QStringLiteral("DBName")), q.str(QStringLiteral("DBData")), q.str(QStringLiteral("DBNote"))});
    return out;
}

std::vector<AccountSetRow> AccountSets::rows() const
{
    // DBData holds the creation time that create() writes, and the name settles the order of sets
    // with equal times.
    return read(QStringLiteral("SELECT DBName, DBData, DBNote FROM MultiDBTable ORDER BY DBData, DBName"), {});
}

std::vector<AccountSetRow> AccountSets::tenantRows(const QString &ukey) const
{
    // The key is matched through ZlCustom and bound as a parameter. An unknown key yields no rows,
    // not an error.
    return read(QStringLiteral("SELECT DBName, DBData, DBNote FROM MultiDBTable "
                               "WHERE UID IN (SELECT iID FROM ZlCustom WHERE UKEY = :ukey) "
                               "ORDER BY DBData, DBName"),
                {{QStringLiteral(":ukey"), ukey.trimmed()}});
}

QString AccountSets::fileOf(const QString &name) const
{
    // An invalid name stops here, before it can become part of a path. Callers must test for the
    // empty result.
    const QString n = name.trimmed();
    if (!isValidAccountSetName(n))
        return QString();
    // Set names are compared with the files without regard to case, as the system always
    // did: "tvsale" is the template's file, and no two sets differ in case only. The data
    // module opens the file found here by the same rule.
    return Globals::setFileIn(m_dataDir, n);
}

bool AccountSets::fileExists(const QString &name) const
{
    const QString f = fileOf(name);
    return !f.isEmpty() && QFileInfo::exists(f);
}

bool AccountSets::checkPassword(const QString &name, const QString &typed) const
{
    const QVariant stored = m_list.scalar(QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName = :n"),
                                          {{QStringLiteral(":n"), name.trimmed()}});
    // An invalid value means that no row has this name, which counts as a wrong password. Typed
    // text is trimmed below because storedPassword() and changePassword() trim before hashing.
    if (!stored.isValid())
        return false;
    return Crypto::verifyPassword(stored.toString().trimmed(), typed.trimmed());
}

AccountSetOutcome AccountSets::create(const QString &name, const QString &password, const QString &note,
                                      const QString &configuredDefault)
{
    using O = AccountSetOutcome;
    const QString n = name.trimmed();
    if (n.isEmpty())
        return outcome(O::NoName, Dialogs::Kind::Warning, AccountSetText::NoName);
    // "tvsale.mdb" is caught here by comparing in upper case. "TvSale" without the extension
    // passes, and is stopped by the file check below as long as the template exists.
    if (n.toUpper() == AccountSetFactory::TemplateFile.toUpper())
        return outcome(O::TemplateName, Dialogs::Kind::Warning, AccountSetText::TemplateName);
    QString why;
    if (!isValidAccountSetName(n, &why))
        return outcome(O::BadName, Dialogs::Kind::Warning, why);
    // Leftovers are settled before the existence check: an unlisted copy of the same name would
    // make QFile::copy fail, and a listed one first gets its real name and is then reported as
    // existing.
    try {
        tidy();
    } catch (const db::DbError &e) {
        return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::CreateFailed + e.message());
    }
    const QString target = fileOf(n);
    if (QFileInfo::exists(target))
        return outcome(O::FileExists, Dialogs::Kind::Warning, AccountSetText::FileExists);

    // The password is hashed before anything is copied or listed, so a failure here has nothing to
    // undo.
    QString stored;
    try {
        stored = AccountSetInstall::storedPassword(password, configuredDefault);
    } catch (const std::exception &e) {
        return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::CreateFailed + QString::fromStdString(e.what()));
    }
    // The copy gets its name only once it is listed; what a killed run left of it is
    // settled by tidy(). QFile::copy refuses an existing target, so nothing is overwritten.
    const QString building = target + Creating;
    if (!QFile::copy(m_dataDir + AccountSetFactory::TemplateFile, building))
        return outcome(O::CopyFailed, Dialogs::Kind::Error, AccountSetText::CreateFailed);
    ownerOnly(building);
    killPoint("create-local:copied");
    try {
        m_list.exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) "
                                   "VALUES (:n, :d, :p, :note)"),
                    {{QStringLiteral(":n"), n},
                     {QStringLiteral(":d"), Formats::dateTime(Clock::now())},
                     {QStringLiteral(":p"), stored},
                     {QStringLiteral(":note"), note.trimmed()}});
    } catch (const db::DbError &e) {
        // A file without its list row could never be chosen, deleted or made again.
        QFile::remove(building);
        return outcome(O::InsertFailed, Dialogs::Kind::Error, AccountSetText::CreateFailed + e.message());
    }
    killPoint("create-local:listed");
    // If the name cannot be given, the row goes first and the copy after it. In the other order, a
    // failed row delete would leave a listed set with no file at all.
    if (!QFile::rename(building, target)) {
        try {
            m_list.exec(QStringLiteral("DELETE FROM MultiDBTable WHERE DBName = :n"), {{QStringLiteral(":n"), n}});
            QFile::remove(building);
        } catch (const db::DbError &) {
            // Listed with its copy beside it: tidy() completes it at the next start.
        }
        return outcome(O::CopyFailed, Dialogs::Kind::Error, AccountSetText::CreateFailed);
    }
    return outcome(O::Done, Dialogs::Kind::Information, AccountSetText::Created);
}

void AccountSets::tidy()
{
    const QDir dir(m_dataDir);
    const QString mdb = QStringLiteral(".MDB");
    for (const QString &suffix : {Creating, Deleting}) {
        const QStringList found = dir.entryList({QLatin1Char('*') + mdb + suffix}, QDir::Files);
        for (const QString &entry : found) {
            // "Shop.MDB.creating" has 17 characters; less 9 for the suffix and 4 for ".MDB", the
            // first 4 remain: "Shop".
            const QString name = entry.left(entry.size() - suffix.size() - mdb.size());
            const QString file = m_dataDir + name + mdb;
            const QString aside = m_dataDir + entry;
            const bool listed = m_list.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable WHERE DBName = :n"),
                                              {{QStringLiteral(":n"), name}}).toInt() > 0;
            // Listed: the creation had finished its row, or the deletion had not yet removed
            // it: the file takes its name. Unlisted: the creation never listed it, or the
            // deletion had removed the row: the file goes.
            if (!listed)
                QFile::remove(aside);
            else if (!QFileInfo::exists(file))   // a set's file is never overwritten
                QFile::rename(aside, file);
        }
    }
}

AccountSetOutcome AccountSets::remove(const QString &name, const QString &password)
{
    using O = AccountSetOutcome;
    const QString n = name.trimmed();
    const QString file = fileOf(n);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return outcome(O::NoFile, Dialogs::Kind::Error, QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    try {
        if (!checkPassword(n, password))
            return outcome(O::WrongPassword, Dialogs::Kind::Warning, AccountSetText::DeleteWrongPassword);
        // The file is moved aside first, so a failed row delete can put it back: the set is
        // never left listed without its file or the file without its row.
        const QString aside = file + Deleting;
        // QFile::rename refuses an existing target, so an old leftover under this name would block
        // the deletion.
        QFile::remove(aside);
        if (!QFile::rename(file, aside))
            return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::DeleteFailed);
        killPoint("delete-local:moved");
        // Any exception puts the file back before it travels on to the outer handlers, which build
        // the message. A run killed after the move but before the row delete is repaired by
        // tidy(), since the row is still there.
        try {
            m_list.exec(QStringLiteral("DELETE FROM MultiDBTable WHERE DBName = :n"), {{QStringLiteral(":n"), n}});
        } catch (...) {
            QFile::rename(aside, file);
            throw;
        }
        // The row is gone by now, so if this copy survives, tidy() finds it unlisted and removes
        // it.
        QFile::remove(aside);
    } catch (const db::DbError &e) {
        return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::DeleteError + e.message());
    } catch (const std::exception &e) {
        return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::DeleteError + QString::fromStdString(e.what()));
    }
    return outcome(O::Done, Dialogs::Kind::Information, AccountSetText::Deleted);
}

AccountSetOutcome AccountSets::changePassword(const QString &name, const QString &oldPassword,
                                              const QString &newPassword, const QString &repeated)
{
    using O = AccountSetOutcome;
    const QString n = name.trimmed();
    if (!fileExists(n))
        return outcome(O::NoFile, Dialogs::Kind::Error, QStringLiteral("当前选中的账套文件不存在。"));
    // Compared after trimming, as the password is also hashed trimmed: "abc" and "abc " count as
    // equal. Unlike in create(), no default takes the place of an empty new password.
    if (newPassword.trimmed() != repeated.trimmed())
        return outcome(O::PasswordsDiffer, Dialogs::Kind::Warning, AccountSetText::NewPasswordsDiffer);
    try {
        if (!checkPassword(n, oldPassword))
            return outcome(O::WrongPassword, Dialogs::Kind::Warning, AccountSetText::OldPasswordWrong);
        m_list.exec(QStringLiteral("UPDATE MultiDBTable SET DBPwd = :p WHERE DBName = :n"),
                    {{QStringLiteral(":p"), Crypto::hashPassword(newPassword.trimmed())}, {QStringLiteral(":n"), n}});
    } catch (const db::DbError &e) {
        return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::ChangeFailed + e.message());
    } catch (const std::exception &e) {
        return outcome(O::Failed, Dialogs::Kind::Error, AccountSetText::ChangeFailed + QString::fromStdString(e.what()));
    }
    return outcome(O::Done, Dialogs::Kind::Information, AccountSetText::PasswordChanged);
}
