/*
 * Checks and maintains operator accounts in ZlUserInfo and their module rights in ZlUserModule.
 * Passwords are hashed on their way in, and typed ones are compared through one shared helper, so
 * both sides trim alike. Adding, changing and deleting an operator and saving rights run in
 * transactions; the edits that receive previously loaded values compare them with the stored rows
 * before writing. The only state held in memory between calls is the hash of the signed-in
 * operator's password, kept at sign-in and dropped on request.
 */
#include "shell/OperatorStore.h"
#include "core/system/Crypto.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

#include <QSet>

namespace OperatorStore {

namespace {

// Trims before hashing, just as matches trims the typed text; if only one side did so, a password
// entered with a trailing blank would not match later. A hashing failure is rethrown as DbError,
// so callers handle it like a failed query.
QString hashed(const QString &plain)
{
    try {
        return Crypto::hashPassword(plain.trimmed());
    } catch (const std::exception &e) {
        throw db::DbError(QString::fromUtf8(e.what()));
    }
}

// Compares a typed password or recovery answer with its column value, which may be a hash or older
// plain text. A hash is passed on untouched; a plain "abc   " is cut to "abc" and so matches a
// typed "abc ".
bool matches(const QString &stored, const QString &typed)
{
    // Older plain values may carry the padding of fixed-width columns.
    const QString s = Crypto::isHashed(stored) ? stored : stored.trimmed();
    return Crypto::verifyPassword(s, typed.trimmed());
}

// The query must stand on a row and have selected Columns. Trimming here matters later:
// changeOperator compares these values with trimmed ones, and leftover padding would look like an
// edit.
Operator read(const db::Query &q)
{
    Operator o;
    o.code = q.str(QStringLiteral("UserCode")).trimmed();
    o.name = q.str(QStringLiteral("UserName")).trimmed();
    o.useState = q.toInt(QStringLiteral("UseState"));
    o.note = q.str(QStringLiteral("UserNote")).trimmed();
    o.question = q.str(QStringLiteral("UserWenTi")).trimmed();
    return o;
}

// Has to stay in step with read, which fetches the fields by these names. The password and the
// recovery answer are left out, so a loaded Operator carries neither.
const QString Columns = QStringLiteral("UserCode, UserName, UseState, UserNote, UserWenTi");

// Empty means that no password is kept; signInPasswordMatches relies on this.
QString g_signInHash;

} // namespace

// A failure does not reach the caller. Clearing in that case also drops the hash of an earlier
// sign-in, which would otherwise still be compared.
void keepSignInPassword(const QString &password)
{
    try {
        g_signInHash = Crypto::hashPassword(password.trimmed());
    } catch (const std::exception &) {
        // Nothing kept: the lock asks the database, as without a login.
        g_signInHash.clear();
    }
}

void forgetSignInPassword() { g_signInHash.clear(); }

// Has three outcomes: no value when nothing is kept, otherwise true or false for the comparison.
// Test for a value first, since "not known" is not the same as "wrong password".
std::optional<bool> signInPasswordMatches(const QString &typed)
{
    if (g_signInHash.isEmpty())
        return std::nullopt;
    return Crypto::verifyPassword(g_signInHash, typed.trimmed());
}

// Copies the whole module list to one operator in a single statement, with the same CanPop on each
// row. It does not look for existing rows, so it is meant for an operator who has none. The code
// is bound as given; addOperator trims it beforehand.
void grantModules(db::Connection &c, const QString &userCode, int canPop)
{
    c.exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                          "SELECT :sUserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, :iCanPop FROM ZlFunModule"),
           {{":sUserCode", userCode}, {":iCanPop", canPop}});
}

