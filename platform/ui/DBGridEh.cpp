/*
 * A table view over a db::DataSet: a model turns its rows and a list of column descriptions into
 * cells, a grid keeps header, selection and sorting in step with the dataset, and a footer strip
 * shows sums and counts. Dataset changes reach the model's listener and go on as Qt model signals,
 * on which the grid restores the layout, moves the current row and recomputes the footer. Model
 * and grid share one column list, held by the grid: the live header is copied into it before a
 * reset and applied from it afterwards. Edits go back as writes to the dataset's current record,
 * or through a writer callback.
 */
#include "platform/ui/DBGridEh.h"
#include "platform/db/Money.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- model

namespace {
// One handler serves the models of all grids. It lives inside a function so that it is constructed
// at first use, whatever the order of static initialisation.
std::function<void(const QString &)> &refusalHandler()
{
    static std::function<void(const QString &)> fn;
    return fn;
}
} // namespace

// An empty function turns the messages off, since setData tests the handler before it calls it.
void DataSetModel::setRefusalHandler(std::function<void(const QString &message)> fn)
{
    refusalHandler() = std::move(fn);
}

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

// The listener captures this model's address, so it is taken off first; a later change in the
// dataset would otherwise call into a destroyed object.
DataSetModel::~DataSetModel()
{
    if (m_ds)
        m_ds->removeListener(m_listener);
}

// Swaps the dataset inside one model reset. beginResetModel comes first because the grid answers
// it by saving the live header layout, which still belongs to the old columns. A null dataset is
// allowed and leaves a grid without rows.
void DataSetModel::setDataSet(db::DataSet *ds)
{
    beginResetModel();
    // m_listener is a number given out by the old dataset, so it has to be handed back before m_ds
    // points to the new one.
    if (m_ds)
        m_ds->removeListener(m_listener);
    m_ds = ds;
    // A list in a grid shows its first screen before the rest is read.
    if (ds)
        ds->setReadInChunks(true);
    m_listener = ds ? ds->addListener([this](const db::DataSetChange &c) { onChange(c); }) : 0;
    // The callback may rebuild the column list (the grid's autoColumns does), so it runs before
    // the fields are mapped and before views ask for the new column count.
    if (m_onRowsReplaced)
        m_onRowsReplaced();
    remapFields();
    endResetModel();
    // Sent after endResetModel, when the header has sections for the new columns; sizing or moving
    // them earlier would act on the old ones.
    emit rowsReset();
}

// Rebuilds the lookup from column number to dataset field number, one entry per column, so that
// painting a cell needs no search by name. A column whose field the dataset lacks gets -1 and
// shows blank.
void DataSetModel::remapFields()
{
    m_fieldCol.clear();
    if (!m_columns)
        return;
    for (const auto &col : *m_columns)
        m_fieldCol.push_back(m_ds ? m_ds->FieldIndex(col.FieldName) : -1);
}

// Runs a change of the column list inside a model reset. The grid saves the header layout into the
// old list at beginResetModel, so whatever `change` puts in its place is not overwritten by it.
void DataSetModel::changeColumns(const std::function<void()> &change)
{
    beginResetModel();
    change();
    remapFields();
    endResetModel();
    emit rowsReset();
}

// Gives -1 for a column out of range as well as for one without a field, so callers have one case
// to test.
int DataSetModel::fieldColumn(int column) const
{
    return column >= 0 && column < int(m_fieldCol.size()) ? m_fieldCol[column] : -1;
}

// Translates dataset notices into model signals. A change of rows is told twice, with `before` set
// and then cleared, and Qt needs its begin and end calls around the actual change in just that
// way.
void DataSetModel::onChange(const db::DataSetChange &c)
{
    using K = db::DataSetChange;
    switch (c.kind) {
    case K::Reset:
        if (c.before) {
            beginResetModel();
        } else {
            // The same order as in setDataSet: columns first, then the field mapping, then the end
            // of the reset, and rowsReset last.
            if (m_onRowsReplaced)
                m_onRowsReplaced();
            remapFields();
            endResetModel();
            emit rowsReset();
        }
        break;
    case K::RowsInserted:
        // Qt wants the last row included: 3 rows inserted at row 5 are announced as 5 to 7.
        if (c.before)
            beginInsertRows({}, c.first, c.first + c.count - 1);
        else
            endInsertRows();
        break;
    case K::RowsRemoved:
        if (c.before)
            beginRemoveRows({}, c.first, c.first + c.count - 1);
        else
            endRemoveRows();
        break;
    case K::RowChanged:
        // A negative first row names no row of the table and is passed over.
        if (!c.before && c.first >= 0)
            emit dataChanged(index(c.first, 0), index(c.first + c.count - 1, columnCount() - 1));
        break;
    case K::CurrentChanged:
        emit currentRowMoved(c.first);
        break;
    case K::ReadDone:
        // The footer's count and sums wait for the whole set.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(0, 0));
        break;
    }
}

// Counts the rows read so far, not the whole result, so the view grows as further chunks arrive as
// inserted rows. A valid parent gives 0, since a table's cells have no children.
int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->Active())
        return 0;
    return m_ds->LoadedCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_columns ? 0 : int(m_columns->size());
}

