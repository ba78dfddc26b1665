#include "platform/db/Query.h"
#include "platform/db/Native.h"
#include "platform/db/Money.h"

#include <optional>

namespace db {

// A statement text's positions and the names bound to them, as Query::exec works them out.
struct QueryShape {
    QByteArray text;
    Engine engine;
    std::vector<int> holderSlot;
    QStringList names;            // the slots, in order
    QHash<QString, int> index;
    // SQLite: the result's fields and types once read, when every column declares its type
    // (then they do not depend on the rows); empty until then.
    mutable QStringList fields;
    mutable std::vector<QMetaType> types;
};

QVariant toEngineValue(Engine engine, const QVariant &value)
{
    if (!value.isValid())
        return value;
    const int type = value.typeId();
    if (value.isNull()) {
        return engine == Engine::PostgreSQL && type == QMetaType::Bool ? QVariant(QMetaType(QMetaType::Bool))
                                                                       : value;
    }
    if (engine == Engine::SQLite) {
        switch (type) {
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        default:
            return value;
        }
    }
    if (type == QMetaType::QDateTime) {
        // Stored as local wall-clock time, without a zone.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value;
}

QDateTime variantToDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        QDateTime dt = v.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    for (const char *fmt : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss",
                            "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    auto kind = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return 'n';
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return 'd';
        default:
            return 't';
        }
    };
    const char ka = kind(a), kb = kind(b);
    if (ka == 'd' || kb == 'd')
        return variantToDateTime(a) == variantToDateTime(b);
    if (ka == 't' && kb == 't' && a.toString() == b.toString())
        return true;
    if (ka == 'n' && kb == 'n' && a.toDouble() == b.toDouble())
        return true;
    // A figure read as text on one side (four places kept) and as a number on the other.
    Money ma, mb;
    auto figure = [&kind](const QVariant &v, Money *m) {
        if (v.typeId() == QMetaType::Bool)
            return *m = Money::fromRaw(v.toBool() ? Money::Scale : 0), true;
        return kind(v) == 'n' ? Money::fromVariant(v, m) : Money::parse(v.toString().trimmed(), m);
    };
    return figure(a, &ma) && figure(b, &mb) && ma == mb;
}

namespace {
StoredTypeLookup &storedTypes()
{
    static StoredTypeLookup lookup;
    return lookup;
}
} // namespace

void setStoredTypeLookup(StoredTypeLookup lookup) { storedTypes() = std::move(lookup); }

QMetaType storedType(const QString &table, const QString &column)
{
    return storedTypes() ? storedTypes()(table, column) : QMetaType();
}

bool variantToBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("-1") || s == QLatin1String("true")
            || s == QLatin1String("t");
    }
    return v.toLongLong() != 0 || v.toBool();
}

namespace {
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// The statement with each ":name" outside quotes turned into a position: "?" or "$n".
QString positional(const QString &sql, QStringList *holders, bool dollar)
{
    QString out;
    out.reserve(sql.size());
    bool inQuote = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar ch = sql[i];
        // "::" is PostgreSQL's cast, never a placeholder.
        if (ch == QLatin1Char(':') && !inQuote && (i == 0 || sql[i - 1] != QLatin1Char(':')) && i + 1 < n
            && isNameChar(sql[i + 1])) {
            qsizetype end = i + 2;
            while (end < n && isNameChar(sql[end]))
                ++end;
            holders->append(sql.mid(i, end - i));
            if (dollar)
                out += QLatin1Char('$') + QString::number(holders->size());
            else
                out += QLatin1Char('?');
            i = end;
            continue;
        }
        if (ch == QLatin1Char('\''))
            inQuote = !inQuote;
        out += ch;
        ++i;
    }
    return out;
}
} // namespace

QString toPositional(const QString &sql, QStringList *holders)
{
    return positional(sql, holders, false);
}

bool HolderName::is(const QString &bare) const
{
    if (m_latin1) {
        const char *p = *m_latin1 == ':' ? m_latin1 + 1 : m_latin1;
        return QLatin1StringView(p) == bare;
    }
    QStringView v(*m_text);
    if (v.startsWith(QLatin1Char(':')))
        v = v.mid(1);
    return v == bare;
}

