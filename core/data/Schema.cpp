#include "core/data/Schema.h"
#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace Schema {

namespace {
// Bumped by every declaration, so the lookups below drop what they keep of an older catalogue.
std::atomic<quint64> g_generation{0};
} // namespace

Builder &Builder::put(Column c)
{
    ++g_generation;
    for (int i = 0; i < int(table.columns.size()); ++i) {
        if (table.columns[i].name.compare(c.name, Qt::CaseInsensitive) == 0) {
            table.columns[i] = std::move(c);
            last = i;
            return *this;
        }
    }
    table.columns.push_back(std::move(c));
    last = int(table.columns.size()) - 1;
    return *this;
}

Builder &Builder::autoId(const QString &n) { return put({n, Type::AutoId}); }
Builder &Builder::integer(const QString &n, const QString &def) { return put({n, Type::Integer, 0, false, def}); }
Builder &Builder::real(const QString &n, const QString &def) { return put({n, Type::Float, 0, false, def}); }
Builder &Builder::money(const QString &n, const QString &def) { return put({n, Type::Money, 0, false, def}); }
Builder &Builder::boolean(const QString &n, int def)
{
    Column c{n, Type::Bool};
    c.boolDefault = def;
    return put(c);
}
Builder &Builder::text(const QString &n, int length, const QString &def)
{
    return put({n, Type::Text, length, false, def});
}
Builder &Builder::memo(const QString &n) { return put({n, Type::Memo}); }
Builder &Builder::dateTime(const QString &n) { return put({n, Type::DateTime}); }
Builder &Builder::notNull()
{
    table.columns[last < 0 ? table.columns.size() - 1 : last].notNull = true;
    return *this;
}
Builder &Builder::key(const QStringList &cols) { table.primaryKey = cols; return *this; }
Builder &Builder::index(const QString &name, const QStringList &cols, bool unique)
{
    for (Index &i : table.indexes) {
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) {
            i = {name, cols, unique};
            return *this;
        }
    }
    table.indexes.push_back({name, cols, unique});
    return *this;
}
Builder &Builder::seed(std::function<void(db::Connection &)> fn) { table.seed = std::move(fn); return *this; }

Builder &Builder::refresh(std::function<bool(db::Connection &)> behind, std::function<void(db::Connection &)> fn)
{
    table.behind = std::move(behind);
    table.refresh = std::move(fn);
    return *this;
}

Builder &Builder::since(int version, std::function<void(db::Connection &)> fn)
{
    table.steps.push_back({version, std::move(fn)});
    return *this;
}

Builder Catalog::table(Scope scope, const QString &name)
{
    auto &list = scope == Scope::AccountSet ? m_accountSet : m_accountList;
    for (auto &t : list)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return Builder{t};
    ++g_generation;
    list.push_back(Table{name, {}, {}, {}, {}});
    return Builder{list.back()};
}

const std::vector<Table> &Catalog::tables(Scope scope) const
{
    return scope == Scope::AccountSet ? m_accountSet : m_accountList;
}

const Table *Catalog::find(Scope scope, const QString &name) const
{
    // Postings look tables up on every audit: by name as asked, kept per thread (the
    // workstation tests post from several at once).
    struct Kept {
        quint64 generation = ~quint64(0);
        QHash<QString, const Table *> byName[2];
    };
    thread_local QHash<const Catalog *, Kept> kept;
    Kept &k = kept[this];
    if (k.generation != g_generation) {
        k = Kept();
        k.generation = g_generation;
    }
    QHash<QString, const Table *> &names = k.byName[scope == Scope::AccountSet ? 0 : 1];
    const auto hit = names.constFind(name);
    if (hit != names.constEnd())
        return hit.value();
    const Table *found = nullptr;
    for (const auto &t : tables(scope))
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) {
            found = &t;
            break;
        }
    names.insert(name, found);
    return found;
}

int textLength(const QString &table, const QString &column)
{
    const Table *t = catalog().find(Scope::AccountSet, table);
    const QString name = t ? declaredName(*t, column) : QString();
    if (name.isEmpty())
        return 0;
    for (const Column &c : t->columns)
        if (c.name == name)
            return c.type == Type::Text ? c.length : 0;
    return 0;
}

QString declaredName(const Table &t, const QString &name)
{
    struct Kept {
        quint64 generation = ~quint64(0);
        QHash<QString, QString> byName;   // as asked -> as declared (empty: no such column)
    };
    thread_local QHash<const Table *, Kept> kept;
    Kept &k = kept[&t];
    if (k.generation != g_generation) {
        k = Kept();
        k.generation = g_generation;
    }
    const auto hit = k.byName.constFind(name);
    if (hit != k.byName.constEnd())
        return hit.value();
    QString found;
    for (const Column &c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            found = c.name;
            break;
        }
    k.byName.insert(name, found);
    return found;
}