// Turns a stored value into the text of a cell or a footer figure. Null gives an empty text, a
// date with a time of midnight drops the time, and texts and booleans ignore the mask.
QString DataSetModel::formatValue(const QVariant &v, const QString &displayFormat)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int t = v.typeId();
    if (t == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (t == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (displayFormat.isEmpty() || t == QMetaType::QString || t == QMetaType::Bool)
        return v.toString();
    bool ok = false;
    // A value of another type that does not convert to a number is shown as it is, mask or not.
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    // "0.00": as many places as zeros after the point; "," groups thousands.
    const int dot = displayFormat.indexOf(QLatin1Char('.'));
    // Each # after the point is taken off the number of places: "0.00" gives 4 - 1 - 1 - 0 = 2,
    // "0.0#" gives 4 - 1 - 1 - 1 = 1, and a mask without a point gives 0.
    const int places = dot < 0 ? 0 : int(displayFormat.size() - dot - 1 - displayFormat.mid(dot + 1).count(QLatin1Char('#')));
    // A figure beyond the money range (a damaged book), or one that rounds past it, shows as
    // a double.
    QString text;
    // Money goes through at most four places, hence the clamp; the double used as the fallback
    // takes the number of places as the mask gives it.
    db::Money m;
    try {
        text = db::Money::fromVariant(v, &m) ? m.round(std::clamp(places, 0, 4)).toString(std::clamp(places, 0, 4))
                                             : QString::number(d, 'f', places);
    } catch (const db::MoneyRangeError &) {
        text = QString::number(d, 'f', places);
    }
    if (displayFormat.contains(QLatin1Char(','))) {
        // The sign is set aside before grouping, or -123456 would count it as a digit and come out
        // as "-,123,456".
        const bool neg = text.startsWith(QLatin1Char('-'));
        QString digits = neg ? text.mid(1) : text;
        const int p = digits.indexOf(QLatin1Char('.'));
        QString whole = p < 0 ? digits : digits.left(p);
        const QString frac = p < 0 ? QString() : digits.mid(p);
        // Commas go in from the right, so the positions still to come do not shift: "1234567"
        // becomes "1234,567" at 4 and then "1,234,567" at 1.
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
        text = (neg ? QStringLiteral("-") : QString()) + whole + frac;
    }
    return text;
}

// Answers the view for one cell. The field number can be -1 here, so each role that reads the
// dataset checks it first.
QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || !m_columns)
        return {};
    const int row = index.row();
    const int col = index.column();
    const int f = fieldColumn(col);
    // A boolean field shows as a tick, whichever engine keeps it and however.
    const int type = f < 0 ? QMetaType::UnknownType : m_ds->FieldType(f).id();
    const bool tick = (*m_columns)[col].Checkboxes || type == QMetaType::Bool;
    // A tick column answers with a check state and, further down, with no display text, so the
    // cell shows the box alone and not "true" or "1" beside it.
    if (tick && role == Qt::CheckStateRole)
        return f < 0 ? QVariant() : QVariant(db::variantToBool(m_ds->Value(row, f)) ? Qt::Checked : Qt::Unchecked);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (tick || f < 0)
            return {};
        if (type == QMetaType::QDateTime) {
            // SQLite keeps a date as text; it shows as the same date a server gives.
            const QVariant v = m_ds->Value(row, f);
            const QDateTime dt = db::variantToDateTime(v);
            return formatValue(dt.isValid() ? QVariant(dt) : v, (*m_columns)[col].DisplayFormat);
        }
        return QVariant(formatValue(m_ds->Value(row, f), (*m_columns)[col].DisplayFormat));
    case Qt::EditRole:
        if (f < 0)
            return {};
        // A text, so that the editor is a plain edit box rather than a spin box with its own range;
        // the stored figure whole, not as the mask rounds it, so an edit left untyped changes nothing.
        if ((*m_columns)[col].Editable) {
            const QVariant v = m_ds->Value(row, f);
            if (v.isNull() || v.toString().trimmed().isEmpty())
                return QString();
            QString t = db::Money::fromVariant(v).toString(4);
            // Strips trailing zeros and then the point: "12.5000" becomes "12.5" and "100.0000"
            // becomes "100". The test for a point ends the loop there, which keeps the zeros of
            // the whole part.
            while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
                t.chop(1);
            return t;
        }
        return m_ds->Value(row, f);
    case Qt::TextAlignmentRole: {
        // An alignment set on the column wins. Otherwise the type of the value itself decides, not
        // that of the field, so a number kept as text stands on the left.
        const Qt::Alignment a = (*m_columns)[col].Alignment;
        if (a)
            return int(a);
        const QVariant v = f < 0 ? QVariant() : m_ds->Value(row, f);
        const int t = v.typeId();
        const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
            || t == QMetaType::UInt || t == QMetaType::ULongLong;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if ((*m_columns)[col].Editable)
            return QColor(0xFF, 0xFF, 0xE0);
        // Rows count from one: odd rows light grey, even rows white.
        return row % 2 == 0 ? QColor(0xF6, 0xF6, 0xF6) : QColor(Qt::white);
    case Qt::ForegroundRole:
        // The column's own colour goes before the row's, so a coloured column keeps its colour in
        // rows that m_rowColor marks.
        if ((*m_columns)[col].Color.isValid())
            return (*m_columns)[col].Color;
        if (m_rowColor) {
            const QColor c = m_rowColor(row);
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

// The writer gets the row, the field name and the typed text for the fields listed here, and its
// answer says whether the edit was taken.
void DataSetModel::setEditableFields(const QStringList &fields, CellWriter writer)
{
    m_editable = fields;
    m_writer = std::move(writer);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_columns || section < 0 || section >= int(m_columns->size()))
        return {};
    // Title colours are tried in order: the title's own, then the column's, then red for an
    // editable column. With none of them the header paints in its default colour.
    if (role == Qt::DisplayRole)
        return (*m_columns)[section].Title;
    if (role == Qt::ForegroundRole && (*m_columns)[section].TitleColor.isValid())
        return (*m_columns)[section].TitleColor;
    if (role == Qt::ForegroundRole && (*m_columns)[section].Color.isValid())
        return (*m_columns)[section].Color;
    if (role == Qt::ForegroundRole && (*m_columns)[section].Editable)
        return QColor(Qt::red);
    return {};
}

// True only with both a writer and the field in its list. Names are compared without regard to
// case, as elsewhere in the grid.
bool DataSetModel::writtenByWriter(int column) const
{
    return m_writer && m_columns && column >= 0 && column < int(m_columns->size())
           && m_editable.contains((*m_columns)[column].FieldName, Qt::CaseInsensitive);
}

// The flags decide whether an editor opens, and setData asks them again, so the two cannot
// disagree about which cells accept input.
Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_columns || index.column() >= int(m_columns->size()))
        return f;
    if ((*m_columns)[index.column()].Editable || writtenByWriter(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Takes the text of a finished edit. A column with a writer goes to the writer even if it is also
// marked Editable; the rest is parsed as a number and posted to the dataset. False means that
// nothing was stored.
bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (writtenByWriter(index.column())) {
        if (!m_writer(index.row(), (*m_columns)[index.column()].FieldName, value.toString()))
            return false;
        // The dataset listener may know nothing of what the writer did, so the cell is announced
        // as changed here; this also brings the footer up to date.
        emit dataChanged(index, index);
        return true;
    }
    if (!m_ds)
        return false;
    const int f = fieldColumn(index.column());
    db::Money number;
    const QString text = value.toString().trimmed();
    // An emptied cell ends here too. It has no number to store, so the old figure stays.
    if (f < 0 || !db::Money::parse(text, &number)) {
        // A figure beyond the range or a text that is no number is told so, once the edit has
        // ended; a cell emptied keeps its figure without a word.
        if (f >= 0 && !text.isEmpty() && refusalHandler()) {
            const QString why = db::Money::isOutOfRange(text)
                                    ? QStringLiteral("“%1”超出范围（±99,999,999,999.9999），单元格保持原值。").arg(text)
                                    : QStringLiteral("“%1”不是数字，单元格保持原值。").arg(text);
            // Queued, so that setData returns and the editor can close before a handler opens a
            // dialog. The text is captured by value because this call will be over by then, and
            // the handler is tested again because it can be replaced in between.
            QTimer::singleShot(0, [why] {
                if (refusalHandler())
                    refusalHandler()(why);
            });
        }
        return false;
    }
    // Fields are written on the current record, so the edited row has to be made current before
    // the value is set.
    m_ds->setRecNo(index.row());
    m_ds->setFieldValue(m_ds->FieldNames().at(f), number.toDouble());
    m_ds->Post();
    return true;
}

// ---------------------------------------------------------------- footer

// A class of its own for the accessibility factories, which go by class name. It is a sibling
// of the grid, laid over the grid's bottom margin: a table's accessible children are only its
// cells and headers, so a footer inside the grid would never reach a screen reader.
class DBGridFooter : public QWidget {
    Q_OBJECT
public:
    // The grid is only the first parent; placeFooter moves the footer to the widget that hosts it.
    // m_grid stays the way back to the grid, as parentWidget() no longer is.
    explicit DBGridFooter(DBGridEh *grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }
    DBGridEh *grid() const { return m_grid; }
    // The grid's visible columns in the order they are shown.
    QList<int> shownColumns() const
    {
        // Walks the header by visual position and collects column numbers. With columns 0, 1, 2
        // shown in the order 2, 0, 1 and column 0 hidden, the result is 2, 1.
        QList<int> out;
        QHeaderView *h = m_grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!h->isSectionHidden(c))
                out.append(c);
        }
        return out;
    }
    // The x comes from the header's viewport and holds for the footer as well, since placeFooter
    // lines up their left edges. It can be negative when the grid is scrolled sideways.
    QRect cellRect(int column) const
    {
        QHeaderView *h = m_grid->horizontalHeader();
        return QRect(h->sectionViewportPosition(column), 0, h->sectionSize(column), height());
    }