QString HolderName::bare() const
{
    if (m_latin1)
        return QString::fromLatin1(*m_latin1 == ':' ? m_latin1 + 1 : m_latin1);
    return m_text->startsWith(QLatin1Char(':')) ? m_text->mid(1) : *m_text;
}

Query::Query(Connection &c, const QString &sql) : m_c(c)
{
    if (!sql.isEmpty())
        prepare(sql);
}

Query::~Query()
{
    releaseStatements();
    if (m_adopted && !m_connectionGone)
        m_c.release(this);
}

void Query::releaseStatements()
{
    if (m_stmt) {
        // Kept by the connection for the next statement of the same text.
        if (m_connectionGone)
            sqlite3_finalize(m_stmt);
        else
            m_c.keepLite(m_text, m_stmt);
        m_stmt = nullptr;
    }
    if (m_res) {
        PQclear(m_res);
        m_res = nullptr;
    }
    endStream();
    m_active = false;
    m_pendingRow = m_onRow = false;
    m_row = -1;
    m_rows = 0;
    // Made again on the next run: the connection may open on the other engine meanwhile.
    m_parsed = false;
    m_text.clear();
    m_fieldsRead = false;
}

// A statement's own rows are read by its caller; only lists read in chunks finish reads.
void Query::finishRead() {}

Query &Query::prepare(const QString &sql)
{
    releaseStatements();
    m_sql = sql;
    m_parsed = false;
    m_text.clear();
    m_slots.clear();
    m_slotIndex.clear();
    m_nextSlot = 0;
    m_holderSlot.clear();
    m_fields.clear();
    m_types.clear();
    m_oids.clear();
    m_fieldsRead = false;
    // A text run before on the connection binds straight into its positions.
    if (const std::shared_ptr<const QueryShape> shape = sql.isEmpty() ? nullptr : m_c.queryShape(sql)) {
        m_text = shape->text;
        m_parsedFor = shape->engine;
        m_holderSlot = shape->holderSlot;
        m_slots.reserve(shape->names.size());
        for (const QString &name : shape->names)
            m_slots.push_back({name, QVariant(), false, 0});
        m_slotIndex = shape->index;
        m_parsed = true;
    }
    return *this;
}

QString valueRows(int rows, const QStringList &cells)
{
    // A posting builds the same lists on every audit: each is made once per thread.
    thread_local QHash<QString, QString> made;
    QString key = QString::number(rows);
    for (const QString &c : cells)
        key += QChar(0x1f) + c;
    const auto hit = made.constFind(key);
    if (hit != made.constEnd())
        return hit.value();
    QString out;
    for (int r = 0; r < rows; ++r) {
        out += r ? QStringLiteral(", (") : QStringLiteral("(");
        for (int c = 0; c < cells.size(); ++c) {
            if (c)
                out += QStringLiteral(", ");
            // A cell without a placeholder (a constant) stands as written.
            out += cells[c].contains(QLatin1String("%1")) ? cells[c].arg(rowValue(r, c)) : cells[c];
        }
        out += QLatin1Char(')');
    }
    if (made.size() > 1024)
        made.clear();
    made.insert(key, out);
    return out;
}

QString rowValue(int row, int column)
{
    // The names of the rows a statement may hold, made once per thread.
    constexpr int Rows = 512, Columns = 16;
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return QStringLiteral(":r%1c%2").arg(row).arg(column);
    thread_local std::vector<QString> names(Rows * Columns);
    QString &name = names[row * Columns + column];
    if (name.isNull())
        name = QStringLiteral(":r%1c%2").arg(row).arg(column);
    return name;
}

namespace {
// Up to this many values a search of the names beats a hash.
constexpr int ScannedSlots = 16;
} // namespace

int Query::findSlot(const HolderName &name)
{
    const int n = int(m_slots.size());
    if (m_nextSlot < n && name.is(m_slots[m_nextSlot].name))
        return m_nextSlot++;
    int at = -1;
    if (n > ScannedSlots) {
        const auto it = m_slotIndex.constFind(name.bare());
        at = it == m_slotIndex.constEnd() ? -1 : it.value();
    } else {
        for (int i = 0; i < n && at < 0; ++i)
            if (name.is(m_slots[i].name))
                at = i;
    }
    if (at >= 0)
        m_nextSlot = at + 1;
    return at;
}