namespace {
std::vector<std::function<void(Catalog &)>> &declarers()
{
    static std::vector<std::function<void(Catalog &)>> d;
    return d;
}
bool g_declared = false;

// The version row lives in both kinds of database.
void declareVersionTable(Catalog &c)
{
    for (Scope s : {Scope::AccountSet, Scope::AccountList})
        c.table(s, QStringLiteral("SchemaInfo")).integer(QStringLiteral("Version")).notNull();
}
} // namespace

Catalog &catalog()
{
    static Catalog c;
    return c;
}

void registerDeclarer(const std::function<void(Catalog &)> &declarer)
{
    declarers().push_back(declarer);
    // Registered after the catalogue is declared: it declares at once.
    if (g_declared)
        declarer(catalog());
}

void declareAll()
{
    if (g_declared)
        return;
    g_declared = true;
    declareVersionTable(catalog());
    for (const auto &d : declarers())
        d(catalog());
    // On SQLite a boolean is an INTEGER and a date a TEXT: the lists learn the type here.
    db::setStoredTypeLookup([](const QString &table, const QString &column) {
        const Table *t = catalog().find(Scope::AccountSet, table);
        const QString name = t ? declaredName(*t, column) : QString();
        if (name.isEmpty())
            return QMetaType();
        for (const Column &c : t->columns)
            if (c.name == name)
                return c.type == Type::Bool       ? QMetaType(QMetaType::Bool)
                     : c.type == Type::DateTime ? QMetaType(QMetaType::QDateTime)
                                                : QMetaType();
        return QMetaType();
    });
}

bool declared() { return g_declared; }

namespace {
QString columnDefinition(const Column &c, db::Engine e)
{
    QString def;
    switch (c.type) {
    case Type::AutoId: def = Dialect::autoIncPrimaryKey(e); break;
    case Type::Integer: def = QStringLiteral("INTEGER"); break;
    case Type::Float: def = Dialect::floatType(e); break;
    case Type::Money: def = Dialect::moneyType(e); break;
    case Type::Bool: def = Dialect::boolType(e); break;
    case Type::Text:
    case Type::Memo: def = Dialect::textType(e); break;
    case Type::DateTime: def = Dialect::dateTimeType(e); break;
    }
    QString line = c.name + QLatin1Char(' ') + def;
    if (c.notNull)
        line += QStringLiteral(" NOT NULL");
    if (c.type == Type::Bool && c.boolDefault >= 0)
        line += QStringLiteral(" DEFAULT ")
              + (e == db::Engine::SQLite ? QString::number(c.boolDefault)
                                         : (c.boolDefault ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    else if (!c.defaultValue.isEmpty())
        line += QStringLiteral(" DEFAULT ") + c.defaultValue;
    return line;
}

QString createIndex(const Table &t, const Index &i)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, t.name, i.columns.join(QStringLiteral(", ")));
}
} // namespace

QStringList createStatements(const Table &t, db::Engine e)
{
    QStringList cols;
    for (const Column &c : t.columns)
        cols << columnDefinition(c, e);
    if (!t.primaryKey.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, cols.join(QStringLiteral(",\n  ")));
    for (const Index &i : t.indexes)
        out << createIndex(t, i);
    return out;
}

