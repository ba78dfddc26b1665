#include "platform/db/DataSet.h"

#include <QCollator>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace db {

DataSet &DataSet::bind(const QString &name, const QVariant &value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &b : m_binds) {
        if (b.first == key) {
            b.second = value;
            return *this;
        }
    }
    m_binds.emplace_back(key, value);
    return *this;
}

namespace {
// A list read in chunks: the rows of the first screen at Open, then rows for this long at
// a time on the event loop.
int FirstScreenRows = 150;
constexpr qint64 ChunkNs = 12'000'000;
constexpr int ChunkRows = 4096;   // rows a chunk takes of a reader thread's at the most
constexpr int ServerWaitMs = 5;   // between looks at a server that has sent nothing new

std::function<void(const QString &)> &readFailureHandler()
{
    static std::function<void(const QString &)> fn;
    return fn;
}

std::function<void()> &laterReadFault()
{
    static std::function<void()> fn;
    return fn;
}

} // namespace

// SQLite: the rows of a select read on a thread of their own, on a side connection, so that
// no step of the engine (a whole year grouped, say) holds the window; they come over in
// batches, the first one the first screen. The one statement reads one snapshot of the file.
struct RowWorker {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::unique_ptr<Cells>> batches;   // read, not taken yet
    bool started = false;    // the fields are known
    bool finished = false;
    std::optional<DbError> failure;
    QStringList fields;
    std::vector<QMetaType> types;
    std::atomic<bool> stop{false};
    std::thread thread;

    void run(Connection &side, const QString &sql, const Binds &binds, int firstRows, int maxRecords)
    {
        try {
            Query q(side, sql);
            q.binds(binds);
            q.exec();
            {
                std::lock_guard lock(m);
                fields = q.fieldNames();
                for (int i = 0; i < q.fieldCount(); ++i)
                    types.push_back(q.fieldType(i));
                started = true;
            }
            cv.notify_all();
            auto batch = std::make_unique<Cells>();
            batch->reset(q.fieldCount());
            QElapsedTimer clock;
            clock.start();
            int total = 0;
            const auto hand = [&] {
                {
                    std::lock_guard lock(m);
                    batches.push_back(std::move(batch));
                }
                cv.notify_all();
                batch = std::make_unique<Cells>();
                batch->reset(q.fieldCount());
                clock.restart();
            };
            while (!stop.load(std::memory_order_relaxed)) {
                if (maxRecords > 0 && total >= maxRecords)
                    break;
                if (!q.next())
                    break;
                q.storeRow(batch->append());
                ++total;
                // The first screen as soon as it is read, then what a few milliseconds read, in
                // batches of a quarter of a chunk at the most.
                if (total == firstRows
                    || (total > firstRows && (batch->rows() >= ChunkRows / 4
                                              || ((total & 63) == 0 && clock.nsecsElapsed() > ChunkNs / 2))))
                    hand();
            }
            // The last rows and the end together: a set read whole at once is whole at Open.
            std::lock_guard lock(m);
            if (batch->rows() > 0)
                batches.push_back(std::move(batch));
            finished = true;
        } catch (const DbError &e) {
            std::lock_guard lock(m);
            failure = e;
            finished = true;
        } catch (const std::exception &e) {
            std::lock_guard lock(m);
            failure = DbError(QString::fromLocal8Bit(e.what()));
            finished = true;
        }
        cv.notify_all();
    }
};

struct DataSet::Reader final : StatementOwner {
    // `side`: a session of the set's connection the rows come from (read on a thread for SQLite).
    Reader(DataSet &ds, Connection &c, std::unique_ptr<Connection> side) : ds(ds), conn(c), side(std::move(side)) {}
    ~Reader()
    {
        if (timer) {
            // The timer may be the one whose timeout is running now.
            timer->stop();
            QObject::disconnect(timer, nullptr, nullptr, nullptr);
            timer->deleteLater();
        }
        if (registered)
            conn.removeReader(this);
        if (waiting)
            QGuiApplication::restoreOverrideCursor();
        if (worker) {
            // A statement still stepping is stopped where it is.
            worker->stop = true;
            if (side->liteHandle())
                sqlite3_interrupt(side->liteHandle());
            if (worker->thread.joinable())
                worker->thread.join();
        }
        q.reset();   // a server's run still going is cancelled
        if (side)
            conn.keepSide(std::move(side));
    }
    void releaseStatements() override {}
    // A write on the connection is coming: the rest is read first.
    void finishRead() override { ds.FetchAll(); }