protected:
    // The wheel over the footer scrolls the grid, as it did over the grid's own margin.
    void wheelEvent(QWheelEvent *event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        QHeaderView *h = m_grid->horizontalHeader();
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        // Goes by column number, not by place on the screen: each cell takes its position from the
        // header, so the order of painting does not matter.
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const int x = h->sectionViewportPosition(c);
            const int w = h->sectionSize(c);
            // Cells scrolled out on either side are skipped before their text is fetched.
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(palette().mid().color());
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerText(c);
            if (text.isEmpty())
                continue;
            p.setPen(palette().buttonText().color());
            const auto kind = m_grid->columns()[c].FooterValueType;
            const bool caption = m_grid->captionColumn() == c;
            // Words stand on the left, figures on the right like the numbers above them.
            const Qt::Alignment a = kind == fvtStaticText || caption ? Qt::AlignLeft : Qt::AlignRight;
            p.drawText(cell.adjusted(3, 0, -3, 0), int(a | Qt::AlignVCenter), text);
        }
    }

private:
    DBGridEh *m_grid;
};

// ---------------------------------------------------------------- footer for assistive technology

namespace {

// One footer cell: its text is the figure shown, its description the column's title.
class FooterCellAccessible : public QAccessibleInterface {
public:
    // Holds a column number, not a place in the row, so the cell stays the same one when columns
    // are moved or hidden.
    FooterCellAccessible(DBGridFooter *footer, int column) : m_footer(footer), m_column(column) {}
    bool isValid() const override { return !m_footer.isNull(); }
    // A cell has no QObject of its own; it is found through its parent, the footer.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_footer ? m_footer->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_footer.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // A client can keep a cell while the grid gets fewer columns, so the number is checked
        // against the present list each time.
        if (!m_footer || m_column >= int(m_footer->grid()->columns().size()))
            return {};
        if (t == QAccessible::Name || t == QAccessible::Value)
            return m_footer->grid()->footerText(m_column);
        if (t == QAccessible::Description)
            return m_footer->grid()->columns()[m_column].Title;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_footer)
            return {};
        const QRect r = m_footer->cellRect(m_column);
        // Accessibility rectangles are in screen coordinates, hence the mapping of the corner; the
        // size stays as it is.
        return QRect(m_footer->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.readOnly = true;
        st.invisible = !m_footer || !m_footer->isVisible();
        return st;
    }

private:
    // A guarded pointer, because an interface registered with Qt can be asked again after the
    // footer is destroyed; isValid then turns false.
    QPointer<DBGridFooter> m_footer;
    int m_column;
};

