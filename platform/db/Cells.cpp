/*
 * Stores table rows as fixed-size cells in memory blocks and turns them to and from QVariants. A
 * row index is mapped by arithmetic to a block and a place in it, so the blocks must be filled in
 * order and dropped from the end only. Cells point into the text blocks or index the list of side
 * values, and moving, sorting or removing rows copies just the cells. Text bytes and side values
 * that no cell uses any more therefore stay until a reset. reset() sets the column count that the
 * row arithmetic rests on and comes before rows are added.
 */
#include "platform/db/Cells.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace db {

namespace {
// Row blocks grow from 16 rows to 2,048, so a small set stays small; after those a large
// set goes on in big blocks.
constexpr int FirstBlockRows = 16;
constexpr int Doublings = 7;                                          // 16 .. 2,048
constexpr int GrowingBlocks = Doublings + 1;
// 16 + 32 + ... + 2,048 = 16 * 255 = 4,080 rows, so row 4,080 is the first in a big block.
constexpr int GrowingRows = FirstBlockRows * ((2 << Doublings) - 1);  // rows in the growing blocks
constexpr std::size_t FirstTextBlock = 1024;
constexpr std::size_t GrowingTextBlocks = 7;                          // 1 KB .. 64 KB
// Longer texts would waste much of a shared block's end when they do not fit in it.
constexpr std::size_t LongText = 16 * 1024;
// A big block is one huge page where the system offers them, taken in one step rather
// than faulted in page by page as the rows are written.
constexpr std::size_t BigBlock = std::size_t(2) << 20;

char *mapBig()
{
    // mmap aligns to a page only, so twice the size is asked for: an aligned 2 MiB always lies
    // within it. With a start at 5 MiB, the block is 6 to 8 MiB, and the ends 5 to 6 and 8 to 9
    // MiB are given back.
    void *raw = mmap(nullptr, 2 * BigBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + BigBlock - 1) & ~(std::uintptr_t(BigBlock) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::uintptr_t tail = aligned + BigBlock; start + 2 * BigBlock > tail)
        munmap(reinterpret_cast<void *>(tail), start + 2 * BigBlock - tail);
    auto *p = reinterpret_cast<char *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(p, BigBlock, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(p, BigBlock, MADV_POPULATE_WRITE);   // an older kernel refuses; the pages then fault in
#endif
    return p;
}
} // namespace

Cells::~Cells() { releaseAll(); }

Cells::Block Cells::allocate(std::size_t bytes)
{
    Block b;
    b.bytes = bytes;
    // The size alone decides where the memory comes from; the flag records it, because release()
    // must use the matching call.
    b.big = bytes == BigBlock;
    b.data = b.big ? mapBig() : new char[bytes];
    return b;
}

void Cells::release(Block &b)
{
    if (b.big)
        munmap(b.data, b.bytes);
    else
        delete[] b.data;
    b.data = nullptr;
}

void Cells::releaseAll()
{
    for (Block &b : m_blocks)
        release(b);
    for (Block &b : m_textBlocks)
        release(b);
    for (Block &b : m_longTexts)
        release(b);
    m_blocks.clear();
    m_textBlocks.clear();
    m_longTexts.clear();
    // With no room left, the next keepText() opens a block first and does not reach for the last
    // of an empty list.
    m_textLeft = 0;
}

void Cells::reset(int columns)
{
    releaseAll();
    m_cols = columns;
    m_rows = 0;
    const std::size_t rowBytes = sizeof(Cell) * std::size_t(std::max(columns, 1));
    // Ten columns make a row of 160 bytes, so 13,107 rows to a big block. The inner max avoids a
    // division by zero without columns, the outer one keeps at least one row for a row wider than
    // the block.
    m_bigRows = int(std::max<std::size_t>(1, BigBlock / rowBytes));
    m_other.clear();
}

void Cells::locate(int row, int *block, int *inBlock) const
{
    if (row < GrowingRows) {
        // Growing block b starts at row 16 * (2^b - 1). Row 50: 50 / 16 + 1 = 4, whose bit width 3
        // gives block 2, which starts at row 48, so the place in it is 2.
        const int b = int(std::bit_width(unsigned(row / FirstBlockRows + 1))) - 1;
        *block = b;
        *inBlock = row - FirstBlockRows * ((1 << b) - 1);
        return;
    }
    const int rest = row - GrowingRows;
    *block = GrowingBlocks + rest / m_bigRows;
    *inBlock = rest % m_bigRows;
}

Cells::Cell *Cells::rowCells(int row) const
{
    int block = 0, inBlock = 0;
    locate(row, &block, &inBlock);
    return reinterpret_cast<Cell *>(m_blocks[std::size_t(block)].data) + std::size_t(inBlock) * std::size_t(m_cols);
}

Cells::Cell *Cells::grow()
{
    int block = 0, inBlock = 0;
    locate(m_rows, &block, &inBlock);
    // Rows are added one at a time and truncate() keeps no spare block, so at most one block is
    // ever to be added here. The caller raises m_rows once the row is filled in.
    if (block >= int(m_blocks.size())) {
        const std::size_t rows = block < GrowingBlocks ? std::size_t(FirstBlockRows) << block : std::size_t(m_bigRows);
        const std::size_t bytes = rows * sizeof(Cell) * std::size_t(m_cols);
        // A row wider than a big block gets a block of its own size.
        m_blocks.push_back(allocate(block >= GrowingBlocks && bytes <= BigBlock ? BigBlock : bytes));
    }
    return reinterpret_cast<Cell *>(m_blocks[std::size_t(block)].data) + std::size_t(inBlock) * std::size_t(m_cols);
}

Cells::Writer Cells::append()
{
    Cell *cells = m_cols ? grow() : nullptr;
    for (int c = 0; c < m_cols; ++c) {
        cells[c].i = 0;
        // The memory may be fresh from new or hold a dropped row. A stale Other kind would make
        // setOther() write into a slot that, after removeRow(), another row may be using.
        cells[c].kind = Invalid;
        cells[c].aux = 0;
    }
    ++m_rows;
    // The writer's pointer holds while rows are added, since the blocks stay in place; it ends
    // with the row's block.
    return Writer(*this, cells);
}

int Cells::appendRow()
{
    append();
    return m_rows - 1;
}

void Cells::removeRow(int row)
{
    // Each later row moves up by one, row by row because neighbours may lie in different blocks.
    // The row must exist; removing near the front of a large set costs a copy of nearly all of it.
    for (int r = row; r + 1 < m_rows; ++r)
        std::memcpy(rowCells(r), rowCells(r + 1), sizeof(Cell) * std::size_t(m_cols));
    truncate(m_rows - 1);
}

void Cells::truncate(int rows)
{
    if (rows >= m_rows)
        return;
    m_rows = rows;
    int block = 0, inBlock = 0;
    locate(rows, &block, &inBlock);
    // A block whose first row is the cut is dropped too: at 48 rows, blocks 0 and 1 stay; at 49,
    // block 2 stays as well.
    const std::size_t keep = std::size_t(inBlock == 0 ? block : block + 1);
    while (m_blocks.size() > keep) {
        release(m_blocks.back());
        m_blocks.pop_back();
    }
}

void Cells::takeRows(Cells &from)
{
    const int cols = std::min(m_cols, from.m_cols);
    // Taken before the side values are appended: with 5 here, index 2 of `from` becomes 7.
    const std::int64_t others = std::int64_t(m_other.size());
    for (int r = 0; r < from.m_rows; ++r) {
        const Cell *src = from.rowCells(r);
        Cell *to = m_cols ? grow() : nullptr;
        for (int c = 0; c < m_cols; ++c) {
            if (c < cols) {
                to[c] = src[c];
                if (to[c].kind == Other)
                    to[c].i += others;
            } else {
                to[c].i = 0;
                to[c].kind = Invalid;
                to[c].aux = 0;
            }
        }
        ++m_rows;
    }
    // The texts stay where they are, in blocks now held here; this set's last text block
    // stays the one new texts go to.
    m_textBlocks.insert(m_textBlocks.begin(), from.m_textBlocks.begin(), from.m_textBlocks.end());
    m_longTexts.insert(m_longTexts.end(), from.m_longTexts.begin(), from.m_longTexts.end());
    // Both lists must be emptied before from.reset(), which would otherwise free the texts that
    // the moved cells point to.
    from.m_textBlocks.clear();
    from.m_longTexts.clear();
    from.m_textLeft = 0;
    m_other.insert(m_other.end(), std::make_move_iterator(from.m_other.begin()), std::make_move_iterator(from.m_other.end()));
    from.reset(from.m_cols);
}

void Cells::reorder(const std::vector<int> &order)
{
    // In place, cycle by cycle, so a sort of many rows needs room for one row only.
    std::vector<bool> done(static_cast<std::size_t>(m_rows), false);
    // `order` must hold each row index exactly once, or a cycle might never come back to its
    // start. For {2, 0, 1}: row 0 is held, row 0 takes row 2, row 2 takes row 1, and row 1 takes
    // the held row.
    std::vector<Cell> held(static_cast<std::size_t>(m_cols));
    const std::size_t bytes = sizeof(Cell) * std::size_t(m_cols);
    for (int start = 0; start < m_rows; ++start) {
        if (done[std::size_t(start)] || order[std::size_t(start)] == start) {
            done[std::size_t(start)] = true;
            continue;
        }
        std::memcpy(held.data(), rowCells(start), bytes);
        int to = start;
        for (;;) {
            done[std::size_t(to)] = true;
            const int from = order[std::size_t(to)];
            if (from == start) {
                std::memcpy(rowCells(to), held.data(), bytes);
                break;
            }
            std::memcpy(rowCells(to), rowCells(from), bytes);
            to = from;
        }
    }
}

const char *Cells::keepText(const char *data, std::size_t size)
{
    // No bytes are kept for an empty text; its cell is told from a NULL by its kind, not by the
    // pointer.
    if (size == 0)
        return nullptr;
    char *to = nullptr;
    if (size > LongText) {
        // A long text gets a block of its own, so the shared block keeps its room.
        m_longTexts.push_back(allocate(size));
        to = m_longTexts.back().data;
    } else {
        // What is left of the old block is given up, as m_textLeft describes the last block only.
        if (size > m_textLeft) {
            // The next block of the growing sizes, but never smaller than the text itself.
            const std::size_t n = m_textBlocks.size();
            const std::size_t next = n < GrowingTextBlocks ? FirstTextBlock << n : BigBlock;
            m_textBlocks.push_back(allocate(std::max(next, size)));
            m_textLeft = m_textBlocks.back().bytes;
        }
        Block &b = m_textBlocks.back();
        // Free room is at the block's end: with 1,000 of 1,024 bytes left, the text goes to offset
        // 24. No terminating zero is added, so readers need the length in the cell.
        to = b.data + (b.bytes - m_textLeft);
        m_textLeft -= size;
    }
    std::memcpy(to, data, size);
    return to;
}

void Cells::setOther(Cell &c, const QVariant &v)
{
    // A cell that held a rare value before keeps its slot.
    if (c.kind == Other) {
        m_other[std::size_t(c.i)] = v;
        return;
    }
    // The cell keeps an index, not a pointer, because m_other may move its values as it grows.
    c.i = std::int64_t(m_other.size());
    c.kind = Other;
    c.aux = 0;
    m_other.push_back(v);
}

void Cells::Writer::put(int column, int kind, std::int64_t v, std::uint32_t aux)
{
    Cell &c = m_row[column];
    c.i = v;
    c.kind = Kind(kind);
    c.aux = aux;
}

void Cells::Writer::putNull(int column, int typeId) { put(column, Null, 0, std::uint32_t(typeId)); }
void Cells::Writer::putBool(int column, bool v) { put(column, Bool, v ? 1 : 0); }
void Cells::Writer::putInt(int column, int v) { put(column, Int, v); }
void Cells::Writer::putLongLong(int column, qint64 v) { put(column, LongLong, v); }

void Cells::Writer::putDouble(int column, double v)
{
    Cell &c = m_row[column];
    // Written through the union's double; put() would convert the number to an integer.
    c.d = v;
    c.kind = Double;
    c.aux = 0;
}

void Cells::Writer::putText(int column, const char *data, int size)
{
    Cell &c = m_row[column];
    c.p = m_cells.keepText(data, std::size_t(size));
    c.kind = Text;
    c.aux = std::uint32_t(size);
}

void Cells::Writer::putOther(int column, const QVariant &v) { m_cells.setOther(m_row[column], v); }

void Cells::set(int row, int column, const QVariant &v)
{
    Writer w(*this, rowCells(row));
    // Asked before isNull(), which is also true of an invalid value; the NULL's type would then be
    // lost for nothing.
    if (!v.isValid()) {
        w.put(column, Invalid, 0);
        return;
    }
    if (v.isNull()) {
        w.putNull(column, v.typeId());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: w.putBool(column, v.toBool()); return;
    case QMetaType::Int: w.putInt(column, v.toInt()); return;
    case QMetaType::LongLong: w.putLongLong(column, v.toLongLong()); return;
    case QMetaType::Double: w.putDouble(column, v.toDouble()); return;
    case QMetaType::QString: {
        const QByteArray utf8 = static_cast<const QString *>(v.constData())->toUtf8();
        // A longer text does not fit putText()'s int and goes to the side as a QVariant; typeId()
        // still reports a QString, but text() returns false for it.
        if (utf8.size() <= std::numeric_limits<int>::max()) {
            w.putText(column, utf8.constData(), int(utf8.size()));
            return;
        }
        break;
    }
    default: break;
    }
    w.putOther(column, v);
}

QVariant Cells::value(int row, int column) const
{
    const Cell &c = at(row, column);
    switch (c.kind) {
    case Invalid: return {};
    case Null: return QVariant(QMetaType(int(c.aux)));
    case Bool: return QVariant(c.i != 0);
    case Int: return QVariant(int(c.i));
    case LongLong: return QVariant(qlonglong(c.i));
    case Double: return QVariant(c.d);
    case Text:
        // An empty text is no NULL.
        if (c.aux == 0)
            return QVariant(QStringLiteral(""));
        return QVariant(QString::fromUtf8(c.p, qsizetype(c.aux)));
    case Other: return m_other[std::size_t(c.i)];
    }
    return {};
}

bool Cells::isNull(int row, int column) const
{
    const Cell &c = at(row, column);
    if (c.kind == Invalid || c.kind == Null)
        return true;
    // set() stores nulls as Null cells, but putOther() takes a value as it comes, so a side value
    // can be null too.
    return c.kind == Other && m_other[std::size_t(c.i)].isNull();
}

int Cells::typeId(int row, int column) const
{
    const Cell &c = at(row, column);
    switch (c.kind) {
    case Invalid: return QMetaType::UnknownType;
    case Null: return int(c.aux);
    case Bool: return QMetaType::Bool;
    case Int: return QMetaType::Int;
    case LongLong: return QMetaType::LongLong;
    case Double: return QMetaType::Double;
    case Text: return QMetaType::QString;
    case Other: return m_other[std::size_t(c.i)].typeId();
    }
    return QMetaType::UnknownType;
}

bool Cells::text(int row, int column, const char **data, int *size) const
{
    const Cell &c = at(row, column);
    // On false the outputs are left untouched. An empty text gives true with a null pointer and
    // size 0.
    if (c.kind != Text)
        return false;
    *data = c.p;
    *size = int(c.aux);
    return true;
}

QVariantList Cells::row(int row) const
{
    QVariantList out;
    out.reserve(m_cols);
    for (int c = 0; c < m_cols; ++c)
        out.append(value(row, c));
    return out;
}

void Cells::setRow(int row, const QVariantList &values)
{
    // Runs over the columns, not the values, so surplus values are ignored.
    for (int c = 0; c < m_cols; ++c)
        set(row, c, c < values.size() ? values[c] : QVariant());
}

} // namespace db