    DataSet &ds;
    Connection &conn;
    std::unique_ptr<Connection> side;
    std::unique_ptr<Query> q;             // the select read on this thread
    std::unique_ptr<RowWorker> worker;    // or read on a thread of its own
    QTimer *timer = nullptr;   // made when rows are left for the event loop
    bool serverBusy = false;   // the last chunk stopped at a row not read yet
    bool registered = false;
    bool waiting = false;
};

DataSet::DataSet() = default;
DataSet::DataSet(Connection *c) : m_conn(c) {}
DataSet::~DataSet() { stopReading(); }

void DataSet::setReadFailureHandler(std::function<void(const QString &message)> fn)
{
    readFailureHandler() = std::move(fn);
}

void DataSet::setLaterReadFault(std::function<void()> fault)
{
    laterReadFault() = std::move(fault);
}

void DataSet::tellReadFailure(const QString &message)
{
    if (const auto fn = readFailureHandler())
        fn(message);
    else
        qWarning("%s", qPrintable(message));
}

void DataSet::setFirstScreenRows(int rows)
{
    FirstScreenRows = rows > 0 ? rows : 150;
}

int DataSet::firstScreenRows() { return FirstScreenRows; }

void DataSet::stopReading()
{
    m_reader.reset();
}

// Reads up to limit rows (0: no limit, -1: for one chunk's time) onto the end of the set;
// true when the select has no more.
bool DataSet::readRows(int limit)
{
    if (m_reader->worker)
        return takeRows(limit);
    Query &q = *m_reader->q;
    QElapsedTimer clock;
    if (limit < 0)
        clock.start();
    const int first = m_cells.rows();
    bool done = false;
    m_reader->serverBusy = false;
    try {
        if (first > 0 && laterReadFault())
            laterReadFault()();
        for (int got = 0;; ++got) {
            if (limit > 0 && got >= limit)
                break;
            // A chunk on the event loop never waits for the server (still grouping, say): the
            // window goes on answering and the next chunk looks again.
            if (limit < 0 && !q.rowReady()) {
                m_reader->serverBusy = true;
                break;
            }
            if (limit < 0 && (got & 255) == 255 && clock.nsecsElapsed() > ChunkNs)
                break;
            if (m_maxRecords > 0 && first + got >= m_maxRecords) {
                done = true;
                break;
            }
            if (!q.next()) {
                done = true;
                break;
            }
            q.storeRow(m_cells.append());
        }
    } catch (...) {
        // The rows of a chunk that failed were never shown.
        m_cells.truncate(first);
        throw;
    }
    return rowsRead(first, done);
}

// The worker's rows taken: the first batch (limit > 0), all once it is done (0), or what it
// has read so far (-1).
bool DataSet::takeRows(int limit)
{
    RowWorker &w = *m_reader->worker;
    const int first = m_cells.rows();
    m_reader->serverBusy = false;
    if (first > 0 && laterReadFault())
        laterReadFault()();
    std::vector<std::unique_ptr<Cells>> batches;
    bool done = false;
    std::optional<DbError> failure;
    {
        std::unique_lock lock(w.m);
        if (limit > 0)
            w.cv.wait(lock, [&] { return w.finished || !w.batches.empty(); });
        else if (limit == 0)
            w.cv.wait(lock, [&] { return w.finished; });
        // A chunk on the event loop takes a few thousand rows, so that the views told of them
        // answer within its time; what is left waits for the next.
        std::size_t n = 0;
        if (limit > 0)
            n = w.batches.empty() ? 0 : 1;
        else if (limit == 0)
            n = w.batches.size();
        else
            for (int rows = 0; n < w.batches.size() && rows < ChunkRows; ++n)
                rows += w.batches[n]->rows();
        for (std::size_t i = 0; i < n; ++i)
            batches.push_back(std::move(w.batches[i]));
        w.batches.erase(w.batches.begin(), w.batches.begin() + std::ptrdiff_t(n));
        done = w.finished && w.batches.empty();
        if (done)
            failure = w.failure;
    }
    // The rows of a read that failed were never shown.
    if (failure)
        throw *failure;
    for (const std::unique_ptr<Cells> &b : batches)
        m_cells.takeRows(*b);
    if (!done && batches.empty())
        m_reader->serverBusy = true;
    return rowsRead(first, done);
}