// The footer row: a row of read-only cells, one per visible column in the shown order.
class FooterAccessible : public QAccessibleWidget {
public:
    explicit FooterAccessible(DBGridFooter *footer) : QAccessibleWidget(footer, QAccessible::Row), m_footer(footer) {}
    // The cells were registered here on demand and have no QObject whose end would remove them, so
    // the row deletes them by their ids.
    ~FooterAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(m_footer->shownColumns().size()); }
    // The index counts shown cells and is first turned into a column number. The cell for a column
    // is created once and then reused, so a client gets the same interface on each request.
    QAccessibleInterface *child(int index) const override
    {
        const QList<int> cols = m_footer->shownColumns();
        if (index < 0 || index >= cols.size())
            return nullptr;
        const int column = cols[index];
        auto it = m_cells.constFind(column);
        if (it == m_cells.cend())
            it = m_cells.insert(column, QAccessible::registerAccessibleInterface(new FooterCellAccessible(m_footer, column)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Comparing pointers works because child() hands out the cached interface instead of a new
        // one.
        for (int i = 0, n = childCount(); i < n; ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QStringLiteral("合计行") : QAccessibleWidget::text(t);
    }

private:
    DBGridFooter *m_footer;
    // Keyed by column number. Mutable because the const child() fills it.
    mutable QHash<int, QAccessible::Id> m_cells;
};

// Qt calls an installed factory with class names; null leaves the object to the other factories.
// The comparison is with the literal class name, so renaming DBGridFooter means changing it here
// too.
QAccessibleInterface *footerFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("DBGridFooter"))
        if (auto *footer = qobject_cast<DBGridFooter *>(object))
            return new FooterAccessible(footer);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- grid

void DBGridEh::setEditableFields(const QStringList &fields, DataSetModel::CellWriter writer)
{
    // setColumns sets the edit triggers as well, from the Editable marks of its columns, so of the
    // two calls the later one decides. Fields for a writer are therefore to be set after the
    // columns.
    m_model->setEditableFields(fields, std::move(writer));
    setEditTriggers(fields.isEmpty() ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                           | QAbstractItemView::AnyKeyPressed);
}

// Wires model, header and footer together. The column list is handed over before setModel, so the
// view never meets the model without it.
DBGridEh::DBGridEh(QWidget *parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_footer(new DBGridFooter(this))
{
    // A static initialised by a lambda: the factory is installed with the first grid and not again
    // with later ones.
    static const bool factory = [] {
        QAccessible::installFactory(footerFactory);
        return true;
    }();
    Q_UNUSED(factory);
    m_model->setColumns(&m_columns);
    m_model->setOnRowsReplaced([this] { autoColumns(); });
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // The view's own sorting stays off because titleClick sorts the dataset itself, and the rows
    // follow from there.
    setSortingEnabled(false);
    verticalHeader()->hide();
    // A fixed row height keeps a long list as cheap as a short one.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setMinimumHeight(20);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(100);
    horizontalHeader()->setStretchLastSection(false);
    m_footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGridEh::onSectionClicked);
    // Hiding a section is reported as a resize to 0. Those reports are left out, or a hidden
    // column would lose the width it should come back with.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int size) {
        if (size > 0 && c >= 0 && c < int(m_columns.size()))
            m_columns[c].Width = size;
        m_footer->update();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    // This has to be the signal before the reset: the header rebuilds its sections during it, and
    // their widths, order and hidden state would be gone afterwards.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DBGridEh::captureLayout);
    connect(m_model, &DataSetModel::rowsReset, this, [this] {
        // Rows read anew stand in the select's order: no marker says otherwise.
        const db::DataSet *set = dataSet();
        if (!set || !set->Active() || set->SortField().isEmpty())
            for (auto &c : m_columns)
                c.SortMarker = smNoneEh;
        applyColumns();
        updateFooter();
        // A reset clears the view's current index and selection, so the dataset's current record
        // is announced once more and the handler below selects it again.
        const db::DataSet *ds = dataSet();
        if (ds && ds->RecNo() >= 0)
            emit m_model->currentRowMoved(ds->RecNo());
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGridEh::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGridEh::updateFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DBGridEh::updateFooter);
    // Moves the view to the dataset's current record. m_syncing is shared with currentChanged:
    // each side sets it while it drives the other, which stops the move from coming back as a new
    // one.
    connect(m_model, &DataSetModel::currentRowMoved, this, [this](int row) {
        if (m_syncing || row < 0 || row >= m_model->rowCount())
            return;
        m_syncing = true;
        // The current column is kept so that the view does not jump sideways. Without a current
        // cell it is the leftmost column, and logicalIndex gives -1 when there are no columns at
        // all.
        int col = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
        if (col < 0)
            col = 0;
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
        m_syncing = false;
        // A footer cell of kind fvtFieldValue shows the current record's value, so it changes with
        // the row.
        if (m_footerOn)
            updateFooter();
    });
}

// The footer usually has another parent than the grid, so it would not go along with the grid's
// own children.
DBGridEh::~DBGridEh()
{
    delete m_footer.data();
}

QWidget *DBGridEh::footerWidget() const
{
    return m_footer;
}

// The footer's parent: the grid's, or above a splitter, which would take the footer for a pane.
QWidget *DBGridEh::footerHost() const
{
    QWidget *host = parentWidget();
    while (host && qobject_cast<QSplitter *>(host))
        host = host->parentWidget();
    return host ? host : const_cast<DBGridEh *>(this);
}

// Watches the splitters between the grid and the footer's host. When one of them moves or hides,
// the grid gets no move event of its own though its place in the host changes. With a plain parent
// the host is that parent, and the list stays empty.
void DBGridEh::watchAncestors(QWidget *host)
{
    // Filters on the former ancestors come off first; the guarded pointers are null for those
    // already destroyed.
    for (const QPointer<QWidget> &w : m_watched)
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    if (host == this)
        return;
    for (QWidget *w = parentWidget(); w && w != host; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.emplace_back(w);
    }
}

// The footer is not inside the grid, so Qt does not move, hide or restyle it along with the grid.
// These events do so by hand, and each still goes on to the table.
bool DBGridEh::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        placeFooter();
        break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
        dressFooter();
        break;
    default:
        break;
    }
    return QTableView::event(event);
}

