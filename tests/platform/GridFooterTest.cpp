// The grid's footer row wherever the grid sits: laid over the grid's bottom margin, read out by
// assistive technology as a row of cells beside the grid, and gone with the grid.
#include "platform/ui/DBGridEh.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Fixture {
    db::DataSet ds;   // outlives the grids on it
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    DBGridEh *grid = nullptr;
    QWidget *other = nullptr;   // a neighbour of the grid that can take its room
};

// Where the grid is put: (name, builder).
struct Place {
    const char *name;
    std::function<void(Fixture &)> build;
};

const Place Places[] = {
    {"a panel's layout",
     [](Fixture &f) {
         auto *l = new QVBoxLayout(f.top.get());
         f.other = new QLabel(QStringLiteral("上方"));
         l->addWidget(f.other);
         f.grid = new DBGridEh;
         l->addWidget(f.grid, 1);
     }},
    {"a splitter",
     [](Fixture &f) {
         // Made before the splitter, as the bill pages make their list grid, then moved in.
         f.grid = new DBGridEh(f.top.get());
         auto *split = new QSplitter(Qt::Vertical, f.top.get());
         f.other = new QLabel(QStringLiteral("下方"));
         split->addWidget(f.grid);
         split->addWidget(f.other);
         (new QVBoxLayout(f.top.get()))->addWidget(split);
     }},
    {"a tab page",
     [](Fixture &f) {
         auto *tabs = new QTabWidget(f.top.get());
         auto *page = new QWidget;
         f.grid = new DBGridEh(page);
         (new QVBoxLayout(page))->addWidget(f.grid);
         tabs->addTab(page, QStringLiteral("一"));
         f.other = new QLabel(QStringLiteral("二"));
         tabs->addTab(f.other, QStringLiteral("二"));
         (new QVBoxLayout(f.top.get()))->addWidget(tabs);
     }},
};

void fill(Fixture &f)
{
    f.ds.CreateDataSet({QStringLiteral("Code"), QStringLiteral("Qty"), QStringLiteral("Amount")});
    for (int r = 0; r < 3; ++r)
        f.ds.AppendRecord({QStringLiteral("C%1").arg(r), r + 1, 10.25 * (r + 1)});
    f.grid->setDataSet(&f.ds);
    std::vector<DBGridColumn> cols = {gridColumn(QStringLiteral("Code"), QStringLiteral("编码"), 200),
                                      gridColumn(QStringLiteral("Qty"), QStringLiteral("数量"), 200),
                                      gridColumn(QStringLiteral("Amount"), QStringLiteral("金额"), 200, QStringLiteral("0.00"))};
    cols[0].FooterValueType = fvtStaticText;
    cols[0].FooterValue = QStringLiteral("合计");
    cols[1].FooterValueType = fvtSum;
    cols[2].FooterValueType = fvtSum;
    f.grid->setColumns(cols);
    f.grid->setFooterVisible(true);
}

// The footer covers the strip under the rows, across the viewport's width.
void expectOnTheMargin(DBGridEh *grid, const char *where)
{
    QWidget *footer = grid->footerWidget();
    ASSERT_TRUE(footer) << where;
    const QRect vp = grid->viewport()->geometry();
    EXPECT_TRUE(footer->isVisible()) << where;
    EXPECT_EQ(footer->mapToGlobal(QPoint(0, 0)), grid->mapToGlobal(QPoint(vp.x(), vp.bottom() + 1))) << where;
    EXPECT_EQ(footer->width(), vp.width()) << where;
    EXPECT_GT(footer->height(), 0) << where;
    EXPECT_LE(footer->mapToGlobal(QPoint(0, footer->height())).y(), grid->mapToGlobal(QPoint(0, grid->height())).y())
        << where;
}

// The footer row as assistive technology reads it: (description, name) of each cell.
QList<QPair<QString, QString>> readOut(DBGridEh *grid)
{
    QList<QPair<QString, QString>> out;
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(grid->footerWidget());
    for (int k = 0; row && k < row->childCount(); ++k)
        out.append({row->child(k)->text(QAccessible::Description), row->child(k)->text(QAccessible::Name)});
    return out;
}

