#pragma once
#include "platform/db/Cells.h"
#include "platform/db/Query.h"

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

// A row changed or removed elsewhere since it was read: the edit is refused, nothing written.
class RowChanged : public DbError {
public:
    RowChanged() : DbError(QStringLiteral("该资料已被其他用户修改，请关闭后重新打开。")) {}
};

// What changed in a dataset; views hear of it before and after (before == true first).
struct DataSetChange {
    // ReadDone: the last rows of a set read in chunks are in.
    enum Kind { Reset, RowsInserted, RowsRemoved, RowChanged, CurrentChanged, ReadDone } kind;
    bool before = false;
    int first = -1;
    int count = 0;
};

// A client-side dataset (the system's ADO dataset with client cursor): the rows of one
// select held in memory, fields by name without regard to case, navigation, locate and
// in-memory sort. Closed until opened. Read in chunks (setReadInChunks), Open reads the
// first screen and the rest follows on the event loop; whatever needs the whole set (the
// count, a walk, a locate, a sort, a change) reads the rest first, so no caller sees part
// of a set. Outside a transaction such a set reads on a side session of its connection
// (Connection::takeSide; on SQLite on a thread of its own), one statement and so one
// snapshot from its first row to its last: the connection runs on meanwhile, a write on
// SQLite reading the rest first as before.
// With an update table it also writes its rows back (Append/Edit, Post, Delete); without a
// connection it is an in-memory table made by CreateDataSet.
class DataSet {
public:
    enum State { dsBrowse, dsInsert, dsEdit };

    DataSet();
    explicit DataSet(Connection *c);
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    void setConnection(Connection *c) { m_conn = c; }
    Connection *connection() const { return m_conn; }
    // The design text; pages refine it and set it again before opening.
    void setCommandText(const QString &sql) { m_sql = sql; }
    const QString &commandText() const { return m_sql; }
    // The select as designed, which every refinement starts from again (the command text
    // until one is set).
    void setDesignText(const QString &sql) { m_design = sql; m_sql = sql; }
    const QString &designText() const { return m_design.isEmpty() ? m_sql : m_design; }
    DataSet &bind(const QString &name, const QVariant &value);
    void clearBinds() { m_binds.clear(); }

    // Reads at most this many rows (0: all), as a select of the first rows would.
    void setMaxRecords(int n) { m_maxRecords = n; }
    int maxRecords() const { return m_maxRecords; }

    // A list shown in a grid: the first screen at Open, the rest read on the event loop.
    void setReadInChunks(bool on) { m_chunked = on; }
    bool readInChunks() const { return m_chunked; }
    // True while rows of the open select are still to be read.
    bool Reading() const { return m_reader != nullptr; }
    // Rows read so far: what a view may show without waiting for the rest.
    int LoadedCount() const { return m_cells.rows(); }
    // Reads the rest now, under the set's guard when it has one. A failure goes to the set's
    // own failure handler when it has one (and throws nothing then); otherwise throws DbError.
    void FetchAll();
    // Reads the rest before whatever needs every row; false when the set is not open after it
    // (its own handler has told the failure).
    bool ReadRest() const { settle(); return m_active; }

    // The rows a list read in chunks reads at Open (150; 0 sets that again): the tests make
    // it small so that every list has rows left for later.
    static void setFirstScreenRows(int rows);
    static int firstScreenRows();
    // Shows a failure of a read that goes on after Open (set once by the program).
    static void setReadFailureHandler(std::function<void(const QString &message)> fn);
    // Tests: runs before each read of a set's later rows; what it throws fails that read.
    static void setLaterReadFault(std::function<void()> fault);
    // Tells a failure of a later read through the program's handler.
    static void tellReadFailure(const QString &message);
    // Shows a failure of this set's later read in place of the program's handler (none: the
    // program's again).
    // `guard`, when given, runs each read of the rest on demand (a page's progress window
    // around `read`).
    // Returns its key: dropReadFailure with it removes this handler only, not one set since.
    using RestGuard = std::function<void(const std::function<void()> &read)>;
    int onReadFailure(std::function<void(const QString &message)> fn, RestGuard guard = {})
    {
        m_onReadFailure = std::move(fn);
        m_restGuard = std::move(guard);
        return ++m_readFailureKey;
    }
    void dropReadFailure(int key)
    {
        if (key == m_readFailureKey) {
            m_onReadFailure = {};
            m_restGuard = {};
        }
    }

    void Open();                 // throws DbError
    void Close();
    bool Active() const { return m_active; }
    void Requery() { Close(); Open(); }