void create(db::Connection &c, Scope scope)
{
    declareAll();
    db::Transaction t(c);
    for (const Table &table : catalog().tables(scope))
        for (const QString &sql : createStatements(table, c.engine()))
            c.exec(sql);
    for (const Table &table : catalog().tables(scope))
        if (table.seed)
            table.seed(c);
    c.exec(QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (:v)"), {{":v", Version}});
    t.commit();
}

void createSQLiteFile(const QString &path, Scope scope)
{
    if (QFile::exists(path))
        throw db::DbError(QStringLiteral("文件已存在：%1").arg(path));
    {
        // Create the empty file; the connection opens existing files only.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw db::DbError(QStringLiteral("无法建立文件 %1：%2").arg(path, f.errorString()));
    }
    try {
        db::Connection c;
        c.open({db::Engine::SQLite, path});
        create(c, scope);
        c.close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

int storedVersion(db::Connection &c)
{
    try {
        return c.scalar(QStringLiteral("SELECT MAX(Version) FROM SchemaInfo")).toInt();
    } catch (const db::DbError &) {
        return 0;
    }
}

namespace {
// What the database holds: lower-case table names with their lower-case column names, and
// the lower-case index names.
struct Present {
    QHash<QString, QSet<QString>> columns;
    QSet<QString> indexes;
};

Present readPresent(db::Connection &c)
{
    const QString columns = c.isSQLite()
        ? QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table'")
        : QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                         "WHERE table_schema = current_schema()");
    const QString indexes = c.isSQLite()
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")
        : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
    Present p;
    db::Query cols(c, columns);
    cols.exec();
    while (cols.next())
        p.columns[cols.value(0).toString().toLower()].insert(cols.value(1).toString().toLower());
    db::Query idx(c, indexes);
    idx.exec();
    while (idx.next())
        p.indexes.insert(idx.value(0).toString().toLower());
    return p;
}
} // namespace

namespace {
// A column added to a table with rows: they have no value for it unless a default gives one.
Column addedColumn(Column col)
{
    if (col.type != Type::AutoId && col.defaultValue.isEmpty() && col.boolDefault < 0)
        col.notNull = false;
    return col;
}

// A column name read back from the database, written into SQL: quoted, so that any name the
// file holds (Chinese ones included) stands for itself and nothing more.
QString quotedName(const QString &s)
{
    return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
// A declared type read back from the database, to be written into SQL.
bool plainType(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_ ]*(\\([0-9, ]*\\))?)?$"));
    return re.match(s).hasMatch();
}

// SQLite cannot add an auto-number column to a table: the table is made anew from the
// catalogue under a passing name, its rows copied in their stored order (which numbers them),
// the old one dropped and the new one renamed, then its indexes and triggers made again from
// their stored definitions. Columns the catalogue no longer names (a set's own) are carried
// along with their type, NOT NULL and default.
QStringList rebuildWithAutoId(db::Connection &c, const Table &t, const QSet<QString> &have)
{
    QStringList definitions, copied;
    QSet<QString> declared;
    for (const Column &col : t.columns) {
        declared.insert(col.name.toLower());
        const bool present = have.contains(col.name.toLower());
        definitions << columnDefinition(present ? col : addedColumn(col), db::Engine::SQLite);
        if (present)
            copied << col.name;
    }
    db::Query extra(c, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(:t) ORDER BY cid"));
    extra.bind(QStringLiteral(":t"), t.name).exec();
    while (extra.next()) {
        const QString name = extra.value(0).toString(), type = extra.value(1).toString();
        if (declared.contains(name.toLower()))
            continue;
        if (!plainType(type))
            throw db::DbError(QStringLiteral("数据表 %1 的字段 %2 的类型“%3”无法升级。").arg(t.name, name, type));
        QString def = quotedName(name);
        if (!type.isEmpty())
            def += QLatin1Char(' ') + type;
        if (extra.value(2).toInt() != 0)
            def += QStringLiteral(" NOT NULL");
        // The default as the file's own definition wrote it: an expression SQLite parsed.
        if (!extra.value(3).isNull() && !extra.value(3).toString().isEmpty())
            def += QStringLiteral(" DEFAULT (%1)").arg(extra.value(3).toString());
        definitions << def;
        copied << quotedName(name);
    }
    if (!t.primaryKey.isEmpty())
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));

    const QString fresh = t.name + QStringLiteral("_upgrading");
    const QString cols = copied.join(QStringLiteral(", "));
    QStringList out;
    out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(fresh)
        << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(fresh, definitions.join(QStringLiteral(",\n  ")))
        << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(fresh, cols, t.name);
    db::Query kept(c, QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                     "AND lower(tbl_name) = lower(:t) AND sql IS NOT NULL"));
    kept.bind(QStringLiteral(":t"), t.name).exec();
    QStringList remade;
    while (kept.next())
        remade << kept.value(0).toString();
    out << QStringLiteral("DROP TABLE %1").arg(t.name)
        << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, t.name)
        << remade;
    return out;
}

// The set's own views and the triggers not on a rebuilt table (those the rebuild makes
// again): a rename re-reads them, and one naming a table that is gone for a moment stops it.
// They are dropped before the rebuilds and made again after them from their stored definitions.
std::pair<QStringList, QStringList> aroundRebuilds(db::Connection &c, const QSet<QString> &rebuilt)
{
    QStringList drop, views, triggers;
    db::Query q(c, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                  "WHERE type IN ('view', 'trigger') AND sql IS NOT NULL ORDER BY rowid"));
    q.exec();
    while (q.next()) {
        const bool view = q.value(0).toString() == QLatin1String("view");
        if (!view && rebuilt.contains(q.value(2).toString().toLower()))
            continue;
        drop << QStringLiteral("DROP %1 IF EXISTS %2")
                    .arg(view ? QStringLiteral("VIEW") : QStringLiteral("TRIGGER"), quotedName(q.value(1).toString()));
        (view ? views : triggers) << q.value(3).toString();
    }
    // Views in the order they were made (one may read another), then the triggers.
    return {drop, views + triggers};
}