// The footer draws as a part of the grid, wherever its parent is.
void DBGridEh::dressFooter()
{
    if (!m_footer)
        return;
    // Font, palette and enabled state are inherited from the parent, which here is the host; they
    // are copied from the grid so that a setting made on the grid alone shows in the footer too.
    m_footer->setFont(font());
    m_footer->setPalette(palette());
    m_footer->setEnabled(isEnabled());
}

// Only looks at the events and lets the table's own filter decide what becomes of them.
bool DBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (std::any_of(m_watched.cbegin(), m_watched.cend(), [watched](const QPointer<QWidget> &w) { return w == watched; }))
            placeFooter();
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

void DBGridEh::setDataSet(db::DataSet *ds)
{
    m_model->setDataSet(ds);
}

// Replaces the column list with a fixed one and ends the automatic columns for good: autoColumns
// returns at once from here on, even when a dataset with other fields is opened.
void DBGridEh::setColumns(const std::vector<DBGridColumn> &columns)
{
    const bool editable = std::any_of(columns.begin(), columns.end(), [](const DBGridColumn &c) { return c.Editable; });
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
    m_autoColumns = false;
    m_model->changeColumns([&] { m_columns = columns; });
}

// Copies the live header into the column list. If the counts differ, the header does not yet show
// this list, and copying would give columns the layout of others.
void DBGridEh::captureLayout()
{
    QHeaderView *h = horizontalHeader();
    if (h->count() != int(m_columns.size()))
        return;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        m_columns[c].Width = layoutWidth(c);
        m_columns[c].Visible = !h->isSectionHidden(c);
        m_columns[c].Position = h->visualIndex(c);
    }
}

