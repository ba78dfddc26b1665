#pragma once
#include "platform/db/Connection.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Operators (ZlUserInfo) and their rights rows (ZlUserModule), apart from any window.
// Passwords and recovery answers are stored as argon2id hashes of the trimmed text; a plain
// value of an older row is still accepted and replaced when that value is next saved.
// Database failures throw db::DbError; the multi-row changes are each one transaction.
namespace OperatorStore {

// One rights row per catalogue entry for the operator, each allowed (1) or not (0).
void grantModules(db::Connection &c, const QString &userCode, int canPop);

inline const QString Admin = QStringLiteral("admin");
inline const QString AdminName = QStringLiteral("超级管理员");

// The built-in operator: code "admin" in any letter case.
bool isBuiltIn(const QString &code);
// Signed in as the administrator: the trimmed code is exactly "admin".
bool isAdministrator(const QString &signedInCode);
bool sameOperator(const QString &a, const QString &b);

struct Operator {
    QString code;
    QString name;
    int useState = 1;
    QString note;
    QString question;
};

std::optional<Operator> findByCode(db::Connection &c, const QString &code);
// The first operator with this name.
std::optional<Operator> findByName(db::Connection &c, const QString &name);
bool exists(db::Connection &c, const QString &code);
// Names of the active operators, in the database's order.
QStringList activeNames(db::Connection &c);

enum class LoginCheck { Ok, UnknownCode, Refused };
// Code and password are trimmed; an inactive operator is refused like a wrong password.
LoginCheck checkLogin(db::Connection &c, const QString &code, const QString &password);
// The typed password against the operator's stored one (screen lock, own-password change).
bool passwordMatches(db::Connection &c, const QString &code, const QString &password);

// The signed-in operator's password as the login took it, kept in memory as an argon2id hash
// (never the text), so that the screen lock checks it without the database. Replaced when the
// operator changes their own password in this run.
void keepSignInPassword(const QString &password);
void forgetSignInPassword();
// The typed text (trimmed) against the kept hash; nothing when none is kept.
std::optional<bool> signInPasswordMatches(const QString &typed);

// Recovery: the code of the operator with this name and question whose answer matches, or
// nothing.
std::optional<QString> recoveryMatch(db::Connection &c, const QString &name, const QString &question,
                                     const QString &answer);
// The ten recovery questions the dialogs propose.
const QStringList &recoveryQuestions();
// The operator's stored recovery question, trimmed (empty without a row).
QString recoveryQuestion(db::Connection &c, const QString &code);
// Replaces the operator's question and answer (hashed; an empty answer is stored empty)
// when the password, the old question and the old answer all match; false otherwise.
bool changeRecovery(db::Connection &c, const QString &code, const QString &password,
                    const QString &oldQuestion, const QString &oldAnswer,
                    const QString &newQuestion, const QString &newAnswer);
// Stores the hash of the trimmed password; a plain recovery answer is hashed on the way.
void setPassword(db::Connection &c, const QString &code, const QString &password);

struct NewOperator {
    QString code, name, password, question, answer, note;
    int useState = 1;
};
// The row and one rights row per catalogue entry (all refused), in one transaction.
void addOperator(db::Connection &c, const NewOperator &op);

struct OperatorChange {
    QString code, name, note;
    QString password;   // empty keeps the stored password
    QString question;   // empty keeps the stored question
    QString answer;     // empty keeps the stored answer
    int useState = 1;
};
enum class ChangeResult { Done, Changed, Gone };
// Writes only what differs from `loaded` (the row as the dialog read it) and the typed
// password, question and answer. Changed: a column it changes is no longer stored as loaded;
// Gone: the row was deleted. Either way nothing is written.
ChangeResult changeOperator(db::Connection &c, const OperatorChange &ch, const Operator &loaded);
// The row and its rights rows, in one transaction.
void deleteOperator(db::Connection &c, const QString &code);

struct Right {
    int MainKey = 0;
    int UpKey = 0;
    QString ModuleEnName;
    QString ModuleChName;
    int IfForm = 0;
    int CanPop = 0;
};
// The operator's rights rows, parents first (ordered by UpKey).
QList<Right> loadRights(db::Connection &c, const QString &code);

// Who may store which rights: nobody changes the built-in operator's rights; only the
// administrator changes another operator's; and an operator can grant only rights they hold
// themselves, so nobody raises their own. Returns the refusal, empty when the rights were
// stored (all rows in one transaction). `checked` maps MainKey to the node's check state.
// Only the nodes whose state differs from `loaded` (as the page read them) are written, each
// refused with the stale-save message, nothing stored, when another workstation changed it
// since. Without `loaded` the states stored now count as loaded.
QString saveRights(db::Connection &c, const QString &signedInCode, const QString &targetCode,
                   const QMap<int, bool> &loaded, const QMap<int, bool> &checked);
QString saveRights(db::Connection &c, const QString &signedInCode, const QString &targetCode,
                   const QMap<int, bool> &checked);

namespace Text {
inline const QString SaveBuiltIn = QStringLiteral("当前选中的为系统管理员，不能更改权限。");
inline const QString SaveOther =
    QStringLiteral("您不是系统管理员，不能保存其它操作员信息，请联系管理员来操作。");
inline const QString GrantNotHeld = QStringLiteral("您不能授予自己没有的权限：");
} // namespace Text

} // namespace OperatorStore
