#include "platform/db/DataSet.h"

#include <QCollator>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>
#include <numeric>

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
constexpr int FirstScreenRows = 150;
constexpr qint64 ChunkNs = 12'000'000;
constexpr int SharedTexts = 64;

std::function<void(const QString &)> &readFailureHandler()
{
    static std::function<void(const QString &)> fn;
    return fn;
}

// A text repeated down a column (a unit, a state, an operator) is held once; a column whose
// first values are all distinct is left alone. Texts are matched on their bytes, before a
// string is made of them.
struct SharedTexts_ {
    QHash<QByteArray, QString> texts;
    bool off = false;
    int hits = 0;
    int misses = 0;
};
} // namespace

struct DataSet::Reader final : StatementOwner {
    Reader(DataSet &ds, Connection &c, const QString &sql) : ds(ds), conn(c), q(c, sql) {}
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
    }
    void releaseStatements() override {}
    // A write on the connection is coming: the rest is read first.
    void finishRead() override { ds.FetchAll(); }

    DataSet &ds;
    Connection &conn;
    Query q;
    std::vector<SharedTexts_> shared;
    QTimer *timer = nullptr;   // made when rows are left for the event loop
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

void DataSet::stopReading()
{
    m_reader.reset();
}

// Reads up to limit rows (0: no limit, -1: for one chunk's time) onto the end of the set;
// true when the select has no more.
bool DataSet::readRows(int limit)
{
    Query &q = m_reader->q;
    const int n = int(m_fields.size()) - int(m_calcFirst >= 0 ? m_calcNames.size() : 0);
    const int calc = m_calcFirst >= 0 ? int(m_calcNames.size()) : 0;
    std::vector<SharedTexts_> &shared = m_reader->shared;
    QElapsedTimer clock;
    if (limit < 0)
        clock.start();
    const int first = int(m_rows.size());
    std::vector<QVariantList> rows;
    bool done = false;
    for (int got = 0;; ++got) {
        if (limit > 0 && got >= limit)
            break;
        if (limit < 0 && (got & 255) == 255 && clock.nsecsElapsed() > ChunkNs)
            break;
        if (m_maxRecords > 0 && first + int(rows.size()) >= m_maxRecords) {
            done = true;
            break;
        }
        if (!q.next()) {
            done = true;
            break;
        }
        QVariantList row;
        row.reserve(n + calc);
        for (int i = 0; i < n; ++i) {
            SharedTexts_ &sh = shared[i];
            const char *text = nullptr;
            int size = 0;
            if (!sh.off && q.textBytes(i, &text, &size)) {
                const auto it = sh.texts.constFind(QByteArray::fromRawData(text, size));
                if (it != sh.texts.constEnd()) {
                    ++sh.hits;
                    row.append(QVariant(*it));
                    continue;
                }
                QString s = QString::fromUtf8(text, size);
                if (sh.texts.size() < SharedTexts)
                    sh.texts.insert(QByteArray(text, size), s);
                // Mostly new texts: looking them up costs more than it saves.
                else if (first + int(rows.size()) < 4 * SharedTexts || (++sh.misses > 1024 && sh.misses > sh.hits))
                    sh.off = true;
                row.append(QVariant(std::move(s)));
                continue;
            }
            row.append(q.value(i));
        }
        for (int i = 0; i < calc; ++i)
            row.append(QVariant());
        rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        if (done)
            stopReading();
        return done;
    }
    const bool tell = m_active;
    if (tell)
        notify(DataSetChange::RowsInserted, true, first, int(rows.size()));
    if (m_rows.empty())
        m_rows = std::move(rows);
    else
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    fillCalc(first);
    if (done)
        stopReading();   // before the views hear of the last rows: the set is whole then
    if (tell)
        notify(DataSetChange::RowsInserted, false, first, int(m_rows.size()) - first);
    return done;
}

void DataSet::fillCalc(int firstRow)
{
    if (m_calcFirst >= 0 && m_calcFill)
        for (int r = firstRow; r < int(m_rows.size()); ++r)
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
        if (readFailureHandler())
            readFailureHandler()(e.message());
        else
            qWarning("%s", e.what());
        return;
    }
    m_reader->timer->start(0);
}