// Rows from `first` on are in: the views are told; the read ends when `done`.
bool DataSet::rowsRead(int first, bool done)
{
    const int got = m_cells.rows() - first;
    if (got == 0) {
        if (done)
            stopReading();
        return done;
    }
    // The new rows are in the cells already; views ask for them only once told.
    const bool tell = m_active;
    if (tell)
        notify(DataSetChange::RowsInserted, true, first, got);
    fillCalc(first);
    if (done)
        stopReading();   // before the views hear of the last rows: the set is whole then
    if (tell)
        notify(DataSetChange::RowsInserted, false, first, got);
    return done;
}

void DataSet::fillCalc(int firstRow)
{
    if (m_calcFirst >= 0 && m_calcFill)
        for (int r = firstRow; r < m_cells.rows(); ++r)
            m_calcFill(*this, r);
}

void DataSet::readChunk()
{
    if (!m_reader)
        return;
    try {
        if (readRows(-1)) {
            stopReading();
            notify(DataSetChange::ReadDone, false);
            return;
        }
    } catch (const DbError &e) {
        // The rows read stay; the failure is shown, as any failed read is.
        stopReading();
        notify(DataSetChange::ReadDone, false);
        // A copy: the handler's box runs an event loop in which its page may go.
        if (const auto own = m_onReadFailure)
            own(e.message());
        else
            tellReadFailure(e.message());
        return;
    }
    // A view told of the chunk may have had the rest read already.
    if (m_reader && m_reader->timer)
        m_reader->timer->start(m_reader->serverBusy ? ServerWaitMs : 0);
}

void DataSet::FetchAll()
{
    if (!m_reader)
        return;
    // The guard's window may let a chunk on the event loop end the read (or fail it) first.
    bool read = false;
    const auto rest = [&] {
        if (m_reader) {
            readRows(0);
            read = true;
        }
    };
    try {
        if (const auto guard = m_restGuard)
            guard(rest);
        else
            rest();
    } catch (const DbError &e) {
        stopReading();
        notify(DataSetChange::ReadDone, false);
        // The set's owner tells it in its own words, and decides what stays of the rows.
        if (const auto own = m_onReadFailure) {
            own(e.message());
            return;
        }
        throw;
    } catch (...) {
        stopReading();
        notify(DataSetChange::ReadDone, false);
        throw;
    }
    if (!read)
        return;
    stopReading();
    notify(DataSetChange::ReadDone, false);
}

void DataSet::Open()
{
    if (!m_conn && m_sql.isEmpty() && !m_memFields.isEmpty()) {
        CreateDataSet(m_memFields, m_memTypes);
        return;
    }
    if (!m_conn)
        throw DbError(QStringLiteral("数据集没有连接"));
    Close();
    // A list read in parts reads on a session of its own: nothing of the connection waits for
    // its rest, and on SQLite no step of its statement runs on the window's thread.
    std::unique_ptr<Connection> side = m_chunked ? m_conn->takeSide() : nullptr;
    const bool threaded = side && side->isSQLite();
    auto reader = std::make_unique<Reader>(*this, *m_conn, std::move(side));
    QStringList fields;
    std::vector<QMetaType> types;
    if (threaded) {
        reader->worker = std::make_unique<RowWorker>();
        RowWorker &w = *reader->worker;
        w.thread = std::thread([&w, c = reader->side.get(), sql = m_sql, binds = m_binds, rows = FirstScreenRows,
                                max = m_maxRecords] { w.run(*c, sql, binds, rows, max); });
        std::unique_lock lock(w.m);
        w.cv.wait(lock, [&] { return w.started || w.finished; });
        if (!w.started) {
            const DbError e = w.failure.value_or(DbError(QStringLiteral("读取数据失败")));
            lock.unlock();
            reader.reset();
            throw e;
        }
        fields = w.fields;
        types = w.types;
    } else {
        reader->q = std::make_unique<Query>(reader->side ? *reader->side : *m_conn, m_sql);
        Query &q = *reader->q;
        q.setStreamed(m_chunked);
        q.binds(m_binds);
        q.exec();
        fields = q.fieldNames();
        for (int i = 0; i < q.fieldCount(); ++i)
            types.push_back(q.fieldType(i));
    }
    m_reader = std::move(reader);
    try {
        // Views hear of the rows once they are in: the first screen of a list read in
        // chunks, all of any other set.
        m_fields = fields;
        m_types = std::move(types);
        addCalcFields();
        m_cells.reset(int(m_fields.size()));
        // Whatever runs on the connection from now on (a view told of the rows, say), the
        // rest is read first.
        // (A server's side session holds nothing of the connection up.)
        if (m_reader->side && !m_reader->worker)
            m_conn->addSideReader(m_reader.get());
        else
            m_conn->addReader(m_reader.get());
        m_reader->registered = true;
        readRows(m_chunked ? FirstScreenRows : 0);
    } catch (...) {
        stopReading();
        m_fields.clear();
        m_types.clear();
        m_cells.reset(0);
        m_calcFirst = -1;
        throw;
    }
    resetRows([&] {
        m_active = true;
        m_cur = m_cells.empty() ? -1 : 0;
        m_eof = m_bof = m_cells.empty();
    });
    if (!m_reader)
        return;
    // The rest follows on the event loop; a write on the connection or a caller that needs
    // the whole set reads it at once.
    Reader &r = *m_reader;
    r.timer = new QTimer;
    r.timer->setSingleShot(true);
    QObject::connect(r.timer, &QTimer::timeout, [this] { readChunk(); });
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        r.waiting = true;
    }
    r.timer->start(0);
}

