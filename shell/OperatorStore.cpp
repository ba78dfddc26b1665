#include "shell/OperatorStore.h"
#include "core/system/Crypto.h"
#include "platform/db/Query.h"

#include <QSet>

namespace OperatorStore {

namespace {

QString hashed(const QString &plain)
{
    try {
        return Crypto::hashPassword(plain.trimmed());
    } catch (const std::exception &e) {
        throw db::DbError(QString::fromUtf8(e.what()));
    }
}

bool matches(const QString &stored, const QString &typed)
{
    // Older plain values may carry the padding of fixed-width columns.
    const QString s = Crypto::isHashed(stored) ? stored : stored.trimmed();
    return Crypto::verifyPassword(s, typed.trimmed());
}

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

const QString Columns = QStringLiteral("UserCode, UserName, UseState, UserNote, UserWenTi");

} // namespace

void grantModules(db::Connection &c, const QString &userCode, int canPop)
{
    c.exec(QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, CanPop) "
                          "SELECT :sUserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, :iCanPop FROM ZlFunModule"),
           {{":sUserCode", userCode}, {":iCanPop", canPop}});
}

bool isBuiltIn(const QString &code) { return code.trimmed().compare(Admin, Qt::CaseInsensitive) == 0; }
bool isAdministrator(const QString &signedInCode) { return signedInCode.trimmed() == Admin; }
bool sameOperator(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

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

bool exists(db::Connection &c, const QString &code)
{
    return c.scalar(QStringLiteral("SELECT UserCode FROM ZlUserInfo WHERE UserCode = :sCode LIMIT 1"),
                    {{":sCode", code.trimmed()}})
        .isValid();
}

QStringList activeNames(db::Connection &c)
{
    db::Query q(c, QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UseState = :st"));
    q.bind(QStringLiteral(":st"), 1).exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

LoginCheck checkLogin(db::Connection &c, const QString &code, const QString &password)
{
    if (!exists(c, code))
        return LoginCheck::UnknownCode;
    db::Query q(c, QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = :sCode AND UseState = :st"));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).bind(QStringLiteral(":st"), 1).exec();
    if (!q.next())
        return LoginCheck::Refused;
    return matches(q.value(0).toString(), password) ? LoginCheck::Ok : LoginCheck::Refused;
}

bool passwordMatches(db::Connection &c, const QString &code, const QString &password)
{
    const QVariant stored = c.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = :sCode"),
                                     {{":sCode", code.trimmed()}});
    return stored.isValid() && matches(stored.toString(), password);
}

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

const QStringList &recoveryQuestions()
{
    static const QStringList questions{
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"), QStringLiteral("我妈妈的名字是什么"),
        QStringLiteral("我的家乡在那里"),     QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"), QStringLiteral("我的小学老师是谁"),
        QStringLiteral("我的中学老师是谁")};
    return questions;
}

QString recoveryQuestion(db::Connection &c, const QString &code)
{
    return c.scalar(QStringLiteral("SELECT UserWenTi FROM ZlUserInfo WHERE UserCode = :sCode"),
                    {{":sCode", code.trimmed()}})
        .toString()
        .trimmed();
}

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
    const QString answer = newAnswer.trimmed().isEmpty() ? QString() : hashed(newAnswer);
    const int n = c.exec(QStringLiteral("UPDATE ZlUserInfo SET UserWenTi = :w, UserDaan = :d WHERE UserCode = :sCode"),
                         {{":w", newQuestion.trimmed()}, {":d", answer}, {":sCode", code.trimmed()}});
    if (n != 1)
        throw db::DbError(QStringLiteral("没有此用户信息。"));
    return true;
}

void setPassword(db::Connection &c, const QString &code, const QString &password)
{
    const QString stored = c.scalar(QStringLiteral("SELECT UserDaan FROM ZlUserInfo WHERE UserCode = :sCode"),
                                    {{":sCode", code.trimmed()}})
                               .toString();
    // A plain answer of an older row is replaced by its hash with this save.
    const QString answer = Crypto::isHashed(stored) || stored.trimmed().isEmpty() ? stored : hashed(stored);
    const int n = c.exec(QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = :p, UserDaan = :d WHERE UserCode = :sCode"),
                         {{":p", hashed(password)}, {":d", answer}, {":sCode", code.trimmed()}});
    if (n != 1)
        throw db::DbError(QStringLiteral("没有此用户信息。"));
}

void addOperator(db::Connection &c, const NewOperator &op)
{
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
    grantModules(c, op.code.trimmed(), 0);
    t.commit();
}

void changeOperator(db::Connection &c, const OperatorChange &ch)
{
    db::Query cur(c, QStringLiteral("SELECT UserPassWord, UserWenTi, UserDaan FROM ZlUserInfo WHERE UserCode = :sCode"));
    cur.bind(QStringLiteral(":sCode"), ch.code.trimmed()).exec();
    if (!cur.next())
        throw db::DbError(QStringLiteral("没有此用户信息。"));
    const QString pwd = ch.password.trimmed().isEmpty() ? cur.str(QStringLiteral("UserPassWord")) : hashed(ch.password);
    const QString question = ch.question.trimmed().isEmpty() ? cur.str(QStringLiteral("UserWenTi")) : ch.question.trimmed();
    const QString answer = ch.answer.trimmed().isEmpty() ? cur.str(QStringLiteral("UserDaan")) : hashed(ch.answer);
    c.exec(QStringLiteral("UPDATE ZlUserInfo SET UserName = :n, UserPassWord = :p, UseState = :st, "
                          "UserWenTi = :w, UserDaan = :d, UserNote = :note WHERE UserCode = :sCode"),
           {{":n", ch.name.trimmed()},
            {":p", pwd},
            {":st", ch.useState},
            {":w", question},
            {":d", answer},
            {":note", ch.note.trimmed()},
            {":sCode", ch.code.trimmed()}});
}

void deleteOperator(db::Connection &c, const QString &code)
{
    db::Transaction t(c);
    c.exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode = :sCode"), {{":sCode", code.trimmed()}});
    c.exec(QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode = :sCode"), {{":sCode", code.trimmed()}});
    t.commit();
}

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

QString saveRights(db::Connection &c, const QString &signedInCode, const QString &targetCode,
                   const QMap<int, bool> &checked)
{
    if (isBuiltIn(targetCode))
        return Text::SaveBuiltIn;
    if (!isAdministrator(signedInCode) && !sameOperator(signedInCode, targetCode))
        return Text::SaveOther;

    db::Transaction t(c);
    if (!isAdministrator(signedInCode)) {
        // Rows read inside the transaction, so the check and the writes see the same rights.
        QSet<int> held;
        for (const Right &r : loadRights(c, signedInCode))
            if (r.CanPop == 1)
                held.insert(r.MainKey);
        QMap<int, Right> current;
        for (const Right &r : loadRights(c, targetCode))
            current.insert(r.MainKey, r);
        QStringList refused;
        for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
            const auto cur = current.constFind(it.key());
            const bool alreadyAllowed = cur != current.cend() && cur->CanPop == 1;
            if (it.value() && !alreadyAllowed && !held.contains(it.key()))
                refused << (cur != current.cend() ? cur->ModuleChName : QString::number(it.key()));
        }
        if (!refused.isEmpty()) {
            if (refused.size() > 5)
                refused = refused.mid(0, 5) << QStringLiteral("...");
            return Text::GrantNotHeld + refused.join(QStringLiteral("、"));
        }
    }
    db::Query up(c, QStringLiteral("UPDATE ZlUserModule SET CanPop = :iCanPop WHERE MainKey = :iMainKey AND UserCode = :sUserCode"));
    for (auto it = checked.cbegin(); it != checked.cend(); ++it) {
        up.bind(QStringLiteral(":iCanPop"), it.value() ? 1 : 0)
            .bind(QStringLiteral(":iMainKey"), it.key())
            .bind(QStringLiteral(":sUserCode"), targetCode.trimmed());
        up.exec();
    }
    t.commit();
    return {};
}

} // namespace OperatorStore