TEST(GridFooter, SitsOnTheGridsMarginBesideItWhereverTheGridIs)
{
    for (const Place &place : Places) {
        Fixture f;
        place.build(f);
        fill(f);
        f.top->resize(500, 300);
        f.top->show();
        QApplication::processEvents();
        QWidget *footer = f.grid->footerWidget();
        ASSERT_TRUE(footer) << place.name;
        // A sibling, not a child (a table lists only its cells), nor a pane of a splitter.
        EXPECT_NE(footer->parentWidget(), f.grid) << place.name;
        EXPECT_TRUE(footer->parentWidget()->isAncestorOf(f.grid)) << place.name;
        if (auto *split = qobject_cast<QSplitter *>(f.grid->parentWidget())) {
            EXPECT_EQ(split->count(), 2) << place.name;
        }
        expectOnTheMargin(f.grid, place.name);

        // Follows the grid when its neighbour takes room, and hides and shows with it.
        f.other->setMinimumHeight(120);
        QApplication::processEvents();
        expectOnTheMargin(f.grid, place.name);
        f.grid->hide();
        EXPECT_FALSE(footer->isVisible()) << place.name;
        f.grid->show();
        QApplication::processEvents();
        expectOnTheMargin(f.grid, place.name);
        if (auto *tabs = f.top->findChild<QTabWidget *>()) {
            tabs->setCurrentIndex(1);
            EXPECT_FALSE(footer->isVisible()) << place.name;
            tabs->setCurrentIndex(0);
            QApplication::processEvents();
            expectOnTheMargin(f.grid, place.name);
        }

        // The grid's font reaches the footer, wherever it sits.
        f.grid->setFontSize(15);
        EXPECT_EQ(footer->font().pointSize(), 15) << place.name;

        // Gone with the grid.
        QPointer<QWidget> gone = footer;
        delete f.grid;
        EXPECT_TRUE(gone.isNull()) << place.name;
    }
}

TEST(GridFooter, ReadsOutTheShownCellsInTheShownOrderUnderTheirColumns)
{
    Fixture f;
    Places[0].build(f);
    fill(f);
    f.top->resize(300, 300);   // narrower than the columns: the grid scrolls sideways
    f.top->show();
    QApplication::processEvents();
    using Cells = QList<QPair<QString, QString>>;
    EXPECT_EQ(readOut(f.grid), (Cells{{QStringLiteral("编码"), QStringLiteral("合计")},
                                      {QStringLiteral("数量"), QStringLiteral("6.00")},
                                      {QStringLiteral("金额"), QStringLiteral("61.50")}}));

    QHeaderView *h = f.grid->horizontalHeader();
    h->moveSection(2, 0);
    f.grid->setColumnVisible(1, false);
    EXPECT_EQ(readOut(f.grid), (Cells{{QStringLiteral("金额"), QStringLiteral("61.50")},
                                      {QStringLiteral("编码"), QStringLiteral("合计")}}));

    // Scrolled to the far right, each cell still lies under its column's title.
    f.grid->horizontalScrollBar()->setValue(f.grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(f.grid->horizontalScrollBar()->maximum(), 0);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(f.grid->footerWidget());
    for (int k = 0; k < row->childCount(); ++k) {
        const int column = f.grid->columnIndex(k == 0 ? QStringLiteral("Amount") : QStringLiteral("Code"));
        const QPoint title = h->mapToGlobal(QPoint(h->sectionViewportPosition(column), 0));
        EXPECT_EQ(row->child(k)->rect().x(), title.x()) << k;
        EXPECT_EQ(row->child(k)->rect().width(), h->sectionSize(column)) << k;
    }
}

TEST(GridFooter, AGridWithoutAParentKeepsItsFooterInside)
{
    Fixture f;
    f.grid = new DBGridEh;
    std::unique_ptr<DBGridEh> own(f.grid);
    fill(f);
    f.grid->resize(400, 200);
    f.grid->show();
    QApplication::processEvents();
    EXPECT_EQ(f.grid->footerWidget()->parentWidget(), f.grid);
    expectOnTheMargin(f.grid, "alone");
    EXPECT_EQ(readOut(f.grid).value(0).second, QStringLiteral("合计"));
}

} // namespace