void DataSet::setCalcFields(const QStringList &names, std::function<void(DataSet &, int row)> fill)
{
    m_calcNames = names;
    m_calcFill = std::move(fill);
}

void DataSet::addCalcFields()
{
    m_calcFirst = -1;
    if (m_calcNames.isEmpty())
        return;
    m_calcFirst = int(m_fields.size());
    m_fields += m_calcNames;
    m_types.resize(m_fields.size());
}

QVariant DataSet::Value(int row, const QString &field) const { return Value(row, FieldIndex(field)); }

void DataSet::setCalcValue(int row, const QString &field, const QVariant &value)
{
    setCalcValue(row, fieldIndexOrThrow(field), value);
}

void DataSet::setCalcValue(int row, int column, const QVariant &value)
{
    if (row >= 0 && row < m_cells.rows() && column >= 0 && column < m_cells.columns())
        m_cells.set(row, column, value);
}

void DataSet::Close()
{
    stopReading();
    if (!m_active && m_cells.empty() && m_fields.isEmpty())
        return;
    resetRows([&] {
        m_active = false;
        m_cells.reset(0);
        m_fields.clear();
        m_types.clear();
        m_cur = -1;
        m_eof = m_bof = true;
        m_sortField.clear();
        m_sortDesc = false;
        m_state = dsBrowse;
        m_calcFirst = -1;
    });
}

void DataSet::resetRows(const std::function<void()> &change)
{
    notify(DataSetChange::Reset, true);
    change();
    notify(DataSetChange::Reset, false);
}

void DataSet::notify(DataSetChange::Kind kind, bool before, int first, int count)
{
    if (m_listeners.empty())
        return;
    const DataSetChange c{kind, before, first, count};
    // A listener may remove itself while it is told.
    const auto listeners = m_listeners;
    for (const auto &l : listeners)
        l.second(c);
}

int DataSet::addListener(std::function<void(const DataSetChange &)> fn)
{
    m_listeners.emplace_back(m_nextListener, std::move(fn));
    return m_nextListener++;
}

void DataSet::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const auto &l) { return l.first == id; });
}

QMetaType DataSet::FieldType(int column) const
{
    return column >= 0 && column < int(m_types.size()) ? m_types[column] : QMetaType();
}

bool DataSet::IsTextField(int column) const
{
    const int id = FieldType(column).id();
    if (id == QMetaType::QString)
        return true;
    if (id != QMetaType::UnknownType)
        return false;
    // Without a driver type the first non-empty value tells.
    if (column < 0 || column >= m_cells.columns())
        return false;
    for (int r = 0; r < m_cells.rows(); ++r)
        if (!m_cells.isNull(r, column))
            return m_cells.typeId(r, column) == QMetaType::QString;
    return false;
}

void DataSet::CreateDataSet(const QStringList &fields, const std::vector<QMetaType> &types)
{
    stopReading();
    resetRows([&] {
        m_memFields = fields;
        m_memTypes = types;
        m_calcFirst = -1;
        m_fields = fields;
        m_types = types;
        m_types.resize(fields.size());
        m_cells.reset(int(fields.size()));
        m_active = true;
        m_cur = -1;
        m_eof = m_bof = true;
        m_sortField.clear();
        m_state = dsBrowse;
    });
}

