#pragma once
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridColumn.h"

#include <QColor>
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

class DBGridFooter;

// A table model over a dataset's rows in memory: the view paints only the rows in sight and
// makes no widget per row.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(db::DataSet *ds);
    db::DataSet *dataSet() const { return m_ds; }
    void setColumns(std::vector<DBGridColumn> *columns) { m_columns = columns; }
    // Row colour of a dataset row (bill pages draw drafts red); invalid: the default.
    void setRowColor(std::function<QColor(int row)> fn) { m_rowColor = std::move(fn); }
    // The column of the dataset a grid column shows (-1 when the field is absent).
    int fieldColumn(int column) const;
    // Replaces the columns inside one reset of the view.
    void changeColumns(const std::function<void()> &change);
    // Run inside a reset of the rows, before the view sees the new rows.
    void setOnRowsReplaced(std::function<void()> fn) { m_onRowsReplaced = std::move(fn); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An editable column takes a number; any other text is refused and the cell keeps its value.
    // A field given to setEditableFields goes to its writer instead.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QString formatValue(const QVariant &v, const QString &displayFormat);
    // Tells the user of a figure an editable cell refused as out of range (set once by the
    // program).
    static void setRefusalHandler(std::function<void(const QString &message)> fn);

    // Cells of these fields take typed values; the writer stores one (false: refused).
    using CellWriter = std::function<bool(int row, const QString &field, const QString &text)>;
    void setEditableFields(const QStringList &fields, CellWriter writer);

signals:
    void currentRowMoved(int row);
    void rowsReset();

private:
    void onChange(const db::DataSetChange &c);
    bool writtenByWriter(int column) const;
    void remapFields();

    db::DataSet *m_ds = nullptr;
    int m_listener = 0;
    std::vector<DBGridColumn> *m_columns = nullptr;
    std::vector<int> m_fieldCol;
    int m_rows = 0;
    std::function<QColor(int)> m_rowColor;
    std::function<void()> m_onRowsReplaced;
    QStringList m_editable;
    CellWriter m_writer;
};

// The list grid of list, report and picker pages: read-only, whole-row and multi-row
// selection, a footer row with sums, title clicks that sort with markers, and a layout of
// column order, widths and visibility that the data module saves and restores.
class DBGridEh : public QTableView {
    Q_OBJECT
public:
    explicit DBGridEh(QWidget *parent = nullptr);
    ~DBGridEh() override;

    void setDataSet(db::DataSet *ds);
    db::DataSet *dataSet() const { return m_model->dataSet(); }
    DataSetModel *dataModel() const { return m_model; }

    // Columns as the page designs them; without them the grid shows every field under
    // its own name (rebuilt whenever the dataset opens).
    void setColumns(const std::vector<DBGridColumn> &columns);
    std::vector<DBGridColumn> &columns() { return m_columns; }
    int columnIndex(const QString &fieldName) const;   // -1 when absent
    DBGridColumn *columnByField(const QString &fieldName);
    void setDisplayFormat(const QString &fieldName, const QString &mask);

    // Layout hooks: logical column c is shown at visualPosition(c).
    int visualPosition(int column) const;
    void setVisualPosition(int column, int position);
    bool columnVisible(int column) const { return !isColumnHidden(column); }
    // The width a column has or, when hidden, had before it was hidden.
    int layoutWidth(int column) const;
    void setColumnVisible(int column, bool visible) { setColumnHidden(column, !visible); }

    // Footer: on or off; values recomputed whenever the rows change.
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerOn; }
    QString footerText(int column) const;
    void updateFooter();
    // The footer's caption ("合计"): in the first column shown, whatever is hidden or moved,
    // unless that column has a figure of its own; empty: none.
    void setFooterCaption(const QString &caption);
    const QString &footerCaption() const { return m_footerCaption; }
    // The first column shown (by position), -1 when none is.
    int firstShownColumn() const;
    // Where the caption stands: the first shown column when it sums nothing, else none (-1).
    int captionColumn() const;
    // The footer row: a sibling of the grid laid over its bottom margin (the grid's child only
    // while the grid has no parent), so that assistive technology lists it beside the grid.
    QWidget *footerWidget() const;

    // Title clicks sort the loaded rows in memory (on by default).
    void setTitleSort(bool on) { m_titleSort = on; }
    // Only the titles this accepts react to a click at all (none given: every title).
    void setSortableColumns(std::function<bool(int column)> fn) { m_sortable = std::move(fn); }
    TSortMarker sortMarker(int column) const;
    // What a click on the title does: sorts, then advances the markers.
    void titleClick(int column);

    // Rows selected (dataset rows, ascending); the current row when none is.
    QList<int> SelectedRows() const;
    void selectAll() override;

    // Shown over an empty grid.
    void setEmptyText(const QString &text) { m_emptyText = text; }
    void setRowColor(std::function<QColor(int row)> fn) { m_model->setRowColor(std::move(fn)); }
    void setFontSize(int points);
    // Lets the user type into the cells of these fields (the rest stay read-only).
    void setEditableFields(const QStringList &fields, DataSetModel::CellWriter writer);
    bool datasetActive() const { return dataSet() && dataSet()->Active(); }
    // Flips the tick of a Checkboxes column in a row (written to the dataset's row).
    void toggleTick(int row, int column);

signals:
    // Before the markers move: the page's own title handler (the grid has sorted already
    // when titleSort is on).
    void titleBtnClick(int column);
    // Double-click on a row.
    void rowDoubleClicked(int row);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;

private:
    void captureLayout();
    void autoColumns();
    void applyColumns();
    void placeFooter();
    QWidget *footerHost() const;
    void dressFooter();
    void watchAncestors(QWidget *host);
    void onSectionClicked(int section);

    DataSetModel *m_model;
    QPointer<DBGridFooter> m_footer;
    // The widgets between the grid and the footer's parent, whose moves move the grid.
    std::vector<QPointer<QWidget>> m_watched;
    std::vector<DBGridColumn> m_columns;
    bool m_autoColumns = true;
    bool m_footerOn = false;
    bool m_titleSort = true;
    std::function<bool(int)> m_sortable;
    bool m_syncing = false;
    QString m_emptyText = QStringLiteral("暂无数据显示");
    std::vector<QString> m_footerValues;
    QString m_footerCaption;
};