// Ignores case and outer blanks, so another spelling of the code still counts as the built-in
// account, whose rights saveRights refuses to change.
bool isBuiltIn(const QString &code) { return code.trimmed().compare(Admin, Qt::CaseInsensitive) == 0; }
bool isAdministrator(const QString &signedInCode) { return signedInCode.trimmed() == Admin; }
bool sameOperator(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// UseState is not part of the condition, so a disabled operator is found too; the caller can tell
// from the returned useState.
std::optional<Operator> findByCode(db::Connection &c, const QString &code)
{
    db::Query q(c, QStringLiteral("SELECT %1 FROM ZlUserInfo WHERE UserCode = :sCode").arg(Columns));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

std::optional<Operator> findByName(db::Connection &c, const QString &name)
{
    db::Query q(c, QStringLiteral("SELECT %1 FROM ZlUserInfo WHERE UserName = :sName").arg(Columns));
    q.bind(QStringLiteral(":sName"), name.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    return read(q);
}

// Relies on scalar giving an invalid value when there is no row, so even an empty result column
// would count as existing.
bool exists(db::Connection &c, const QString &code)
{
    return c.scalar(QStringLiteral("SELECT UserCode FROM ZlUserInfo WHERE UserCode = :sCode LIMIT 1"),
                    {{":sCode", code.trimmed()}})
        .isValid();
}

// Lists the names whose UseState is 1, the same value checkLogin demands. No order is requested
// from the database.
QStringList activeNames(db::Connection &c)
{
    db::Query q(c, QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UseState = :st"));
    q.bind(QStringLiteral(":st"), 1).exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

// Asks for the code first, so that an unknown code can be told apart from a refusal. A disabled
// account and a wrong password both end as Refused.
LoginCheck checkLogin(db::Connection &c, const QString &code, const QString &password)
{
    if (!exists(c, code))
        return LoginCheck::UnknownCode;
    // A disabled operator yields no row here, so the password is not compared at all.
    db::Query q(c, QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = :sCode AND UseState = :st"));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).bind(QStringLiteral(":st"), 1).exec();
    if (!q.next())
        return LoginCheck::Refused;
    return matches(q.value(0).toString(), password) ? LoginCheck::Ok : LoginCheck::Refused;
}

// Unlike checkLogin, this does not look at UseState. The isValid test makes a missing operator a
// plain false instead of a comparison with an empty text.
bool passwordMatches(db::Connection &c, const QString &code, const QString &password)
{
    const QVariant stored = c.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = :sCode"),
                                     {{":sCode", code.trimmed()}});
    return stored.isValid() && matches(stored.toString(), password);
}

// Name and question may fit several rows, so each is tried until an answer matches, and that row's
// code is returned. The answer can't be part of the SQL condition because it may be stored as a
// hash.
std::optional<QString> recoveryMatch(db::Connection &c, const QString &name, const QString &question,
                                     const QString &answer)
{
    db::Query q(c, QStringLiteral("SELECT UserCode, UserDaan FROM ZlUserInfo "
                                  "WHERE UserName = :sName AND UserWenTi = :sWen"));
    q.bind(QStringLiteral(":sName"), name.trimmed()).bind(QStringLiteral(":sWen"), question.trimmed()).exec();
    while (q.next())
        if (matches(q.str(QStringLiteral("UserDaan")), answer))
            return q.str(QStringLiteral("UserCode")).trimmed();
    return std::nullopt;
}

// Questions are stored and compared as text, not by position. Reordering the list is harmless, but
// after rewording an entry the new text no longer equals the old one in existing rows.
const QStringList &recoveryQuestions()
{
    static const QStringList questions{
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"), QStringLiteral("我妈妈的名字是什么"),
        QStringLiteral("我的家乡在那里"),     QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"), QStringLiteral("我的小学老师是谁"),
        QStringLiteral("我的中学老师是谁")};
    return questions;
}

// Empty both for an unknown code and for an operator without a question.
QString recoveryQuestion(db::Connection &c, const QString &code)
{
    return c.scalar(QStringLiteral("SELECT UserWenTi FROM ZlUserInfo WHERE UserCode = :sCode"),
                    {{":sCode", code.trimmed()}})
        .toString()
        .trimmed();
}

// The password, the old question and the old answer must all fit before anything is written. False
// means one of them did not or the code is unknown, without saying which; a failed write throws
// instead.
bool changeRecovery(db::Connection &c, const QString &code, const QString &password,
                    const QString &oldQuestion, const QString &oldAnswer,
                    const QString &newQuestion, const QString &newAnswer)
{
    db::Query q(c, QStringLiteral("SELECT UserPassWord, UserWenTi, UserDaan FROM ZlUserInfo WHERE UserCode = :sCode"));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).exec();
    if (!q.next())
        return false;
    if (!matches(q.str(QStringLiteral("UserPassWord")), password)
        || q.str(QStringLiteral("UserWenTi")).trimmed() != oldQuestion.trimmed()
        || !matches(q.str(QStringLiteral("UserDaan")), oldAnswer))
        return false;
    // A blank new answer stays empty rather than becoming the hash of an empty text, so
    // setPassword can still recognise that there is none.
    const QString answer = newAnswer.trimmed().isEmpty() ? QString() : hashed(newAnswer);
    const int n = c.exec(QStringLiteral("UPDATE ZlUserInfo SET UserWenTi = :w, UserDaan = :d WHERE UserCode = :sCode"),
                         {{":w", newQuestion.trimmed()}, {":d", answer}, {":sCode", code.trimmed()}});
    if (n != 1)
        throw db::DbError(QStringLiteral("没有此用户信息。"));
    return true;
}

// Writes the new password without asking for the old one; passwordMatches and recoveryMatch are
// separate calls. The stored answer is read first because the update writes both columns. An
// answer that is already hashed goes back as it is: hashing it again would make the operator's
// real answer fail.
void setPassword(db::Connection &c, const QString &code, const QString &password)
{
    const QString stored = c.scalar(QStringLiteral("SELECT UserDaan FROM ZlUserInfo WHERE UserCode = :sCode"),
                                    {{":sCode", code.trimmed()}})
                               .toString();
    // A plain answer of an older row is replaced by its hash with this save.
    const QString answer = Crypto::isHashed(stored) || stored.trimmed().isEmpty() ? stored : hashed(stored);
    const int n = c.exec(QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = :p, UserDaan = :d WHERE UserCode = :sCode"),
                         {{":p", hashed(password)}, {":d", answer}, {":sCode", code.trimmed()}});
    // A count other than one means the code did not hit exactly one row, and the caller learns of
    // it through the exception.
    if (n != 1)
        throw db::DbError(QStringLiteral("没有此用户信息。"));
}

void addOperator(db::Connection &c, const NewOperator &op)
{
    // Both hashes are made before the transaction begins, so a hashing failure leaves the database
    // untouched.
    const QString pwd = hashed(op.password);
    const QString answer = hashed(op.answer);
    db::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState, UserWenTi, "
                          "UserDaan, UserNote) VALUES (:c, :n, :p, :st, :w, :d, :note)"),
           {{":c", op.code.trimmed()},
            {":n", op.name.trimmed()},
            {":p", pwd},
            {":st", op.useState},
            {":w", op.question.trimmed()},
            {":d", answer},
            {":note", op.note.trimmed()}});
    // Zero lists the modules without allowing them: saveRights counts a right as granted only when
    // CanPop is 1. Sharing the transaction keeps an operator from being stored without these rows.
    grantModules(c, op.code.trimmed(), 0);
    t.commit();
}

// Works with three versions of the account: the wanted values in ch, those the caller had loaded,
// and the row as stored now. Gone means the row no longer exists, Changed that someone else
// altered a field this save also alters.
ChangeResult changeOperator(db::Connection &c, const OperatorChange &ch, const Operator &loaded)
{
    db::Transaction t(c);
    // On a server the row stays locked until the transaction ends, so it can't change between the
    // comparison and the update. SQLite has no FOR UPDATE clause.
    db::Query cur(c, QStringLiteral("SELECT UserName, UseState, UserNote FROM ZlUserInfo WHERE UserCode = :sCode%1")
                         .arg(c.isSQLite() ? QString() : QStringLiteral(" FOR UPDATE")));
    cur.bind(QStringLiteral(":sCode"), ch.code.trimmed()).exec();
    if (!cur.next())
        return ChangeResult::Gone;
    QStringList sets;
    db::Binds binds{{QStringLiteral(":sCode"), ch.code.trimmed()}};
    bool stale = false;
    // Column names are the program's own.
    auto change = [&](const char *column, const QVariant &now, const QVariant &was, const QVariant &stored) {
        // Only fields edited by the caller are written and checked. With a loaded note "A" and a
        // stored note "C", saving "A" skips the field and keeps "C", while saving "B" marks the
        // save as stale.
        if (now == was)
            return;
        stale = stale || stored != was;
        const QString param = QStringLiteral(":") + QString::fromLatin1(column);
        sets << QString::fromLatin1(column) + QStringLiteral(" = ") + param;
        binds.emplace_back(param, now);
    };
    change("UserName", ch.name.trimmed(), loaded.name, cur.str(QStringLiteral("UserName")).trimmed());
    change("UseState", ch.useState, loaded.useState, cur.toInt(QStringLiteral("UseState")));
    change("UserNote", ch.note.trimmed(), loaded.note, cur.str(QStringLiteral("UserNote")).trimmed());
    // Decided after all three fields are compared and before any write, so a conflict in one field
    // holds back the others too.
    if (stale)
        return ChangeResult::Changed;
    // For values typed in afresh: blank input keeps what is stored, and no comparison with the
    // stored value is made.
    auto typed = [&](const char *column, const QString &value) {
        const QString param = QStringLiteral(":") + QString::fromLatin1(column);
        sets << QString::fromLatin1(column) + QStringLiteral(" = ") + param;
        binds.emplace_back(param, value);
    };
    if (!ch.password.trimmed().isEmpty())
        typed("UserPassWord", hashed(ch.password));
    if (!ch.question.trimmed().isEmpty())
        typed("UserWenTi", ch.question.trimmed());
    if (!ch.answer.trimmed().isEmpty())
        typed("UserDaan", hashed(ch.answer));
    // With nothing to set, the statement would have an empty SET list and be invalid SQL; the call
    // still ends as Done.
    if (!sets.isEmpty())
        c.exec(QStringLiteral("UPDATE ZlUserInfo SET %1 WHERE UserCode = :sCode").arg(sets.join(QStringLiteral(", "))),
               binds);
    t.commit();
    return ChangeResult::Done;
}

// Rights go together with the account, since rows left behind would reappear beside the new ones
// if the code were used again. An unknown code deletes nothing and raises no error.
void deleteOperator(db::Connection &c, const QString &code)
{
    db::Transaction t(c);
    c.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode = :sCode"), {{":sCode", code.trimmed()}});
    c.exec(QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode = :sCode"), {{":sCode", code.trimmed()}});
    t.commit();
}

// Sorted by UpKey first, so rows sharing an UpKey arrive next to each other.
QList<Right> loadRights(db::Connection &c, const QString &code)
{
    db::Query q(c, QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop "
                                  "FROM ZlUserModule WHERE UserCode = :sCode ORDER BY UpKey, MainKey"));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).exec();
    QList<Right> out;
    while (q.next()) {
        Right r;
        r.MainKey = q.toInt(QStringLiteral("MainKey"));
        r.UpKey = q.toInt(QStringLiteral("UpKey"));
        r.ModuleEnName = q.str(QStringLiteral("ModuleEnName")).trimmed();
        r.ModuleChName = q.str(QStringLiteral("ModuleChName")).trimmed();
        r.IfForm = q.toInt(QStringLiteral("IfForm"));
        r.CanPop = q.toInt(QStringLiteral("CanPop"));
        out << r;
    }
    return out;
}

// For callers without a loaded state: the rights stored now serve as the baseline, so only entries
// of checked that differ from them count as changes.
QString saveRights(db::Connection &c, const QString &signedInCode, const QString &targetCode,
                   const QMap<int, bool> &checked)
{
    QMap<int, bool> stored;
    for (const Right &r : loadRights(c, targetCode))
        stored.insert(r.MainKey, r.CanPop == 1);
    return saveRights(c, signedInCode, targetCode, stored, checked);
}

// Returns an empty string on success, otherwise the message to show. Nobody can change the
// built-in account here, and an operator who is not the administrator can save only under their
// own code.
QString saveRights(db::Connection &c, const QString &signedInCode, const QString &targetCode,
                   const QMap<int, bool> &loaded, const QMap<int, bool> &checked)
{
    if (isBuiltIn(targetCode))
        return Text::SaveBuiltIn;
    if (!isAdministrator(signedInCode) && !sameOperator(signedInCode, targetCode))
        return Text::SaveOther;

    db::Transaction t(c);
    // Rows read inside the transaction (held on a server), so the checks and the writes see
    // the same rights.
    QMap<int, Right> current;
    {
        db::Query q(c, QStringLiteral("SELECT MainKey, ModuleChName, CanPop FROM ZlUserModule WHERE UserCode = :sCode%1")
                           .arg(c.isSQLite() ? QString() : QStringLiteral(" FOR UPDATE")));
        q.bind(QStringLiteral(":sCode"), targetCode.trimmed()).exec();
        while (q.next()) {
            Right r;
            r.MainKey = q.toInt(QStringLiteral("MainKey"));
            r.ModuleChName = q.str(QStringLiteral("ModuleChName")).trimmed();
            r.CanPop = q.toInt(QStringLiteral("CanPop"));
            current.insert(r.MainKey, r);
        }
    }
    QMap<int, bool> changed;
    // Example: key 7 was loaded as false and is now checked. If its row still has CanPop 0, it
    // goes into changed; if someone has granted it meanwhile, the whole save is refused. A key
    // missing from loaded has no baseline and counts as changed.
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        const auto was = loaded.constFind(it.key());
        if (was != loaded.cend() && *was == it.value())
            continue;
        const auto cur = current.constFind(it.key());
        const bool storedNow = cur != current.cend() && cur->CanPop == 1;
        if (was != loaded.cend() && storedNow != *was)
            return db::RowChanged().message();
        changed.insert(it.key(), it.value());
    }
    // Someone other than the administrator can't grant a right they do not hold. Withdrawing a
    // right, or keeping one already allowed, is not refused.
    if (!isAdministrator(signedInCode)) {
        QSet<int> held;
        for (const Right &r : loadRights(c, signedInCode))
            if (r.CanPop == 1)
                held.insert(r.MainKey);
        QStringList refused;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            const auto cur = current.constFind(it.key());
            const bool alreadyAllowed = cur != current.cend() && cur->CanPop == 1;
            // Refused modules are listed by their stored name, or by key number when the operator
            // has no row for them.
            if (it.value() && !alreadyAllowed && !held.contains(it.key()))
                refused << (cur != current.cend() ? cur->ModuleChName : QString::number(it.key()));
        }
        if (!refused.isEmpty()) {
            // Keeps the message short: of eight refused modules the first five are named, followed
            // by "...".
            if (refused.size() > 5)
                refused = refused.mid(0, 5) << QStringLiteral("...");
            return Text::GrantNotHeld + refused.join(QStringLiteral("、"));
        }
    }
    // One statement serves all keys and is bound again for each of them. The refusals above return
    // before this point, so no part of a refused save is written.
    db::Query up(c, QStringLiteral("UPDATE ZlUserModule SET CanPop = :iCanPop WHERE MainKey = :iMainKey AND UserCode = :sUserCode"));
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        up.bind(QStringLiteral(":iCanPop"), it.value() ? 1 : 0)
            .bind(QStringLiteral(":iMainKey"), it.key())
            .bind(QStringLiteral(":sUserCode"), targetCode.trimmed());
        up.exec();
    }
    t.commit();
    return {};
}

} // namespace OperatorStore