void DataSet::EmptyDataSet()
{
    stopReading();
    resetRows([&] {
        m_cells.reset(int(m_fields.size()));
        m_cur = -1;
        m_eof = m_bof = true;
        m_state = dsBrowse;
    });
}

void DataSet::AppendRecord(const QVariantList &values)
{
    settle();
    const int at = m_cells.rows();
    notify(DataSetChange::RowsInserted, true, at, 1);
    m_cells.setRow(m_cells.appendRow(), values);
    fillCalc(at);
    notify(DataSetChange::RowsInserted, false, at, 1);
    setCur(at);
}

void DataSet::ReplaceRecord(int row, const QVariantList &values)
{
    settle();
    if (row < 0 || row >= m_cells.rows())
        return;
    m_cells.setRow(row, values);
    if (m_calcFirst >= 0 && m_calcFill)
        m_calcFill(*this, row);
    notify(DataSetChange::RowChanged, false, row, 1);
}

void DataSet::LoadRows(std::vector<QVariantList> rows)
{
    stopReading();
    resetRows([&] {
        m_cells.reset(int(m_fields.size()));
        for (const QVariantList &row : rows)
            m_cells.setRow(m_cells.appendRow(), row);
        m_state = dsBrowse;
        m_cur = -1;
        m_eof = m_bof = m_cells.empty();
    });
    if (!m_cells.empty())
        setCur(0);
}

std::vector<QVariantList> DataSet::Rows() const
{
    settle();
    std::vector<QVariantList> rows;
    rows.reserve(std::size_t(m_cells.rows()));
    for (int r = 0; r < m_cells.rows(); ++r)
        rows.push_back(m_cells.row(r));
    return rows;
}

bool DataSet::IsNull(int row, int column) const
{
    if (m_reader && row >= m_cells.rows())
        settle();
    if (row < 0 || row >= m_cells.rows() || column < 0 || column >= m_cells.columns())
        return true;
    return m_cells.isNull(row, column);
}

void DataSet::setUpdateTable(const QString &table, const QString &keyField)
{
    m_updTable = table;
    m_updKey = keyField;
}

int DataSet::fieldIndexOrThrow(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(name));
    return i;
}

void DataSet::Append()
{
    settle();
    if (!m_active)
        throw DbError(QStringLiteral("数据集没有打开"));
    if (m_state != dsBrowse)
        Cancel();
    AppendRecord({});
    m_state = dsInsert;
    m_dirty.assign(m_fields.size(), false);
}

void DataSet::Edit()
{
    settle();
    if (m_cur < 0)
        throw DbError(QStringLiteral("数据集没有当前记录"));
    if (m_state != dsBrowse)
        return;
    m_saved = m_cells.row(m_cur);
    m_dirty.assign(m_fields.size(), false);
    m_state = dsEdit;
}

void DataSet::setFieldValue(const QString &name, const QVariant &value)
{
    settle();
    const int i = fieldIndexOrThrow(name);
    if (m_cur < 0)
        throw DbError(QStringLiteral("数据集没有当前记录"));
    if (m_state == dsBrowse)
        Edit();
    m_cells.set(m_cur, i, value);
    m_dirty[i] = true;
    notify(DataSetChange::RowChanged, false, m_cur, 1);
}