// Builds a column per dataset field. It runs as the model's rows-replaced callback, inside a
// reset, and may therefore swap the list without announcing it.
void DBGridEh::autoColumns()
{
    const db::DataSet *ds = dataSet();
    if (!m_autoColumns || !ds || !ds->Active())
        return;
    // Fields that stay keep their layout when the dataset reopens with a new select; a select
    // of other fields stands in its own order, not in the places the old one's held, and
    // starts without the old one's footers (its "合计" stood in another first column).
    const QStringList fields = ds->FieldNames();
    // Same fields means the same names in the same order. After a select of A, B one of B, A
    // counts as different: widths and titles are still taken over by name, but positions and
    // footers start anew.
    bool sameFields = fields.size() == int(m_columns.size());
    for (int i = 0; sameFields && i < int(fields.size()); ++i)
        sameFields = fields[i].compare(m_columns[std::size_t(i)].FieldName, Qt::CaseInsensitive) == 0;
    // Collected apart, because columnByField searches the old m_columns and returns pointers into
    // it while the new list is being built.
    std::vector<DBGridColumn> cols;
    for (const QString &f : fields) {
        DBGridColumn c;
        if (const DBGridColumn *old = columnByField(f))
            c = *old;
        c.FieldName = f;
        if (c.Title.isEmpty())
            c.Title = f;
        if (!sameFields) {
            c.Position = -1;
            c.FooterValueType = fvtNon;
            c.FooterValue.clear();
        }
        cols.push_back(c);
    }
    m_columns = std::move(cols);
}

// The reverse of captureLayout: puts widths, visibility, order and sort marker from the column
// list onto the header.
void DBGridEh::applyColumns()
{
    QHeaderView *h = horizontalHeader();
    if (h->count() != int(m_columns.size()))
        return;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        h->resizeSection(c, m_columns[c].Width);
        h->setSectionHidden(c, !m_columns[c].Visible);
    }
    std::vector<int> order(m_columns.size());
    for (int c = 0; c < int(order.size()); ++c)
        order[c] = c;
    // A column without a position sorts by its own number, and the stable sort keeps ties in
    // column order. Positions 2, -1, -1 give the keys 2, 1, 2 and so the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int pa = m_columns[a].Position < 0 ? a : m_columns[a].Position;
        const int pb = m_columns[b].Position < 0 ? b : m_columns[b].Position;
        return pa < pb;
    });
    // Filled from the left: the wanted section stands at `pos` or to its right, so moving it does
    // not disturb the places already filled. The visual index is asked anew each time because the
    // moves change it.
    for (int pos = 0; pos < int(order.size()); ++pos)
        h->moveSection(h->visualIndex(order[pos]), pos);
    // The markers follow the columns.
    bool shown = false;
    // The header can show one indicator, so the first marked column gets it.
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (m_columns[c].SortMarker != smNoneEh && !shown) {
            h->setSortIndicator(c, m_columns[c].SortMarker == smUpEh ? Qt::AscendingOrder : Qt::DescendingOrder);
            shown = true;
        }
    }
    h->setSortIndicatorShown(shown);
}