// The key of the session lock under which a PostgreSQL set is upgraded.
constexpr qint64 UpgradeLock = 0x7661726e656c;

// The statements that bring the set to the catalogue, and the tables they create.
QStringList upgradeStatements(db::Connection &c, Scope scope, std::vector<const Table *> *created)
{
    const Present present = readPresent(c);
    QStringList statements, rebuilds;
    QSet<QString> rebuilt;
    for (const Table &t : catalog().tables(scope)) {
        const auto have = present.columns.constFind(t.name.toLower());
        if (have == present.columns.constEnd()) {
            statements << createStatements(t, c.engine());
            created->push_back(&t);
            continue;
        }
        const bool gainsAutoId = std::any_of(t.columns.begin(), t.columns.end(), [&](const Column &col) {
            return col.type == Type::AutoId && !have->contains(col.name.toLower());
        });
        if (gainsAutoId && c.isSQLite()) {
            rebuilds << rebuildWithAutoId(c, t, *have);
            rebuilt.insert(t.name.toLower());
        } else {
            // PostgreSQL numbers the rows already there when a SERIAL column is added.
            for (const Column &col : t.columns)
                if (!have->contains(col.name.toLower()))
                    statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                      .arg(t.name, columnDefinition(addedColumn(col), c.engine()));
        }
        for (const Index &i : t.indexes)
            if (!present.indexes.contains(i.name.toLower()))
                statements << createIndex(t, i);
    }
    if (!rebuilds.isEmpty()) {
        const auto [drop, make] = aroundRebuilds(c, rebuilt);
        statements = drop + rebuilds + statements + make;
    }
    return statements;
}

int versionIn(db::Connection &c, const Present &p)
{
    return p.columns.contains(QStringLiteral("schemainfo"))
        ? c.scalar(QStringLiteral("SELECT MAX(Version) FROM SchemaInfo")).toInt() : 0;
}
} // namespace

void upgrade(db::Connection &c, Scope scope)
{
    if (!g_declared)
        return;
    // Tables standing already whose rows a later build extends.
    auto rowsBehind = [&](const std::vector<const Table *> &created) {
        std::vector<const Table *> out;
        for (const Table &t : catalog().tables(scope))
            if (t.behind && std::find(created.begin(), created.end(), &t) == created.end() && t.behind(c))
                out.push_back(&t);
        return out;
    };
    {
        std::vector<const Table *> created;
        if (upgradeStatements(c, scope, &created).isEmpty() && versionIn(c, readPresent(c)) >= Version
            && rowsBehind(created).empty())
            return;
    }
    db::Transaction tr(c);
    // Workstations opening an old set at once upgrade it one after the other: the second
    // waits here and then finds what the first did (SQLite's write lock does the same).
    if (!c.isSQLite())
        c.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(UpgradeLock));
    std::vector<const Table *> created;
    const QStringList statements = upgradeStatements(c, scope, &created);
    const int stored = versionIn(c, readPresent(c));
    for (const QString &sql : statements)
        c.exec(sql);
    for (const Table *t : created)
        if (t->seed)
            t->seed(c);
    for (const Table *t : rowsBehind(created))
        t->refresh(c);
    for (const Table &t : catalog().tables(scope))
        if (std::find(created.begin(), created.end(), &t) == created.end())
            for (const Table::Step &step : t.steps)
                if (stored < step.version)
                    step.run(c);
    // A set written by a newer build keeps its number.
    if (stored < Version) {
        c.exec(QStringLiteral("DELETE FROM SchemaInfo"));
        c.exec(QStringLiteral("INSERT INTO SchemaInfo (Version) VALUES (:v)"), {{":v", Version}});
    }
    tr.commit();
}

QStringList tablesWithColumn(const QString &column)
{
    QStringList out;
    for (const Table &t : catalog().tables(Scope::AccountSet))
        for (const Column &col : t.columns)
            if (col.name.compare(column, Qt::CaseInsensitive) == 0) {
                out << t.name;
                break;
            }
    return out;
}

} // namespace Schema
