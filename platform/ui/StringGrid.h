#pragma once
#include <QTableWidget>
#include <vector>

// A grid of texts addressed as Cells(column, row): row 0 is the title row (the header),
// column 0 the line number (read-only). Cells never hold anything but text.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount() + 1; }     // with the title row
    void setColCount(int n);
    void setRowCount(int n);                            // with the title row
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    int Col() const { return currentColumn(); }
    int Row() const { return currentRow() + 1; }
    void setCurrent(int col, int row);
    void setColWidth(int col, int width) { setColumnWidth(col, width); }
    int ColWidth(int col) const { return columnWidth(col); }
    // Columns whose cells the user may type into (the others are filled by the form).
    void setColEditable(int col, bool on);
    bool colEditable(int col) const;
    // Opens the editor of the current cell when it is editable.
    void editCurrent();
    // The open cell editor's text goes into its cell and the editor closes; false when none is open.
    bool finishEdit();
    // The user's editor changed the cell since the program last set its text.
    bool typed(int col, int row) const;

signals:
    // Enter was pressed on the current cell (editor closed first).
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    QTableWidgetItem *item(int col, int row) const;
    std::vector<bool> m_editable;
};