int DBGridEh::columnIndex(const QString &fieldName) const
{
    for (int c = 0; c < int(m_columns.size()); ++c)
        if (m_columns[c].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The pointer leads into the column list and is good until the list is replaced, by setColumns or
// by a dataset reopened with automatic columns.
DBGridColumn *DBGridEh::columnByField(const QString &fieldName)
{
    const int c = columnIndex(fieldName);
    return c < 0 ? nullptr : &m_columns[c];
}

void DBGridEh::setDisplayFormat(const QString &fieldName, const QString &mask)
{
    // The mask does not affect the model's shape, so a repaint does and no reset is needed. An
    // unknown field is passed over.
    if (DBGridColumn *c = columnByField(fieldName)) {
        c->DisplayFormat = mask;
        viewport()->update();
        updateFooter();
    }
}

// A hidden section measures 0 in the header, so for a hidden column the remembered width is given.
int DBGridEh::layoutWidth(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return 0;
    return isColumnHidden(column) ? m_columns[column].Width : columnWidth(column);
}

int DBGridEh::visualPosition(int column) const
{
    return horizontalHeader()->visualIndex(column);
}

void DBGridEh::setVisualPosition(int column, int position)
{
    QHeaderView *h = horizontalHeader();
    if (column < 0 || column >= h->count())
        return;
    // The check above ensures at least one section, so the clamp has a proper range; a position
    // too far to either side becomes the first or last place.
    h->moveSection(h->visualIndex(column), std::clamp(position, 0, h->count() - 1));
}

void DBGridEh::setFooterVisible(bool on)
{
    m_footerOn = on;
    placeFooter();
    updateFooter();
}

// The table sets its viewport margins anew here, for the headers, and the footer's strip at the
// bottom is lost; placeFooter restores it and so has to come second.
void DBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    placeFooter();
}

// Brings margin, parent, geometry and visibility of the footer into line with the grid. It is
// called from many events and may run at any time, since it changes only what differs. The strip
// is a row height plus 1 for the line on top: 21 with rows of 20.
void DBGridEh::placeFooter()
{
    // The table sets the header margins; the footer takes a row's height under the rows.
    const int h = m_footerOn ? verticalHeader()->defaultSectionSize() + 1 : 0;
    const QMargins m = viewportMargins();
    // Setting margins resizes the viewport, which leads back here through resizeEvent; the
    // comparison ends that round.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    if (!m_footer)
        return;
    QWidget *host = footerHost();
    // setParent hides a widget, so after a change of host the visibility test at the end finds a
    // difference and shows the footer again.
    if (m_footer->parentWidget() != host) {
        m_footer->setParent(host);
        dressFooter();
        watchAncestors(host);
    }
    // Asks about visibility relative to the host, not on the screen: a grid on a host not yet
    // shown counts as visible, and its footer appears together with it.
    const bool shown = m_footerOn && (host == this || isVisibleTo(host));
    if (shown) {
        const QRect vp = viewport()->geometry();
        // Clipped to the grid, as a child of it would be.
        const QRect r = QRect(vp.x(), vp.bottom() + 1, vp.width(), h) & rect();
        m_footer->setGeometry(host == this ? r : QRect(mapTo(host, r.topLeft()), r.size()));
        // Widgets are painted in the order of the host's children, so the last child is already on
        // top and is not raised again.
        if (host->children().constLast() != m_footer)
            m_footer->raise();
    }
    if (m_footer->isVisibleTo(host) != shown)
        m_footer->setVisible(shown);
}

// The caption goes before the computed value. It falls on a column of kind fvtNon, whose value is
// empty anyway.
QString DBGridEh::footerText(int column) const
{
    if (column >= 0 && column == captionColumn())
        return m_footerCaption;
    return column >= 0 && column < int(m_footerValues.size()) ? m_footerValues[column] : QString();
}

int DBGridEh::captionColumn() const
{
    // Placed when read, so a column hidden, shown or moved since the last sums moves it too;
    // a first column that sums or counts shows its figure instead.
    if (!m_footerOn || m_footerCaption.isEmpty())
        return -1;
    const int c = firstShownColumn();
    return c >= 0 && c < int(m_columns.size()) && m_columns[std::size_t(c)].FooterValueType == fvtNon ? c : -1;
}

int DBGridEh::firstShownColumn() const
{
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (const int c = h->logicalIndex(v); !h->isSectionHidden(c))
            return c;
    return -1;
}

void DBGridEh::setFooterCaption(const QString &caption)
{
    m_footerCaption = caption;
    updateFooter();
}

// Recomputes the footer texts, one per column, starting from blanks. While the set is closed or
// still being read, static texts alone are filled in.
void DBGridEh::updateFooter()
{
    m_footerValues.assign(m_columns.size(), QString());
    const db::DataSet *ds = dataSet();
    // Counts and sums are of the whole set: shown once it is read, and none over no set at all
    // (a report that failed is no report of nought).
    const bool whole = ds && ds->Active() && !ds->Reading();
    if (m_footerOn) {
        for (int c = 0; c < int(m_columns.size()); ++c) {
            const DBGridColumn &col = m_columns[c];
            const int f = m_model->fieldColumn(c);
            const bool rows = whole && f >= 0;
            if (!whole && col.FooterValueType != fvtStaticText)
                continue;
            switch (col.FooterValueType) {
            case fvtNon:
                break;
            case fvtStaticText:
                m_footerValues[c] = col.FooterValue;
                break;
            case fvtCount:
                m_footerValues[c] = QString::number(ds && ds->Active() ? ds->RecordCount() : 0);
                break;
            case fvtFieldValue:
                if (rows && ds->RecNo() >= 0)
                    m_footerValues[c] = DataSetModel::formatValue(ds->Value(ds->RecNo(), f), col.DisplayFormat);
                break;
            case fvtSum:
            case fvtAvg: {
                // Exact in ten-thousandths; a sum beyond the money range shows as a double.
                __int128 sum = 0;
                double approx = 0;
                bool exact = true;
                int n = 0;
                if (rows) {
                    // The sum is kept twice, in exact units and as a double, because only at the
                    // end is it known whether the exact one can be shown. Nulls are left out of
                    // both the sum and n.
                    for (int r = 0, rows = ds->RecordCount(); r < rows; ++r) {
                        if (ds->IsNull(r, f))
                            continue;
                        const QVariant cell = ds->Value(r, f);
                        db::Money m;
                        // The conversion stands on the left of && so that it still runs, and fills
                        // m, after an earlier cell was found inexact.
                        exact = db::Money::fromVariant(cell, &m) && exact;
                        sum += m.raw();
                        approx += cell.toDouble();
                        ++n;
                    }
                }
                if (col.FooterValueType == fvtAvg) {
                    // The values 1.5, null and 2 give 15000 + 20000 = 35000 over n = 2, that is
                    // 17500 or 1.75; the null does not lower the average. With no values the
                    // result is 0 and there is no division.
                    sum = n ? db::roundHalfEvenDiv128(sum, n) : 0;
                    approx = n ? approx / n : 0;
                }
                exact = exact && db::Money::fits(sum);
                const QString mask = col.DisplayFormat.isEmpty() ? QStringLiteral("0.00") : col.DisplayFormat;
                m_footerValues[c] = DataSetModel::formatValue(
                    exact ? db::Money::fromRaw(std::int64_t(sum)).toDouble() : approx, mask);
                break;
            }
            }
        }
    }
    m_footer->update();
    // The names of the footer cells are their figures, so a screen reader is told to read them
    // again; without one running the event is spared.
    if (QAccessible::isActive() && m_footerOn) {
        QAccessibleEvent ev(m_footer, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&ev);
    }
}

TSortMarker DBGridEh::sortMarker(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column].SortMarker : smNoneEh;
}