void DataSet::Post()
{
    settle();
    if (m_state == dsBrowse)
        return;
    if (!m_updTable.isEmpty()) {
        if (!m_conn)
            throw DbError(QStringLiteral("数据集没有连接"));
        // Column names come from the select's own fields, never from input.
        QStringList cols, params;
        Binds binds;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_dirty[i] || isCalc(i))
                continue;
            const QString p = QStringLiteral(":f%1").arg(i);
            cols << m_fields[i];
            params << p;
            binds.emplace_back(p, m_cells.value(m_cur, i));
        }
        const int key = m_updKey.isEmpty() ? -1 : FieldIndex(m_updKey);
        if (m_state == dsInsert) {
            if (cols.isEmpty())
                throw DbError(QStringLiteral("没有要保存的字段"));
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(m_updTable, cols.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
            const bool readKey = key >= 0 && !m_dirty[key];
            if (readKey && m_conn->engine() == Engine::PostgreSQL)
                sql += QStringLiteral(" RETURNING ") + m_fields[key];
            Query q(*m_conn, sql);
            q.binds(binds);
            q.exec();
            if (readKey) {
                if (m_conn->engine() == Engine::PostgreSQL) {
                    if (q.next())
                        m_cells.set(m_cur, key, q.value(0));
                } else {
                    m_cells.set(m_cur, key, q.lastInsertId());
                }
            }
        } else if (!cols.isEmpty()) {
            if (key < 0)
                throw DbError(QStringLiteral("数据集没有主键"));
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i)
                sets << cols[i] + QStringLiteral(" = ") + params[i];
            binds.emplace_back(QStringLiteral(":oldKey"), m_saved[key]);
            Transaction t(*m_conn);
            // What this change writes must still be as the set read it: another workstation
            // may have changed the row (or removed it) since, and that is never undone unseen.
            Query stored(*m_conn, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :oldKey%4")
                                      .arg(cols.join(QLatin1Char(',')), m_updTable, m_fields[key],
                                           m_conn->isSQLite() ? QString() : QStringLiteral(" FOR UPDATE")));
            stored.bind(QStringLiteral(":oldKey"), m_saved[key]).exec();
            bool same = stored.next();
            for (int i = 0, c = 0; same && i < m_fields.size(); ++i)
                if (m_dirty[i] && !isCalc(i))
                    same = sameStoredValue(stored.value(c++), m_saved[i]);
            if (!same)
                throw RowChanged();
            Query q(*m_conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :oldKey")
                                 .arg(m_updTable, sets.join(QStringLiteral(", ")), m_fields[key]));
            q.binds(binds);
            q.exec();
            t.commit();
        }
    }
    m_state = dsBrowse;
    m_saved.clear();
    if (m_calcFirst >= 0 && m_calcFill)
        m_calcFill(*this, m_cur);
    notify(DataSetChange::RowChanged, false, m_cur, 1);
}

void DataSet::Cancel()
{
    if (m_state == dsInsert) {
        const int at = m_cur;
        m_state = dsBrowse;
        notify(DataSetChange::RowsRemoved, true, at, 1);
        m_cells.removeRow(at);
        notify(DataSetChange::RowsRemoved, false, at, 1);
        setCur(at - 1 < 0 ? 0 : at - 1);
    } else if (m_state == dsEdit) {
        m_cells.setRow(m_cur, m_saved);
        m_state = dsBrowse;
        notify(DataSetChange::RowChanged, false, m_cur, 1);
    }
    m_saved.clear();
}

void DataSet::Delete()
{
    settle();
    if (m_cur < 0)
        throw DbError(QStringLiteral("数据集没有当前记录"));
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_state == dsEdit)
        Cancel();
    if (!m_updTable.isEmpty()) {
        const int key = FieldIndex(m_updKey);
        if (!m_conn || key < 0)
            throw DbError(QStringLiteral("数据集没有主键"));
        Query q(*m_conn, QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(m_updTable, m_fields[key]));
        q.bind(QStringLiteral(":key"), m_cells.value(m_cur, key));
        q.exec();
    }
    const int at = m_cur;
    notify(DataSetChange::RowsRemoved, true, at, 1);
    m_cells.removeRow(at);
    notify(DataSetChange::RowsRemoved, false, at, 1);
    setCur(at >= m_cells.rows() ? m_cells.rows() - 1 : at);
}

void DataSet::setCur(int row)
{
    const int old = m_cur;
    if (m_cells.empty()) {
        m_cur = -1;
        m_eof = m_bof = true;
    } else {
        m_cur = std::clamp(row, 0, m_cells.rows() - 1);
        m_eof = m_bof = false;
    }
    if (m_cur != old)
        notify(DataSetChange::CurrentChanged, false, m_cur, 1);
}

void DataSet::First() { setCur(0); }
void DataSet::Last()
{
    settle();
    setCur(m_cells.rows() - 1);
}

void DataSet::Next()
{
    if (m_reader && m_cur >= m_cells.rows() - 1)
        settle();   // a walk reaches the rows still to be read
    if (m_cells.empty() || m_cur >= m_cells.rows() - 1) {
        m_eof = true;
        return;
    }
    ++m_cur;
    m_bof = false;
    notify(DataSetChange::CurrentChanged, false, m_cur, 1);
}

