#pragma once
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {

// The rows of a dataset, held compactly: sixteen bytes a cell, texts as UTF-8 in shared
// blocks, numbers, booleans and typed NULLs in the cell itself, and only what is rarer
// (dates, times, byte arrays, other types) as a value on the side. A value reads back as
// the QVariant it was stored as. Rows live in blocks that never move, so a long read
// copies nothing as it grows; a large set takes its memory in big blocks the system can
// hand out at once.
class Cells {
    struct Cell;

public:
    // Fills one row as a select is read, one writer per kind the engines return.
    class Writer {
    public:
        void putNull(int column, int typeId);
        void putBool(int column, bool v);
        void putInt(int column, int v);
        void putLongLong(int column, qint64 v);
        void putDouble(int column, double v);
        void putText(int column, const char *data, int size);
        void putOther(int column, const QVariant &v);

    private:
        friend class Cells;
        Writer(Cells &cells, Cell *row) : m_cells(cells), m_row(row) {}
        void put(int column, int kind, std::int64_t v, std::uint32_t aux = 0);
        Cells &m_cells;
        Cell *m_row;
    };

    Cells() = default;
    ~Cells();
    Cells(const Cells &) = delete;
    Cells &operator=(const Cells &) = delete;

    // Empty, with this many columns.
    void reset(int columns);
    int columns() const { return m_cols; }
    int rows() const { return m_rows; }
    bool empty() const { return m_rows == 0; }

    // A row of invalid values at the end, to be filled.
    Writer append();
    // The same, by index.
    int appendRow();
    void removeRow(int row);
    // Drops the rows from this one on.
    void truncate(int rows);
    // Moves every row of `from` (no more columns than these) onto the end, its texts without
    // a copy; `from` is left empty.
    void takeRows(Cells &from);
    // Rows in the given order: order[i] is the row that becomes row i.
    void reorder(const std::vector<int> &order);

    QVariant value(int row, int column) const;
    void set(int row, int column, const QVariant &v);
    QVariantList row(int row) const;
    // Sets the row from the values, padding with invalid values.
    void setRow(int row, const QVariantList &values);
    bool isNull(int row, int column) const;
    // The type id of the value as it reads back (UnknownType for an invalid one).
    int typeId(int row, int column) const;
    // The UTF-8 bytes of a text cell; false for any other cell.
    bool text(int row, int column, const char **data, int *size) const;

private:
    enum Kind : std::uint32_t { Invalid, Null, Bool, Int, LongLong, Double, Text, Other };
    struct Cell {
        union {
            std::int64_t i;
            double d;
            const char *p;
        };
        Kind kind;
        std::uint32_t aux;   // a NULL's type id, a text's length
    };
    static_assert(sizeof(Cell) == 16);

    // A block of memory: small ones from the heap, big ones straight from the system.
    struct Block {
        char *data = nullptr;
        std::size_t bytes = 0;
        bool big = false;
    };
    static Block allocate(std::size_t bytes);
    static void release(Block &b);
    void releaseAll();

    Cell *rowCells(int row) const;
    Cell &at(int row, int column) const { return rowCells(row)[column]; }
    void locate(int row, int *block, int *inBlock) const;
    // Room for the next row, a new block when the last is full.
    Cell *grow();
    const char *keepText(const char *data, std::size_t size);
    void setOther(Cell &c, const QVariant &v);

    int m_cols = 0;
    int m_rows = 0;
    int m_bigRows = 1;               // rows in each block after the growing ones
    std::vector<Block> m_blocks;
    std::vector<Block> m_textBlocks;
    std::vector<Block> m_longTexts;
    std::size_t m_textLeft = 0;      // free bytes at the end of the last text block
    std::vector<QVariant> m_other;
};

} // namespace db
