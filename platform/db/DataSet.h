#pragma once
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

// A client-side dataset (the system's ADO dataset with client cursor): the rows of one
// select held in memory, fields by name without regard to case, navigation, locate and
// in-memory sort. Closed until opened.
class DataSet {
public:
    DataSet() = default;
    explicit DataSet(Connection *c) : m_conn(c) {}

    void setConnection(Connection *c) { m_conn = c; }
    Connection *connection() const { return m_conn; }
    // The design text; pages refine it and set it again before opening.
    void setCommandText(const QString &sql) { m_sql = sql; }
    const QString &commandText() const { return m_sql; }
    DataSet &bind(const QString &name, const QVariant &value);
    void clearBinds() { m_binds.clear(); }

    void Open();                 // throws DbError
    void Close();
    bool Active() const { return m_active; }
    void Requery() { Close(); Open(); }

    int RecordCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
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
    const std::vector<QVariantList> &Rows() const { return m_rows; }

    // Moves to the first row whose field equals the value (texts compared without case
    // when asked); false and no move when none does.
    bool Locate(const QString &field, const QVariant &value, bool caseInsensitive = false);
    // Sorts the loaded rows in memory; keeps the current row current.
    void Sort(const QString &field, bool descending);
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDesc; }

private:
    void setCur(int row);

    Connection *m_conn = nullptr;
    QString m_sql;
    Binds m_binds;
    bool m_active = false;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    QString m_sortField;
    bool m_sortDesc = false;
};

} // namespace db