void DataSet::Prior()
{
    if (m_cells.empty() || m_cur <= 0) {
        m_bof = true;
        return;
    }
    --m_cur;
    m_eof = false;
    notify(DataSetChange::CurrentChanged, false, m_cur, 1);
}

void DataSet::MoveBy(int n)
{
    for (; n > 0; --n) Next();
    for (; n < 0; ++n) Prior();
}

void DataSet::setRecNo(int row)
{
    if (m_reader && row >= m_cells.rows())
        settle();
    setCur(row);
}

int DataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSet::FieldByName(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在").arg(name));
    if (m_cur < 0)
        return {};
    return m_cells.value(m_cur, i);
}

QVariant DataSet::Value(int row, int column) const
{
    if (m_reader && row >= m_cells.rows())
        settle();
    if (row < 0 || row >= m_cells.rows() || column < 0 || column >= m_cells.columns())
        return {};
    return m_cells.value(row, column);
}

bool DataSet::Locate(const QString &field, const QVariant &value, bool caseInsensitive)
{
    settle();
    const int col = FieldIndex(field);
    if (col < 0)
        return false;
    const QString wanted = value.toString();
    const QByteArray wantedUtf8 = wanted.toUtf8();
    for (int r = 0; r < m_cells.rows(); ++r) {
        bool match;
        const char *text = nullptr;
        int size = 0;
        if (!caseInsensitive && m_cells.text(r, col, &text, &size))
            match = QByteArrayView(text, size) == QByteArrayView(wantedUtf8);
        else if (caseInsensitive)
            match = m_cells.value(r, col).toString().compare(wanted, Qt::CaseInsensitive) == 0;
        else
            match = m_cells.value(r, col).toString() == wanted;
        if (match) {
            setCur(r);
            return true;
        }
    }
    return false;
}

void DataSet::Sort(const QString &field, bool descending)
{
    settle();
    const int col = FieldIndex(field);
    if (col < 0)
        return;
    const int n = m_cells.rows();
    // Each key is read out once, not once per comparison, and texts go into one buffer, so
    // a sort of many rows makes no value per row.
    struct Key {
        double number = 0;
        qsizetype at = 0;     // the text in texts
        qsizetype size = 0;
        bool null = false;
        bool text = false;
        bool isNumber = false;
    };
    std::vector<Key> keys(static_cast<std::size_t>(n));
    bool needTexts = false;
    for (int r = 0; r < n; ++r) {
        Key &k = keys[std::size_t(r)];
        k.null = m_cells.isNull(r, col);
        const int type = m_cells.typeId(r, col);
        k.text = type == QMetaType::QString || type == QMetaType::QByteArray;
        if (!k.text) {
            bool ok = false;
            k.number = m_cells.value(r, col).toDouble(&ok);
            k.isNumber = ok;
        }
        needTexts = needTexts || (!k.null && (k.text || !k.isNumber));
    }
    QString texts;
    if (needTexts) {
        for (int r = 0; r < n; ++r) {
            Key &k = keys[std::size_t(r)];
            k.at = texts.size();
            const char *utf8 = nullptr;
            int size = 0;
            if (m_cells.text(r, col, &utf8, &size))
                texts += QString::fromUtf8(utf8, size);
            else if (!k.null || !k.text)
                texts += m_cells.value(r, col).toString();
            k.size = texts.size() - k.at;
        }
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    auto textLess = [&](const Key &x, const Key &y) {
        return collator.compare(QStringView(texts).mid(x.at, x.size), QStringView(texts).mid(y.at, y.size)) < 0;
    };
    auto less = [&](int a, int b) {
        const Key &x = keys[std::size_t(a)];
        const Key &y = keys[std::size_t(b)];
        if (x.null != y.null)
            return x.null;
        if (x.null)
            return false;
        if (x.text)
            return textLess(x, y);
        if (x.isNumber && y.isNumber)
            return x.number < y.number;
        return textLess(x, y);
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? less(b, a) : less(a, b);
    });
    keys = {};
    texts = QString();
    resetRows([&] {
        int newCur = -1;
        for (int i = 0; i < n; ++i)
            if (order[std::size_t(i)] == m_cur)
                newCur = i;
        m_cells.reorder(order);
        m_sortField = field;
        m_sortDesc = descending;
        m_cur = m_cells.empty() ? -1 : (newCur < 0 ? 0 : newCur);
    });
}

} // namespace db
