#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The account-set schema as code: each subsystem declares the tables it owns once, and the
// same description creates them on SQLite and on PostgreSQL.
namespace Schema {

// Raised when the stored schema version is newer than the program knows.
inline constexpr int Version = 4;

enum class Type {
    AutoId,     // integer key filled by the database
    Integer,
    Float,      // quantities
    Money,      // four-place fixed point
    Bool,
    Text,       // short text; length is the entry limit of the dialogs
    Memo,       // long text
    DateTime,
};

struct Column {
    QString name;
    Type type = Type::Text;
    int length = 0;
    bool notNull = false;
    QString defaultValue;    // SQL literal valid on both engines ("0", "''"); booleans use boolDefault
    int boolDefault = -1;    // -1 none, 0 false, 1 true
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey;   // empty when an AutoId column is the key
    std::vector<Index> indexes;
    // Rows every new account set starts with (statements with bound values).
    std::function<void(db::Connection &)> seed;
    // Rows a later build brings to a table that stands already (catalogue entries): `behind`
    // says whether the set lacks some, `refresh` adds them inside the upgrade's transaction.
    std::function<bool(db::Connection &)> behind;
    std::function<void(db::Connection &)> refresh;
    // Steps run once on rows a set made before a version holds: when a standing table is
    // upgraded from a version below `version`, inside the upgrade's transaction.
    struct Step {
        int version;
        std::function<void(db::Connection &)> run;
    };
    std::vector<Step> steps;
};

// Which database a table lives in.
enum class Scope { AccountSet, AccountList };

// Declaring a column again replaces it, so two subsystems may name one column of a shared table.
struct Builder {
    Table &table;
    int last = -1;   // the column the modifiers (notNull) apply to
    Builder &autoId(const QString &n);
    Builder &integer(const QString &n, const QString &def = {});
    Builder &real(const QString &n, const QString &def = {});
    Builder &money(const QString &n, const QString &def = {});
    Builder &boolean(const QString &n, int def = -1);
    Builder &text(const QString &n, int length = 50, const QString &def = {});
    Builder &memo(const QString &n);
    Builder &dateTime(const QString &n);
    Builder &notNull();
    Builder &key(const QStringList &cols);
    Builder &index(const QString &name, const QStringList &cols, bool unique = false);
    Builder &seed(std::function<void(db::Connection &)> fn);
    Builder &refresh(std::function<bool(db::Connection &)> behind, std::function<void(db::Connection &)> fn);
    Builder &since(int version, std::function<void(db::Connection &)> fn);

private:
    Builder &put(Column c);
};

class Catalog {
public:
    Builder table(Scope scope, const QString &name);
    const std::vector<Table> &tables(Scope scope) const;
    const Table *find(Scope scope, const QString &name) const;

private:
    std::vector<Table> m_accountSet;
    std::vector<Table> m_accountList;
};

// The column of the table as it is declared, found without regard to case; empty when the
// table has none of that name.
QString declaredName(const Table &t, const QString &name);

// The length of an account-set table's text column as declared: what an entry may hold. 0 when
// the table has no such column or it is not a short text.
int textLength(const QString &table, const QString &column);

// The catalog every subsystem has declared into (filled by declareAll).
Catalog &catalog();
// Declarations of one subsystem; the program registers each subsystem's in order (one
// registered after declareAll declares at once).
void registerDeclarer(const std::function<void(Catalog &)> &declarer);
void declareAll();
bool declared();

QStringList createStatements(const Table &t, db::Engine engine);
// Creates every table of the scope with its seed rows and the version row, in one transaction.
void create(db::Connection &c, Scope scope);
// Creates a new SQLite database file holding the scope's tables; the file must not exist.
void createSQLiteFile(const QString &path, Scope scope);
int storedVersion(db::Connection &c);   // 0 when the version row is missing

// Brings a database made by an earlier build up to the catalogue: the tables, columns and
// indexes it lacks are added, the rows a refreshing table lacks too, and the version stored,
// all in one transaction (throws db::DbError, nothing changed). Nothing happens before the
// catalogue is declared.
void upgrade(db::Connection &c, Scope scope);

// The account-set tables holding a column of that name (the code changes rename through it).
QStringList tablesWithColumn(const QString &column);

} // namespace Schema