int Query::addSlot(const QString &bare)
{
    m_slots.push_back({bare, QVariant(), false, 0});
    const int at = int(m_slots.size()) - 1;
    m_slotIndex.insert(bare, at);
    m_nextSlot = at + 1;
    return at;
}

Query::Slot &Query::slotFor(const HolderName &name)
{
    const int at = findSlot(name);
    return m_slots[at >= 0 ? at : addSlot(name.bare())];
}

Query &Query::bind(const HolderName &name, const QVariant &value)
{
    Slot &s = slotFor(name);
    s.value = value;
    s.isMoney = false;
    return *this;
}

Query &Query::bind(const HolderName &name, const Money &value)
{
    Slot &s = slotFor(name);
    s.value = QVariant();
    s.isMoney = true;
    s.raw = value.raw();
    return *this;
}

Query &Query::binds(const Binds &values)
{
    for (const auto &b : values)
        bind(b.first, b.second);
    return *this;
}

namespace {
bool isRead(const QByteArray &text)
{
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r' || text[i] == '('))
        ++i;
    return text.mid(i, 6).toUpper() == "SELECT";
}
} // namespace

int Query::exec()
{
    if (!m_c.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"));
    if (!m_adopted) {
        m_c.adopt(this);
        m_adopted = true;
    }
    if (m_parsed && m_parsedFor != m_c.engine()) {
        // Worked out while the connection was open on the other engine.
        releaseStatements();
    }
    if (!m_parsed && !m_slots.empty()) {
        // Statements with values: the positions are found once per statement text.
        releaseStatements();
        QStringList holders;
        const QString text = positional(m_sql, &holders, !m_c.isSQLite());
        m_text = text.toUtf8();
        m_holderSlot.clear();
        m_nextSlot = 0;
        for (const QString &h : holders) {
            const HolderName name(h);
            const int at = findSlot(name);
            m_holderSlot.push_back(at >= 0 ? at : addSlot(name.bare()));
        }
        m_nextSlot = 0;
        m_parsed = true;
        m_parsedFor = m_c.engine();
        m_fieldsRead = false;
        auto shape = std::make_shared<QueryShape>();
        shape->text = m_text;
        shape->engine = m_parsedFor;
        shape->holderSlot = m_holderSlot;
        for (const Slot &sl : m_slots)
            shape->names << sl.name;
        shape->index = m_slotIndex;
        m_c.keepQueryShape(m_sql, std::move(shape));
    } else if (!m_parsed && m_text.isEmpty()) {
        // Statements without values run as written: PostgreSQL cannot prepare SET or DDL.
        m_text = m_sql.toUtf8();
    }
    if (!m_parsed)
        m_c.noteUnbound(m_text);
    m_c.countRoundTrip();
    if (m_c.isSQLite())
        return execLite();
    m_c.reviveIfLost();
    // What may go again on a session made afresh: a read on its own, or the statement a
    // transaction's BEGIN went with (nothing of the transaction stayed on the server).
    const bool again = m_c.inTransaction() ? m_c.beginPending() : isRead(m_text);
    try {
        return execPg();
    } catch (const DbError &e) {
        if (!m_c.lostBy(e))
            throw;
        if (!again)
            throw Connection::lostError(e);
    }
    m_streaming = false;
    m_c.reconnect();
    try {
        return execPg();
    } catch (const DbError &e) {
        throw m_c.lostBy(e) ? Connection::lostError(e) : e;
    }
}

int Query::execLite()
{
    sqlite3 *db = m_c.liteHandle();
    if (m_stmt)
        sqlite3_reset(m_stmt);
    else if (!(m_stmt = m_c.takeLite(m_text)))
        m_stmt = native::litePrepare(db, m_text);
    m_active = false;
    m_pendingRow = m_onRow = m_done = false;
    if (m_c.hasReaders() && !sqlite3_stmt_readonly(m_stmt))
        m_c.finishReads();   // lists still being read are read as they stood
    if (m_liteText.size() < m_holderSlot.size())
        m_liteText.resize(m_holderSlot.size());
    for (int i = 0; i < int(m_holderSlot.size()); ++i) {
        const Slot &s = m_slots[m_holderSlot[i]];
        if (s.isMoney)
            native::bindLiteMoney(m_stmt, i + 1, s.raw, m_liteText[i]);
        else
            native::bindLite(m_stmt, i + 1, s.value, m_liteText[i]);
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        m_pendingRow = true;
    } else if (rc == SQLITE_DONE) {
        m_done = true;
    } else {
        const DbError e = native::liteError(db);
        sqlite3_reset(m_stmt);
        throw e;
    }
    if (!m_fieldsRead)
        readFields();
    m_active = true;
    const bool select = sqlite3_column_count(m_stmt) > 0;
    if (m_done) {
        m_lastId = sqlite3_last_insert_rowid(db);
        sqlite3_reset(m_stmt);   // a finished statement holds no lock
    }
    return select ? -1 : sqlite3_changes(db);
}

void Query::endStream()
{
    if (!m_streaming)
        return;
    m_streaming = false;
    PGconn *pg = m_connectionGone ? nullptr : m_c.pgHandle();
    if (!pg)
        return;
    // What the server has sent of the run already is dropped; a run it is still working on
    // is cancelled rather than waited for. Not inside a transaction, which the cancel would
    // end: there the rest is read and dropped.
    bool cancelled = false;
    for (;;) {
        if (!cancelled && PQisBusy(pg) && PQconsumeInput(pg) && PQisBusy(pg) && !m_c.inTransaction()) {
            if (PGcancel *cancel = PQgetCancel(pg)) {
                char why[256];
                PQcancel(cancel, why, int(sizeof why));
                PQfreeCancel(cancel);
            }
            cancelled = true;
        }
        PGresult *r = PQgetResult(pg);
        if (!r)
            break;
        PQclear(r);
    }
}

namespace {
// A transaction's BEGIN and its first statement sent together: one round trip, not two. The
// statement's result, or on a failure of either the one that failed.
PGresult *execAfterBegin(PGconn *pg, const QByteArray &name, const QByteArray &text, native::PgParams &params)
{
    if (!PQenterPipelineMode(pg))
        throw native::pgError(pg, nullptr);
    const int n = params.count();
    bool sent = PQsendQueryParams(pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
        && (name.isEmpty() ? PQsendQueryParams(pg, text.constData(), n, nullptr, params.values(), params.lengths(),
                                               params.formats(), 0)
                           : PQsendQueryPrepared(pg, name.constData(), n, params.values(), params.lengths(),
                                                 params.formats(), 0));
    std::optional<DbError> failure;
    if (!sent || !PQpipelineSync(pg))
        failure = native::pgError(pg, nullptr);
    PGresult *began = nullptr, *result = nullptr;
    int answers = 0;
    native::pgPipelineAnswers(pg, [&](PGresult *res) {
        PGresult *&slot = answers++ == 0 ? began : result;
        PQclear(slot);
        slot = res;
    });
    PQexitPipelineMode(pg);
    if (!failure && PQresultStatus(began) != PGRES_COMMAND_OK)
        failure = native::pgError(pg, began);
    PQclear(began);
    if (failure) {
        PQclear(result);
        throw *failure;
    }
    return result;
}
} // namespace

int Query::execPg()
{
    PGconn *pg = m_c.pgHandle();
    if (m_res) {
        PQclear(m_res);
        m_res = nullptr;
    }
    endStream();
    // The connection answers one statement at a time: lists still coming are read first.
    if (m_c.hasReaders())
        m_c.finishReads();
    m_active = false;
    m_row = -1;
    m_rows = 0;
    PGresult *res = nullptr;
    if (!m_parsed && m_streamed) {
        // A list without values streams too: its first screen before the server sends the rest.
        m_c.sendBegin();
        if (!PQsendQuery(pg, m_text.constData()))
            throw native::pgError(pg, nullptr);
        if (firstStreamed(&res))
            return -1;
    } else if (!m_parsed) {
        m_c.sendBegin();
        res = PQexec(pg, m_text.constData());
    } else {
        static thread_local native::PgParams params;
        const int n = int(m_holderSlot.size());
        params.resize(n);
        for (int i = 0; i < n; ++i) {
            const Slot &s = m_slots[m_holderSlot[i]];
            if (s.isMoney)
                params.setMoney(i, s.raw);
            else
                params.set(i, s.value);
        }
        // Run once: parsed, bound and run in one round trip. Run again (by any Query of the
        // connection): the server keeps the statement, each run sends only its values.
        const QByteArray name = m_c.pgStatement(m_text);
        if (m_streamed) {
            m_c.sendBegin();   // a streamed read cannot share its round trip
            const int sent = name.isEmpty() ? PQsendQueryParams(pg, m_text.constData(), n, nullptr, params.values(),
                                                                params.lengths(), params.formats(), 0)
                                            : PQsendQueryPrepared(pg, name.constData(), n, params.values(),
                                                                  params.lengths(), params.formats(), 0);
            if (!sent)
                throw native::pgError(pg, nullptr);
            if (firstStreamed(&res))
                return -1;
        } else if (m_c.takeBegin()) {
            res = execAfterBegin(pg, name, m_text, params);
        } else if (name.isEmpty()) {
            res = PQexecParams(pg, m_text.constData(), n, nullptr, params.values(), params.lengths(),
                               params.formats(), 0);
        } else {
            res = PQexecPrepared(pg, name.constData(), n, params.values(), params.lengths(), params.formats(), 0);
        }
    }
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
        const DbError e = native::pgError(pg, res);
        PQclear(res);
        throw e;
    }
    m_res = res;
    if (!m_fieldsRead)
        readFields();
    m_active = true;
    if (st == PGRES_TUPLES_OK) {
        m_rows = PQntuples(res);
        return -1;
    }
    const char *n = PQcmdTuples(res);
    return n && *n ? std::atoi(n) : 0;
}

// A streamed run sent: true on its first row; false when the run ended without one, its
// last result in `last` (read as any other). Throws DbError for a failure.
bool Query::firstStreamed(pg_result **last)
{
    PGconn *pg = m_c.pgHandle();
    PQsetSingleRowMode(pg);
    m_streaming = true;
    PGresult *res = PQgetResult(pg);
    if (PQresultStatus(res) == PGRES_SINGLE_TUPLE) {
        m_res = res;
        if (!m_fieldsRead)
            readFields();
        m_active = true;
        m_rows = 1;
        return true;
    }
    if (PQresultStatus(res) != PGRES_TUPLES_OK && PQresultStatus(res) != PGRES_COMMAND_OK) {
        const DbError e = native::pgError(pg, res);
        PQclear(res);
        endStream();
        throw e;
    }
    endStream();
    *last = res;
    return false;
}

void Query::readFields()
{
    m_fields.clear();
    m_types.clear();
    m_oids.clear();
    if (m_stmt) {
        const int n = sqlite3_column_count(m_stmt);
        // Kept with the text's shape: a statement with values.
        const std::shared_ptr<const QueryShape> shape = n > 0 && m_parsed ? m_c.queryShape(m_sql) : nullptr;
        const bool shaped = shape && shape->engine == Engine::SQLite;
        if (shaped && !shape->fields.isEmpty() && shape->fields.size() == n) {
            m_fields = shape->fields;
            m_types = shape->types;
        } else {
            bool declared = true;
            for (int i = 0; i < n; ++i) {
                m_fields << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
                m_types.push_back(native::liteType(m_stmt, i, m_pendingRow));
                const char *decl = sqlite3_column_decltype(m_stmt, i);
                declared = declared && decl && *decl;
            }
            if (shaped && declared) {
                shape->fields = m_fields;
                shape->types = m_types;
            }
        }
    } else if (m_res) {
        const int n = PQnfields(m_res);
        for (int i = 0; i < n; ++i) {
            m_fields << QString::fromUtf8(PQfname(m_res, i));
            m_oids.push_back(PQftype(m_res, i));
            m_types.push_back(native::pgType(m_oids.back()));
        }
    }
    // Statements without values are run afresh each time; their fields are read again.
    m_fieldsRead = m_parsed;
}

bool Query::next()
{
    if (!m_active)
        return false;
    if (m_stmt) {
        if (m_pendingRow) {
            m_pendingRow = false;
            m_onRow = true;
            return true;
        }
        if (m_done || !m_onRow) {
            m_onRow = false;
            return false;
        }
        if (!sqlite3_stmt_busy(m_stmt)) {
            // Let go by the rollback of a refused transaction: stepped again it would start over.
            m_onRow = false;
            m_done = true;
            throw DbError(QStringLiteral("读取已随事务的撤销中断，请重试。"));
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_onRow = false;
        m_done = true;
        if (rc != SQLITE_DONE) {
            const DbError e = native::liteError(m_c.liteHandle());
            sqlite3_reset(m_stmt);
            throw e;
        }
        sqlite3_reset(m_stmt);
        return false;
    }
    if (!m_res)
        return false;
    if (m_row + 1 < m_rows) {
        ++m_row;
        return true;
    }
    if (m_streaming) {
        // The next row of the run, one result each.
        PQclear(m_res);
        m_res = PQgetResult(m_c.pgHandle());
        const ExecStatusType st = m_res ? PQresultStatus(m_res) : PGRES_TUPLES_OK;
        if (st == PGRES_SINGLE_TUPLE) {
            m_row = 0;
            m_rows = 1;
            return true;
        }
        m_row = m_rows = 0;
        if (st != PGRES_TUPLES_OK) {
            const DbError e = native::pgError(m_c.pgHandle(), m_res);
            PQclear(m_res);
            m_res = nullptr;
            endStream();
            throw m_c.lostBy(e) ? Connection::lostError(e) : e;
        }
        // The last result has no row; the fields stay readable.
        endStream();
        return false;
    }
    m_row = m_rows;
    return false;
}

bool Query::rowReady()
{
    if (!m_streaming || m_row + 1 < m_rows)
        return true;
    PGconn *pg = m_c.pgHandle();
    if (!pg || !PQisBusy(pg))
        return true;
    // What the server has sent so far, read without waiting.
    if (!PQconsumeInput(pg))
        return true;
    return !PQisBusy(pg);
}

int Query::indexOf(const QString &field) const
{
    for (int i = 0; i < int(m_fields.size()); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::indexOrThrow(const QString &field) const
{
    const int i = indexOf(field);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(field));
    return i;
}

QVariant Query::value(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        return {};
    if (m_stmt)
        return m_onRow ? native::liteValue(m_stmt, index) : QVariant();
    if (m_res && m_row >= 0 && m_row < m_rows)
        return native::pgValue(m_res, m_row, index, m_oids[index]);
    return {};
}

QVariant Query::value(const QString &field) const { return value(indexOrThrow(field)); }

bool Query::isNull(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        return true;
    if (m_stmt)
        return !m_onRow || sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
    if (m_res && m_row >= 0 && m_row < m_rows)
        return PQgetisnull(m_res, m_row, index);
    return true;
}

bool Query::textBytes(int index, const char **data, int *size) const
{
    if (index < 0 || index >= int(m_fields.size()))
        return false;
    if (m_stmt) {
        if (!m_onRow || sqlite3_column_type(m_stmt, index) != SQLITE_TEXT)
            return false;
        *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        *size = sqlite3_column_bytes(m_stmt, index);
        return true;
    }
    if (!m_res || m_row < 0 || m_row >= m_rows || PQgetisnull(m_res, m_row, index)
        || m_types[index].id() != QMetaType::QString)
        return false;
    *data = PQgetvalue(m_res, m_row, index);
    *size = PQgetlength(m_res, m_row, index);
    return true;
}

void Query::storeRow(Cells::Writer &&row) const
{
    if (m_stmt) {
        if (m_onRow)
            native::liteCells(m_stmt, int(m_fields.size()), row);
    } else if (m_res && m_row >= 0 && m_row < m_rows) {
        native::pgCells(m_res, m_row, m_oids, row);
    }
}

Money Query::money(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        return {};
    if (m_stmt)
        return m_onRow ? Money::fromRaw(native::liteMoney(m_stmt, index)) : Money();
    if (m_res && m_row >= 0 && m_row < m_rows)
        return Money::fromRaw(native::pgMoney(m_res, m_row, index, m_oids[index]));
    return {};
}

bool Query::toBool(const QString &field) const { return variantToBool(value(field)); }

QDateTime Query::dateTime(const QString &field) const { return variantToDateTime(value(field)); }

QMetaType Query::fieldType(int index) const
{
    return index >= 0 && index < int(m_types.size()) ? m_types[index] : QMetaType();
}

QVariant Query::lastInsertId() const
{
    if (m_c.isSQLite())
        return QVariant(qlonglong(m_lastId));
    return {};
}

} // namespace db
