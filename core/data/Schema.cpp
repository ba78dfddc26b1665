#include "core/data/Schema.h"
#include "core/data/Dialect.h"
#include "platform/db/Query.h"

#include <QFile>

namespace Schema {

Builder &Builder::autoId(const QString &n) { table.columns.push_back({n, Type::AutoId}); return *this; }
Builder &Builder::integer(const QString &n, const QString &def)
{
    table.columns.push_back({n, Type::Integer, 0, false, def});
    return *this;
}
Builder &Builder::real(const QString &n, const QString &def)
{
    table.columns.push_back({n, Type::Float, 0, false, def});
    return *this;
}
Builder &Builder::money(const QString &n, const QString &def)
{
    table.columns.push_back({n, Type::Money, 0, false, def});
    return *this;
}
Builder &Builder::boolean(const QString &n, int def)
{
    Column c{n, Type::Bool};
    c.boolDefault = def;
    table.columns.push_back(c);
    return *this;
}
Builder &Builder::text(const QString &n, int length, const QString &def)
{
    table.columns.push_back({n, Type::Text, length, false, def});
    return *this;
}
Builder &Builder::memo(const QString &n) { table.columns.push_back({n, Type::Memo}); return *this; }
Builder &Builder::dateTime(const QString &n) { table.columns.push_back({n, Type::DateTime}); return *this; }
Builder &Builder::notNull() { table.columns.back().notNull = true; return *this; }
Builder &Builder::key(const QStringList &cols) { table.primaryKey = cols; return *this; }
Builder &Builder::index(const QString &name, const QStringList &cols, bool unique)
{
    table.indexes.push_back({name, cols, unique});
    return *this;
}
Builder &Builder::seed(std::function<void(db::Connection &)> fn) { table.seed = std::move(fn); return *this; }

Builder Catalog::table(Scope scope, const QString &name)
{
    auto &list = scope == Scope::AccountSet ? m_accountSet : m_accountList;
    for (auto &t : list)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return Builder{t};
    list.push_back(Table{name, {}, {}, {}, {}});
    return Builder{list.back()};
}

const std::vector<Table> &Catalog::tables(Scope scope) const
{
    return scope == Scope::AccountSet ? m_accountSet : m_accountList;
}

const Table *Catalog::find(Scope scope, const QString &name) const
{
    for (const auto &t : tables(scope))
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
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
}

void declareAll()
{
    if (g_declared)
        return;
    g_declared = true;
    declareVersionTable(catalog());
    for (const auto &d : declarers())
        d(catalog());
}

QStringList createStatements(const Table &t, db::Engine e)
{
    QStringList cols;
    for (const Column &c : t.columns) {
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
        cols << line;
    }
    if (!t.primaryKey.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(QStringLiteral(", ")));
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, cols.join(QStringLiteral(",\n  ")));
    for (const Index &i : t.indexes)
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), i.name, t.name,
                        i.columns.join(QStringLiteral(", ")));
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

} // namespace Schema