    int RecordCount() const { settle(); return m_cells.rows(); }
    bool IsEmpty() const { return m_cells.empty() && (settle(), m_cells.empty()); }
    int RecNo() const { return m_cur; }          // 0-based; -1 when empty
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int n);
    void setRecNo(int row);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    int FieldCount() const { return int(m_fields.size()); }
    const QStringList &FieldNames() const { return m_fields; }
    int FieldIndex(const QString &name) const;   // -1 when absent
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    QVariant FieldByName(const QString &name) const;   // current row; throws for an unknown field
    QString AsString(const QString &name) const { return FieldByName(name).toString(); }
    int AsInteger(const QString &name) const { return FieldByName(name).toInt(); }
    double AsFloat(const QString &name) const { return FieldByName(name).toDouble(); }
    bool AsBoolean(const QString &name) const { return variantToBool(FieldByName(name)); }
    Money AsMoney(const QString &name) const { return Money::fromVariant(FieldByName(name)); }
    QVariant Value(int row, int column) const;
    bool IsNull(int row, int column) const;
    // A copy of every row (the rows are held compactly, not as value lists).
    std::vector<QVariantList> Rows() const;
    // Type of a column as the driver reports it (invalid when unknown).
    QMetaType FieldType(int column) const;
    bool IsTextField(int column) const;

    // In-memory table: the given fields, open and empty.
    void CreateDataSet(const QStringList &fields, const std::vector<QMetaType> &types = {});
    void EmptyDataSet();
    void AppendRecord(const QVariantList &values);
    // Puts a row read again in the place of row `row`, writing nothing.
    void ReplaceRecord(int row, const QVariantList &values);
    // Replaces every row of an in-memory table at once (views hear of one reset); the first
    // row becomes current.
    void LoadRows(std::vector<QVariantList> rows);

    // Writing rows back: the table the rows come from and its key (an AutoId key is read
    // back after an insert). Without a table, Post only changes the rows in memory.
    void setUpdateTable(const QString &table, const QString &keyField);
    const QString &updateTable() const { return m_updTable; }
    const QString &updateKey() const { return m_updKey; }
    State state() const { return m_state; }
    void Append();               // a new row at the end becomes current, state dsInsert
    void Edit();                 // the current row, state dsEdit
    void setFieldValue(const QString &name, const QVariant &value);   // throws for an unknown field
    // Throws DbError (RowChanged when the stored row is no longer as read); the row stays
    // pending for Cancel.
    void Post();
    void Cancel();
    void Delete();               // the current row; throws DbError

    // Calculated fields: added after the select's own, filled row by row by fill after each
    // Open and for the posted row after each Post; never written back.
    void setCalcFields(const QStringList &names, std::function<void(DataSet &, int row)> fill);
    QVariant Value(int row, const QString &field) const;
    void setCalcValue(int row, const QString &field, const QVariant &value);
    void setCalcValue(int row, int column, const QVariant &value);

    // Views follow the dataset through these; the id removes the listener.
    int addListener(std::function<void(const DataSetChange &)> fn);
    void removeListener(int id);

    // Moves to the first row whose field equals the value (texts compared without case
    // when asked); false and no move when none does.
    bool Locate(const QString &field, const QVariant &value, bool caseInsensitive = false);
    // Sorts the loaded rows in memory; keeps the current row current.
    void Sort(const QString &field, bool descending);
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDesc; }

private:
    struct Reader;
    void settle() const { if (m_reader) const_cast<DataSet *>(this)->FetchAll(); }
    bool readRows(int limit);
    bool takeRows(int limit);
    bool rowsRead(int first, bool done);
    void readChunk();
    void stopReading();
    void fillCalc(int firstRow);
    void setCur(int row);
    void notify(DataSetChange::Kind kind, bool before, int first = -1, int count = 0);
    void resetRows(const std::function<void()> &change);
    int fieldIndexOrThrow(const QString &name) const;
    bool isCalc(int column) const { return m_calcFirst >= 0 && column >= m_calcFirst; }
    void addCalcFields();

    Connection *m_conn = nullptr;
    QString m_sql;
    QString m_design;
    Binds m_binds;
    bool m_active = false;
    QStringList m_fields;
    Cells m_cells;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    QString m_sortField;
    bool m_sortDesc = false;
    int m_maxRecords = 0;
    std::vector<QMetaType> m_types;
    QStringList m_memFields;            // CreateDataSet's fields, kept for a reopen
    std::vector<QMetaType> m_memTypes;
    QString m_updTable;
    QString m_updKey;
    State m_state = dsBrowse;
    QVariantList m_saved;               // the row before Edit
    std::vector<bool> m_dirty;
    std::vector<std::pair<int, std::function<void(const DataSetChange &)>>> m_listeners;
    int m_nextListener = 1;
    QStringList m_calcNames;
    std::function<void(DataSet &, int)> m_calcFill;
    int m_calcFirst = -1;               // first calculated column while open
    bool m_chunked = false;
    std::unique_ptr<Reader> m_reader;   // the select still being read
    std::function<void(const QString &)> m_onReadFailure;
    RestGuard m_restGuard;
    int m_readFailureKey = 0;
};

} // namespace db