void DBGridEh::onSectionClicked(int section)
{
    titleClick(section);
}

// Sorts the dataset by the clicked column and moves the marker to it. m_sortable can refuse a
// column, and then nothing happens at all, not even the signal.
void DBGridEh::titleClick(int column)
{
    if (column < 0 || column >= int(m_columns.size()) || (m_sortable && !m_sortable(column)))
        return;
    // Taken before the dataset is touched, because a reset of the rows on the way can clear the
    // markers.
    const TSortMarker before = m_columns[column].SortMarker;
    db::DataSet *ds = dataSet();
    if (m_titleSort && ds && ds->Active()) {
        // The sort is of every row: the rest is read first, and a failure of it sorts nothing.
        try {
            if (!ds->ReadRest())
                return;
        } catch (const db::DbError &e) {
            db::DataSet::tellReadFailure(e.message());
            return;
        }
        // Ascending only while the marker shows down; so the first click sorts descending.
        ds->Sort(m_columns[column].FieldName, before != smDownEh);
    }
    // Sent after the sort, so a receiver finds the rows in their new order; it is sent for a grid
    // without title sorting too, but not when reading the rest failed.
    emit titleBtnClick(column);
    // A grid that does not sort on a title click shows no marker either.
    if (!m_titleSort)
        return;
    const int f = m_model->fieldColumn(column);
    const bool text = ds && f >= 0 && ds->IsTextField(f);
    TSortMarker next = smDownEh;
    if (before == smNoneEh)
        next = text ? smUpEh : smDownEh;
    else if (before == smDownEh)
        next = smUpEh;
    // The rows are sorted by this column alone: no other column keeps a marker, Ctrl or not.
    for (auto &c : m_columns)
        c.SortMarker = smNoneEh;
    m_columns[column].SortMarker = next;
    horizontalHeader()->setSortIndicator(column, next == smUpEh ? Qt::AscendingOrder : Qt::DescendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
}

// The selected rows in ascending order. With no selection the current record stands in for it, so
// the list is empty only when there is no current record either.
QList<int> DBGridEh::SelectedRows() const
{
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex &i : selectionModel()->selectedRows())
            rows << i.row();
    }
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && dataSet() && dataSet()->RecNo() >= 0)
        rows << dataSet()->RecNo();
    return rows;
}

void DBGridEh::selectAll()
{
    QTableView::selectAll();
}

// Sizes of 0 or less are ignored, as QFont takes none. The footer follows by itself through the
// FontChange event.
void DBGridEh::setFontSize(int points)
{
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
}

void DBGridEh::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Drawn after the table has painted, on its viewport, so the hint lies over the empty
    // background. An absent or closed dataset counts as no rows.
    if (m_model->rowCount() == 0 && !m_emptyText.isEmpty()) {
        QPainter p(viewport());
        p.setPen(palette().placeholderText().color());
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), int(Qt::AlignHCenter | Qt::AlignTop), m_emptyText);
    }
}

void DBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFooter();
}

void DBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Sideways scrolling changes the x of the footer's cells; scrolling up or down leaves them
    // where they are.
    if (dx)
        m_footer->update();
}

// The way from view to dataset: a row chosen by mouse or keys becomes the current record.
// Comparing with RecNo spares a move when just the column changed.
void DBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    db::DataSet *ds = dataSet();
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->RecNo())
        return;
    m_syncing = true;
    ds->setRecNo(current.row());
    m_syncing = false;
    // The dataset's notice of the move came while m_syncing was set, and its handler returned
    // without touching the footer, so that is done here.
    if (m_footerOn)
        updateFooter();
}

// Flips the boolean of one row and posts it. Rows and columns out of range, -1 included, and
// columns without Checkboxes are refused here, so callers need not check them.
void DBGridEh::toggleTick(int row, int column)
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->Active() || row < 0 || row >= ds->RecordCount() || column < 0
        || column >= int(m_columns.size()) || !m_columns[column].Checkboxes)
        return;
    const QString field = m_columns[column].FieldName;
    if (!ds->HasField(field))
        return;
    // Reading, editing and posting work on the current record, so the row comes first; otherwise
    // the tick would land in another row.
    ds->setRecNo(row);
    const bool on = ds->AsBoolean(field);
    ds->Edit();
    ds->setFieldValue(field, !on);
    ds->Post();
}

void DBGridEh::mousePressEvent(QMouseEvent *event)
{
    // The table handles the press first, so selection and current row are settled before the value
    // changes. After that a left click anywhere in the cell counts, not just on the box.
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && idx.column() < int(m_columns.size()) && m_columns[idx.column()].Checkboxes)
        toggleTick(idx.row(), idx.column());
}

void DBGridEh::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && dataSet()) {
        // Space flips the first tick column of the current record, whichever cell has the focus,
        // and does not reach the table. In a grid without tick columns it keeps its usual meaning.
        for (int c = 0; c < int(m_columns.size()); ++c) {
            if (m_columns[c].Checkboxes) {
                toggleTick(dataSet()->RecNo(), c);
                event->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex idx = indexAt(event->position().toPoint());
    // A double click beside the rows has no index and sends no signal.
    if (idx.isValid())
        emit rowDoubleClicked(idx.row());
}

#include "DBGridEh.moc"
