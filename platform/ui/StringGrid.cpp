/*
 * Lays a grid addressed by column and row, title row included, over QTableWidget. Grid row 0 is
 * the horizontal header and grid row n is table row n - 1, so the methods convert on their way to
 * the base class. setCells stores each cell's text twice, and typed() compares the two copies to
 * find what the user changed. Edits pass through the edit() override, which refuses columns whose
 * flag in m_editable is off; setColCount must run first, since it gives that vector its length.
 */
#include "platform/ui/StringGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace {
// The text the program gave a cell, beside what the cell shows now.
constexpr int SetTextRole = Qt::UserRole + 1;
} // namespace

StringGrid::StringGrid(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(80);
    horizontalHeader()->setMinimumHeight(30);
    verticalHeader()->setDefaultSectionSize(22);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::EditKeyPressed);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTableWidget { alternate-background-color: #F5F5F5; gridline-color: #D7D7D7; }"
                                 "QHeaderView::section { background: #DAECF9; color: black; }"));
}

void StringGrid::setColCount(int n)
{
    setColumnCount(n);
    // Columns that remain keep their flags and new ones start editable. Column 0 is then locked
    // again, even if setColEditable had opened it.
    m_editable.resize(size_t(n), true);
    if (n > 0)
        m_editable[0] = false;
    for (int c = 0; c < n; ++c)
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem);
}

void StringGrid::setRowCount(int n)
{
    QTableWidget::setRowCount(std::max(0, n - 1));
}

QTableWidgetItem *StringGrid::item(int col, int row) const
{
    // The base class takes the row first and does not count the title row, so item(2, 5) here is
    // its item(4, 2).
    return QTableWidget::item(row - 1, col);
}

QString StringGrid::Cells(int col, int row) const
{
    if (row == 0) {
        const QTableWidgetItem *h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem *i = item(col, row);
    return i ? i->text() : QString();
}

void StringGrid::setCells(int col, int row, const QString &text)
{
    if (row == 0) {
        if (!horizontalHeaderItem(col))
            setHorizontalHeaderItem(col, new QTableWidgetItem);
        horizontalHeaderItem(col)->setText(text);
        return;
    }
    if (row - 1 >= rowCount() || col >= columnCount())
        return;
    QTableWidgetItem *i = item(col, row);
    if (!i) {
        i = new QTableWidgetItem;
        setItem(row - 1, col, i);
    }
    i->setText(text);
    // With both copies equal, typed() is false until an editor changes the shown text alone.
    i->setData(SetTextRole, text);
}

bool StringGrid::typed(int col, int row) const
{
    // The title row and cells without an item count as not typed. An item made by the editor has
    // no stored copy, so a text typed into a blank cell differs from the empty string and counts.
    const QTableWidgetItem *i = row > 0 ? item(col, row) : nullptr;
    return i && i->text() != i->data(SetTextRole).toString();
}

bool StringGrid::finishEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return false;
    // The editor sits on the viewport; the focus may be nowhere while the window is inactive.
    QWidget *editor = nullptr;
    for (QWidget *w : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            editor = w;
    if (!editor)
        return false;
    // The commit must come first, as closing discards the editor and the text in it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void StringGrid::setCurrent(int col, int row)
{
    setCurrentCell(row - 1, col);
}

void StringGrid::setColEditable(int col, bool on)
{
    if (col >= 0 && size_t(col) < m_editable.size())
        m_editable[size_t(col)] = on;
}

bool StringGrid::colEditable(int col) const
{
    return col >= 0 && size_t(col) < m_editable.size() && m_editable[size_t(col)];
}

void StringGrid::editCurrent()
{
    if (currentIndex().isValid() && colEditable(currentColumn()))
        QTableWidget::edit(currentIndex());
}

bool StringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!colEditable(index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