void DataSet::FetchAll()
{
    if (!m_reader)
        return;
    try {
        readRows(0);
    } catch (...) {
        stopReading();
        notify(DataSetChange::ReadDone, false);
        throw;
    }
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
    auto reader = std::make_unique<Reader>(*this, *m_conn, m_sql);
    reader->q.binds(m_binds);
    reader->q.exec();
    const QStringList fields = reader->q.fieldNames();
    std::vector<QMetaType> types;
    for (int i = 0; i < reader->q.fieldCount(); ++i)
        types.push_back(reader->q.fieldType(i));
    reader->shared.resize(fields.size());
    m_reader = std::move(reader);
    try {
        // Views hear of the rows once they are in: the first screen of a list read in
        // chunks, all of any other set.
        m_fields = fields;
        m_types = std::move(types);
        m_rows.clear();
        addCalcFields();
        readRows(m_chunked ? FirstScreenRows : 0);
    } catch (...) {
        stopReading();
        m_fields.clear();
        m_types.clear();
        m_rows.clear();
        m_calcFirst = -1;
        throw;
    }
    resetRows([&] {
        m_active = true;
        m_cur = m_rows.empty() ? -1 : 0;
        m_eof = m_bof = m_rows.empty();
    });
    if (!m_reader)
        return;
    // The rest follows on the event loop; a write on the connection or a caller that needs
    // the whole set reads it at once.
    Reader &r = *m_reader;
    r.timer = new QTimer;
    r.timer->setSingleShot(true);
    QObject::connect(r.timer, &QTimer::timeout, [this] { readChunk(); });
    m_conn->addReader(&r);
    r.registered = true;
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
    for (auto &row : m_rows)
        for (int i = 0; i < m_calcNames.size(); ++i)
            row << QVariant();
    fillCalc(0);
}

QVariant DataSet::Value(int row, const QString &field) const { return Value(row, FieldIndex(field)); }

void DataSet::setCalcValue(int row, const QString &field, const QVariant &value)
{
    const int i = fieldIndexOrThrow(field);
    if (row >= 0 && row < int(m_rows.size()))
        m_rows[row][i] = value;
}

void DataSet::Close()
{
    stopReading();
    if (!m_active && m_rows.empty() && m_fields.isEmpty())
        return;
    resetRows([&] {
        m_active = false;
        m_rows.clear();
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
    for (const auto &row : m_rows) {
        const QVariant &v = row[column];
        if (!v.isNull())
            return v.typeId() == QMetaType::QString;
    }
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
        m_rows.clear();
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
        m_rows.clear();
        m_cur = -1;
        m_eof = m_bof = true;
        m_state = dsBrowse;
    });
}

void DataSet::AppendRecord(const QVariantList &values)
{
    settle();
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row << QVariant();
    const int at = int(m_rows.size());
    notify(DataSetChange::RowsInserted, true, at, 1);
    m_rows.push_back(row.mid(0, m_fields.size()));
    notify(DataSetChange::RowsInserted, false, at, 1);
    setCur(at);
}

void DataSet::LoadRows(std::vector<QVariantList> rows)
{
    stopReading();
    for (QVariantList &row : rows) {
        while (row.size() < m_fields.size())
            row << QVariant();
        if (row.size() > m_fields.size())
            row = row.mid(0, m_fields.size());
    }
    resetRows([&] {
        m_rows = std::move(rows);
        m_state = dsBrowse;
        m_cur = -1;
        m_eof = m_bof = m_rows.empty();
    });
    if (!m_rows.empty())
        setCur(0);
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
    m_saved = m_rows[m_cur];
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
    m_rows[m_cur][i] = value;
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
        QVariantList &row = m_rows[m_cur];
        // Column names come from the select's own fields, never from input.
        QStringList cols, params;
        Binds binds;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_dirty[i] || isCalc(i))
                continue;
            const QString p = QStringLiteral(":f%1").arg(i);
            cols << m_fields[i];
            params << p;
            binds.emplace_back(p, row[i]);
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
                        row[key] = q.value(0);
                } else {
                    row[key] = q.lastInsertId();
                }
            }
        } else if (!cols.isEmpty()) {
            if (key < 0)
                throw DbError(QStringLiteral("数据集没有主键"));
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i)
                sets << cols[i] + QStringLiteral(" = ") + params[i];
            binds.emplace_back(QStringLiteral(":oldKey"), m_saved[key]);
            Query q(*m_conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :oldKey")
                                 .arg(m_updTable, sets.join(QStringLiteral(", ")), m_fields[key]));
            q.binds(binds);
            q.exec();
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
        m_rows.erase(m_rows.begin() + at);
        notify(DataSetChange::RowsRemoved, false, at, 1);
        setCur(at - 1 < 0 ? 0 : at - 1);
    } else if (m_state == dsEdit) {
        m_rows[m_cur] = m_saved;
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
        q.bind(QStringLiteral(":key"), m_rows[m_cur][key]);
        q.exec();
    }
    const int at = m_cur;
    notify(DataSetChange::RowsRemoved, true, at, 1);
    m_rows.erase(m_rows.begin() + at);
    notify(DataSetChange::RowsRemoved, false, at, 1);
    setCur(at >= int(m_rows.size()) ? int(m_rows.size()) - 1 : at);
}

void DataSet::setCur(int row)
{
    const int old = m_cur;
    if (m_rows.empty()) {
        m_cur = -1;
        m_eof = m_bof = true;
    } else {
        m_cur = std::clamp(row, 0, int(m_rows.size()) - 1);
        m_eof = m_bof = false;
    }
    if (m_cur != old)
        notify(DataSetChange::CurrentChanged, false, m_cur, 1);
}

void DataSet::First() { setCur(0); }
void DataSet::Last()
{
    settle();
    setCur(int(m_rows.size()) - 1);
}

void DataSet::Next()
{
    if (m_reader && m_cur >= int(m_rows.size()) - 1)
        settle();   // a walk reaches the rows still to be read
    if (m_rows.empty() || m_cur >= int(m_rows.size()) - 1) {
        m_eof = true;
        return;
    }
    ++m_cur;
    m_bof = false;
    notify(DataSetChange::CurrentChanged, false, m_cur, 1);
}

void DataSet::Prior()
{
    if (m_rows.empty() || m_cur <= 0) {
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
    if (m_reader && row >= int(m_rows.size()))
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
    return m_rows[m_cur][i];
}

QVariant DataSet::Value(int row, int column) const
{
    if (m_reader && row >= int(m_rows.size()))
        settle();
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

bool DataSet::Locate(const QString &field, const QVariant &value, bool caseInsensitive)
{
    settle();
    const int col = FieldIndex(field);
    if (col < 0)
        return false;
    const QString wanted = value.toString();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QVariant &v = m_rows[r][col];
        const bool match = caseInsensitive ? v.toString().compare(wanted, Qt::CaseInsensitive) == 0
                                           : v.toString() == wanted;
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
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    auto less = [&](int a, int b) {
        const QVariant &x = m_rows[a][col];
        const QVariant &y = m_rows[b][col];
        if (x.isNull() != y.isNull())
            return x.isNull();
        bool okx = false, oky = false;
        const int tx = x.typeId();
        if (tx == QMetaType::QString || tx == QMetaType::QByteArray) {
            return collator.compare(x.toString(), y.toString()) < 0;
        }
        const double dx = x.toDouble(&okx), dy = y.toDouble(&oky);
        if (okx && oky)
            return dx < dy;
        return collator.compare(x.toString(), y.toString()) < 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? less(b, a) : less(a, b);
    });
    resetRows([&] {
        std::vector<QVariantList> sorted;
        sorted.reserve(m_rows.size());
        int newCur = -1;
        for (int i = 0; i < int(order.size()); ++i) {
            if (order[i] == m_cur)
                newCur = i;
            sorted.push_back(std::move(m_rows[order[i]]));
        }
        m_rows = std::move(sorted);
        m_sortField = field;
        m_sortDesc = descending;
        m_cur = m_rows.empty() ? -1 : (newCur < 0 ? 0 : newCur);
    });
}

} // namespace db
