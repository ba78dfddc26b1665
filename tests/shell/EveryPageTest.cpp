#include "core/bill/BillTypes.h"
// Every page of the main menu as a user meets it, in a main window of 1400 x 900: footer sums,
// the buttons a page hides, the grid beside the left panel, pictures and column titles.
#include "core/bill/TfrmBaseBillInput.h"
#include "core/bill/TfrmBaseDataLeftManager.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/Pictures.h"
#include "core/forms/TfrmClassSelect.h"
#include "core/forms/TfrmSetCol.h"
#include "core/system/Clock.h"
#include "platform/db/Money.h"
#include "platform/ui/DBGridEh.h"
#include "platform/xlsx/Workbook.h"
#include "shell/MainMenuTable.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmUI.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "tests/finance/FinanceRows.h"
#include "tests/reports/ReportMix.h"
#include "tests/shell/ModalDriver.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {


// The main window as the program shows it: maximised, so that on a desktop the window manager
// fits it, title bar and all, into the screen (a window of 1400 x 900 there would hang below
// the screen's edge by its title bar). Offscreen, where nothing lays windows out, 1400 x 900.
void showMainWindow(TfrmMain &w)
{
    w.resize(1400, 900);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        w.show();
    } else {
        w.showMaximized();
        const QRect screen = w.screen()->availableGeometry();
        QTest::qWaitFor([&] { return w.isMaximized() && screen.contains(w.frameGeometry()) && w.frameGeometry() != w.geometry(); },
                        5000);
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << "the window lies off the screen";
        EXPECT_GE(w.width(), screen.width() - 16) << "the window is not maximised";
    }
    QApplication::processEvents();
}

// The buttons each page hides.
const QMap<QString, QStringList> &hiddenButtons()
{
    static const QStringList nav = {QStringLiteral("btnFirst"), QStringLiteral("btnUp"), QStringLiteral("btnNext"),
                                    QStringLiteral("btnLast")};
    static const QStringList money = QStringList{QStringLiteral("btnAdd"), QStringLiteral("btnMod"),
                                                 QStringLiteral("btnDel"), QStringLiteral("btnView"),
                                                 QStringLiteral("btnPrint")}
                                     + nav;
    static const QStringList viewPrint = {QStringLiteral("btnView"), QStringLiteral("btnPrint")};
    static const QStringList classes = QStringList{QStringLiteral("btnView"), QStringLiteral("btnExcel"),
                                                   QStringLiteral("btnPrint")}
                                       + nav;
    static const QMap<QString, QStringList> table = {
        {QStringLiteral("mmBankView"), money},
        {QStringLiteral("mmBankDetail"), money},
        {QStringLiteral("mmYsMoney"), viewPrint},
        {QStringLiteral("mmYfMoney"), viewPrint},
        {QStringLiteral("mmYs"), viewPrint},
        {QStringLiteral("mmYf"), viewPrint},
        {QStringLiteral("mmInBank"), viewPrint + nav},
        {QStringLiteral("mmOutBank"), viewPrint + nav},
        {QStringLiteral("mmTrunBank"), viewPrint + nav},
        {QStringLiteral("mmYsSum"), {QStringLiteral("btnView")}},
        {QStringLiteral("mmYfSum"), {QStringLiteral("btnView")}},
        {QStringLiteral("mmViewStock"), {QStringLiteral("btnView")}},
        {QStringLiteral("mmInOutDetail"), {QStringLiteral("btnView")}},
        {QStringLiteral("N30"), viewPrint},
        {QStringLiteral("mmBOM"), {QStringLiteral("btnView"), QStringLiteral("btnExcel")}},
        {QStringLiteral("mmSpClass"), classes},
        {QStringLiteral("mmCustomClass"), classes},
        {QStringLiteral("mmEmpClass"), classes},
        {QStringLiteral("mmCkInfo"), {QStringLiteral("btnPrint")}},
        {QStringLiteral("mmBank"), {QStringLiteral("btnPrint")}},
        {QStringLiteral("mmFeeClass"), {QStringLiteral("btnPrint")}},
    };
    return table;
}

// Footer figures fixed by the seeded rows: (menu item, column title, text).
struct Figure {
    const char *item;
    const char *title;
    const char *text;
};
const Figure Figures[] = {
    {"mmCKJH", "单据金额", "400.00"},
    {"mmSXCH", "单据金额", "328.61"},
    {"mmBankView", "流动金额", "500.00"},
};

// The operation a toolbar button stands for: its name, or for the names pages reuse for
// operations of their own (ToolButton1..3, the print button captioned "导入"), its caption.
QString operationOf(const QToolButton *b)
{
    QString caption = b->text().trimmed();
    const qsizetype amp = caption.indexOf(QLatin1String("(&"));
    if (amp > 0)
        caption = caption.left(amp);
    static const QMap<QString, QString> same = {
        {QStringLiteral("btnSH"), QStringLiteral("btnSh")},   {QStringLiteral("btnFind"), QStringLiteral("btnSearch")},
        {QStringLiteral("审核"), QStringLiteral("btnSh")},     {QStringLiteral("去审"), QStringLiteral("btnNoSh")},
        {QStringLiteral("删除"), QStringLiteral("btnDel")},
    };
    const QString name = b->objectName();
    const bool own = name.startsWith(QLatin1String("ToolButton")) || caption == QStringLiteral("导入");
    const QString key = own ? caption : name;
    return same.value(key, key);
}

class EveryPage : public QuietMainWindowTest {
protected:
    void SetUp() override
    {
        QuietMainWindowTest::SetUp();
        using namespace FinanceRows;
        const QDate today = Clock::today();
        partner(con(), QStringLiteral("K1"));
        bankAccount(con(), QStringLiteral("现金"), 500);
        int n = 0;
        auto code = [&n](const char *prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++n, 5, 10, QLatin1Char('0')); };
        for (double v : {100.0, 49.5, 250.5})
            settleable(con(), QStringLiteral("CKJH"), code("JH."), QStringLiteral("K1"), v, 0, 0, false, today);
        // 24 x 13.14 + 13.25 = 328.61
        for (int i = 0; i < 25; ++i)
            settleable(con(), QStringLiteral("SXCH"), code("SX."), QStringLiteral("K1"), i < 24 ? 13.14 : 13.25, 0, 0, true,
                       today);
        for (const char *t : {"CKTH", "SXTH"})
            settleable(con(), QString::fromLatin1(t), code("TS."), QStringLiteral("K1"), 7.25, 0, 0, false, today);
    }

    // Rows in the tables a stray operation could change.
    qint64 fingerprint()
    {
        qint64 sum = 0;
        for (const char *t : {"ZlBank", "ZlCustom", "CKJH", "SXCH", "CKTH", "SXTH", "ZlSpClass", "ZlCustomClass",
                              "ZlEmployeeClass", "BOM"})
            sum = sum * 131 + con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toLongLong();
        sum = sum * 131 + con().scalar(QStringLiteral("SELECT COALESCE(SUM(BankMoney), 0) FROM ZlBank")).toLongLong();
        return sum;
    }

    void checkFooters(const QString &item, QWidget *page)
    {
        for (DBGridEh *grid : page->findChildren<DBGridEh *>()) {
            if (!grid->isVisible() || !grid->footerVisible())
                continue;
            const db::DataSet *ds = grid->dataSet();
            ASSERT_TRUE(ds) << item.toStdString();
            // A footer row that declares nothing (the assembly pages) stays empty.
            bool declared = false;
            for (const DBGridColumn &col : grid->columns())
                declared = declared || col.FooterValueType != fvtNon;
            if (!declared)
                continue;
            const int first = grid->firstShownColumn();
            ASSERT_GE(first, 0) << item.toStdString();
            EXPECT_EQ(grid->footerText(first), QStringLiteral("合计")) << item.toStdString() << ": in the first column shown";
            EXPECT_EQ(footerAccessibleText(grid, first), QStringLiteral("合计")) << item.toStdString();
            for (int c = 0; c < int(grid->columns().size()); ++c) {
                const DBGridColumn &col = grid->columns()[c];
                if (col.FooterValueType != fvtSum || c == first)
                    continue;
                db::Money sum;
                const int f = ds->Active() ? ds->FieldIndex(col.FieldName) : -1;
                for (int r = 0; f >= 0 && r < ds->RecordCount(); ++r)
                    if (!ds->IsNull(r, f))
                        sum += db::Money::fromVariant(ds->Value(r, f));
                const QString mask = col.DisplayFormat.isEmpty() ? QStringLiteral("0.00") : col.DisplayFormat;
                EXPECT_EQ(grid->footerText(c), ds->Active() ? DataSetModel::formatValue(sum.toDouble(), mask) : QString())
                    << item.toStdString() << " " << col.Title.toStdString();
                // Read out as the grid's cells are.
                if (grid->columnVisible(c))
                    EXPECT_EQ(footerAccessibleText(grid, c), grid->footerText(c)) << item.toStdString();
            }
            for (const Figure &fig : Figures)
                if (item == QLatin1String(fig.item) && grid->objectName() != QLatin1String("DBGridDetail"))
                    for (int c = 0; c < int(grid->columns().size()); ++c)
                        if (grid->columns()[c].Title == QString::fromUtf8(fig.title)) {
                            EXPECT_EQ(grid->footerText(c), QString::fromUtf8(fig.text)) << fig.item;
                            ++m_figuresSeen;
                        }
        }
    }

    // What a reader walking down from the window finds (a table lists only its cells and headers).
    static bool reachable(QAccessibleInterface *from, QAccessibleInterface *target)
    {
        if (from == target)
            return true;
        if (!from || from->role() == QAccessible::Table)
            return false;
        for (int k = 0; k < from->childCount(); ++k)
            if (reachable(from->child(k), target))
                return true;
        return false;
    }

    static QString footerAccessibleText(DBGridEh *grid, int column)
    {
        QWidget *footer = grid->footerWidget();
        QAccessibleInterface *row = footer ? QAccessible::queryAccessibleInterface(footer) : nullptr;
        if (!row)
            return QStringLiteral("<no footer interface>");
        if (!reachable(QAccessible::queryAccessibleInterface(grid->window()), row))
            return QStringLiteral("<footer out of the window's reach>");
        const QString title = grid->columns()[column].Title;
        for (int k = 0; k < row->childCount(); ++k) {
            QAccessibleInterface *cell = row->child(k);
            if (cell && cell->role() == QAccessible::Cell && cell->text(QAccessible::Description) == title)
                return cell->text(QAccessible::Name);
        }
        return QStringLiteral("<no footer cell>");
    }

    void checkHiddenButtons(const QString &item, QWidget *page)
    {
        const QStringList names = hiddenButtons().value(item);
        for (const QString &name : names) {
            auto *b = page->findChild<QToolButton *>(name);
            ASSERT_NE(b, nullptr) << item.toStdString() << " " << name.toStdString();
            EXPECT_FALSE(b->isVisible()) << item.toStdString() << " shows " << name.toStdString();
            EXPECT_FALSE(buttonUsable(b)) << item.toStdString() << " " << name.toStdString();
            const qint64 before = fingerprint();
            const size_t prompts = dialogs->prompts.size();
            b->click();   // a stray click, as a shortcut or a pop-up item would give
            QApplication::processEvents();
            EXPECT_EQ(fingerprint(), before) << item.toStdString() << " " << name.toStdString();
            EXPECT_EQ(dialogs->prompts.size(), prompts) << item.toStdString() << " " << name.toStdString() << " asked "
                                                        << (dialogs->prompts.size() > prompts
                                                                ? dialogs->prompts.back().text.toStdString()
                                                                : std::string());
        }
    }

    static void checkWidth(const QString &item, QWidget *page)
    {
        QWidget *left = page->findChild<QTabWidget *>(QStringLiteral("pgLeft"));
        if (!left)
            for (QTreeWidget *tree : page->findChildren<QTreeWidget *>())
                if (tree->isVisible() && tree->width() < page->width() / 2)
                    left = tree;
        if (!left || !left->isVisible())
            return;
        const int panelRight = left->mapTo(page, QPoint(left->width(), 0)).x();
        for (const char *name : {"DBGridMain", "DBGrid", "DBGridDetail"}) {
            auto *grid = page->findChild<DBGridEh *>(QLatin1String(name));
            if (!grid || !grid->isVisible())
                continue;
            const int x = grid->mapTo(page, QPoint(0, 0)).x();
            EXPECT_LE(x - panelRight, 8) << item.toStdString() << " " << name << " starts at " << x << ", panel ends at "
                                         << panelRight;
            EXPECT_GE(x + grid->width(), page->width() - 8) << item.toStdString() << " " << name;
        }
    }

    static void checkTitles(const QString &item, QWidget *page)
    {
        for (DBGridEh *grid : page->findChildren<DBGridEh *>()) {
            if (!grid->isVisible())
                continue;
            for (int c = 0; c < int(grid->columns().size()); ++c) {
                const DBGridColumn &col = grid->columns()[c];
                if (!grid->columnVisible(c))
                    continue;
                bool ascii = true;
                for (QChar ch : col.Title)
                    ascii = ascii && ch.unicode() < 128;
                // The material pages show their raw warehouse, department and category ids,
                // the bank bills their account ids, under the column names.
                static const QStringList rawIds = {QStringLiteral("ckid"),   QStringLiteral("DepotID"),
                                                   QStringLiteral("classID"), QStringLiteral("BankID"),
                                                   QStringLiteral("BankInID"), QStringLiteral("BankOutID")};
                if (rawIds.contains(col.FieldName, Qt::CaseInsensitive))
                    continue;
                EXPECT_FALSE(ascii && col.Title == col.FieldName)
                    << item.toStdString() << " " << grid->objectName().toStdString() << " shows the raw title "
                    << col.Title.toStdString();
            }
        }
    }

    // 是否默认 shows a tick the user cannot change and no text, in the grid and in the export:
    // the rows ticked are counted by page.
    void checkDefaultTicks(const QString &item, QWidget *page)
    {
        for (DBGridEh *grid : page->findChildren<DBGridEh *>()) {
            const QAbstractItemModel *m = grid->model();
            for (int c = 0; grid->isVisible() && c < int(grid->columns().size()); ++c) {
                if (grid->columns()[c].Title != QStringLiteral("是否默认") || !grid->columnVisible(c))
                    continue;
                int ticked = 0;
                for (int r = 0; r < m->rowCount(); ++r) {
                    const QModelIndex i = m->index(r, c);
                    EXPECT_TRUE(i.data().toString().isEmpty()) << item.toStdString() << " shows " << i.data().toString().toStdString();
                    EXPECT_TRUE(i.data(Qt::CheckStateRole).isValid()) << item.toStdString();
                    EXPECT_FALSE(i.flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)) << item.toStdString();
                    ticked += i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                }
                m_defaultTicks[item] = ticked;
                auto *excel = page->findChild<QToolButton *>(QStringLiteral("btnExcel"));
                ASSERT_TRUE(excel && buttonUsable(excel)) << item.toStdString();
                const QString xlsx = m_dir.filePath(item + QStringLiteral(".xlsx"));
                dialogs->files = {xlsx};
                dialogs->answers = {false};
                excel->click();
                QApplication::processEvents();
                auto book = workbook::open(xlsx);
                ASSERT_TRUE(book) << item.toStdString();
                const workbook::Sheet sheet = workbook::readSheet(*book, book->sheetNames().value(0));
                const auto at = sheet.header.indexOf(QStringLiteral("是否默认"));
                ASSERT_GE(at, 0) << item.toStdString();
                int exported = 0;
                for (const workbook::Row &row : sheet.rows) {
                    EXPECT_EQ(row[std::size_t(at)].type, workbook::Cell::Boolean) << item.toStdString();
                    exported += row[std::size_t(at)].value.toBool();
                }
                EXPECT_EQ(exported, ticked) << item.toStdString();
            }
        }
    }

    // Every toolbar action its own picture: one caption per picture across all pages.
    void notePictures(const QString &item, QWidget *page)
    {
        for (QToolBar *bar : page->findChildren<QToolBar *>()) {
            for (QToolButton *b : bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (b->objectName().isEmpty() || b->text().trimmed().isEmpty())
                    continue;
                const QString picture = b->icon().name();
                EXPECT_FALSE(picture.isEmpty() || picture == QLatin1String("unknown"))
                    << item.toStdString() << " " << b->objectName().toStdString();
                m_captionsOf[picture].insert(operationOf(b));
                m_textsOf[picture].insert(b->text().trimmed());
            }
        }
    }

    int m_figuresSeen = 0;
    QMap<QString, int> m_defaultTicks;   // pages showing 是否默认: the rows ticked
    QMap<QString, QSet<QString>> m_captionsOf;
    QMap<QString, QSet<QString>> m_textsOf;   // the captions under each picture
};

TEST_F(EveryPage, OpenedFromTheMenuShowsSumsHidesButtonsAndFillsTheWidth)
{
    // One default employee of two; the default warehouse is the one the settings name.
    for (const auto &[code, yes] : {std::pair{"E1", true}, std::pair{"E2", false}})
        con().exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, ClassID, IfDefault) VALUES (:c, :c, 0, :d)"),
                   {{":c", QString::fromLatin1(code)}, {":d", yes}});
    for (const char *name : {"总仓", "分仓"})
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName, IfDefault) VALUES (:n, :d)"), {{":n", QString::fromUtf8(name)}, {":d", false}});
    G.DefaultCK = QStringLiteral("分仓");
    TfrmMain w;
    showMainWindow(w);
    QApplication::processEvents();
    // A dialog nobody expected would stop the test: it is closed and named.
    QStringList unexpected;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            unexpected << QString::fromLatin1(m->metaObject()->className());
            m->close();
        }
    });
    watch.start(50);

    int pages = 0;
    for (const MainMenuTable::Entry &e : MainMenuTable::entries()) {
        if (e.separator || e.parent.isEmpty() || notPages().contains(e.name))
            continue;
        const int tabsBefore = w.tabs()->count();
        const qsizetype dialogsBefore = unexpected.size();
        w.clickMenuItem(e.name);
        QApplication::processEvents();
        if (w.tabs()->count() == tabsBefore && unexpected.size() > dialogsBefore) {
            unexpected.resize(dialogsBefore);   // an item that opens a dialog, not a page
            continue;
        }
        ASSERT_EQ(w.tabs()->count(), tabsBefore + 1) << e.name.toStdString() << " opened no page";
        QWidget *page = w.pageAt(w.tabs()->count() - 1);
        ASSERT_NE(page, nullptr) << e.name.toStdString();
        // Report pages list their rows on "生成报表".
        if (auto *count = page->findChild<QPushButton *>(QStringLiteral("btnCount")); count && count->isVisible()) {
            count->click();
            QApplication::processEvents();
        }
        ++pages;
        checkFooters(e.name, page);
        checkHiddenButtons(e.name, page);
        checkWidth(e.name, page);
        checkTitles(e.name, page);
        checkDefaultTicks(e.name, page);
        notePictures(e.name, page);
        w.CloseAllPages();
        QApplication::processEvents();
    }
    EXPECT_GE(pages, 80);
    EXPECT_EQ(m_figuresSeen, int(std::size(Figures)));
    const QMap<QString, int> oneTickEach = {{QStringLiteral("mmEmp"), 1}, {QStringLiteral("mmCkInfo"), 1}};
    EXPECT_EQ(m_defaultTicks, oneTickEach);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u',').toStdString();
    for (auto it = m_captionsOf.cbegin(); it != m_captionsOf.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << " stands for "
                                        << QStringList(it.value().values()).join(u',').toStdString();
    EXPECT_EQ(QStringList(m_textsOf.value(QStringLiteral("document-import")).values()).join(u','), QStringLiteral("导入"));
    EXPECT_FALSE(m_textsOf.value(QStringLiteral("document-print")).contains(QStringLiteral("导入")));
}

// An administrator takes the rights of a page's writing buttons while the page is open: each
// asks the rights as it runs, whether clicked, double-clicked or reached from the pop-up
// menu, says it is refused and changes nothing.

// Closes each modal dialog as soon as it shows, but those `keep` accepts.
void closeModals(QTimer &watch, std::function<bool(QWidget *)> keep = {})
{
    QObject::connect(&watch, &QTimer::timeout, [keep] {
        if (QWidget *m = QApplication::activeModalWidget(); m && !(keep && keep(m)))
            m->close();
    });
    watch.start(50);
}

// The pages this test opens one after another: each item's page, its report rows listed.
QWidget *openListed(TfrmMain &w, const QString &item)
{
    const int tabsBefore = w.tabs()->count();
    w.clickMenuItem(item);
    QApplication::processEvents();
    if (w.tabs()->count() == tabsBefore)
        return nullptr;
    QWidget *page = w.pageAt(w.tabs()->count() - 1);
    if (auto *count = page->findChild<QPushButton *>(QStringLiteral("btnCount")); count && count->isVisible()) {
        count->click();
        QApplication::processEvents();
    }
    return page;
}

// Each bill list page of the menu, opened in turn (fn sees its menu item) and closed after fn.
void forEachBillList(TfrmMain &w, const std::function<void(const QString &item, TfrmBaseDataLeftManager *list)> &fn)
{
    for (const QString &name : pageItems()) {
        if (auto *list = qobject_cast<TfrmBaseDataLeftManager *>(openListed(w, name)))
            fn(name, list);
        w.CloseAllPages();
        QApplication::processEvents();
    }
}

// The footer rows a page shows: per grid with a footer, "title=text" of each column shown, in
// the shown order.
QList<QStringList> shownFooters(QWidget *page)
{
    QList<QStringList> rows;
    for (DBGridEh *grid : page->findChildren<DBGridEh *>()) {
        if (!grid->isVisible() || !grid->footerVisible())
            continue;
        QStringList row;
        const QHeaderView *h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (const int c = h->logicalIndex(v); !h->isSectionHidden(c))
                row << grid->columns()[c].Title + u'=' + grid->footerText(c);
        rows << row;
    }
    return rows;
}

// The footer rows a screen reader finds in this program's windows, read over the accessibility
// bus by another process while this one answers it. The reader stays up for the whole test and
// reads on request, one line each way.
class FooterReader {
public:
    FooterReader()
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {qEnvironmentVariable("UI_READER"), QCoreApplication::applicationName()});
        if (!m_process.waitForStarted())
            ADD_FAILURE() << "the reader did not start: " << m_process.errorString().toStdString();
    }
    ~FooterReader()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // `shot` names a screenshot to take first.
    QList<QStringList> read(const QString &shot)
    {
        const QJsonDocument doc = ask(shot.isEmpty() ? QByteArray("read") : "read " + shot.toUtf8());
        if (!doc.isArray()) {
            if (!doc.isNull())
                ADD_FAILURE() << "the reader failed: " << doc.toJson(QJsonDocument::Compact).toStdString();
            return {};
        }
        QList<QStringList> rows;
        for (const QJsonValue &row : doc.array()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << cell.toArray().at(0).toString() + u'=' + cell.toArray().at(1).toString();
            rows << cells;
        }
        return rows;
    }

    // The radio button shown with the caption toggled by its accessible action; false (after a
    // failure) when the reader could not.
    bool toggle(const QString &caption)
    {
        const QJsonDocument doc = ask("toggle " + caption.toUtf8());
        if (doc.object().value(QStringLiteral("toggled")).toString() == caption)
            return true;
        ADD_FAILURE() << "the reader did not toggle " << caption.toStdString() << ": "
                      << doc.toJson(QJsonDocument::Compact).toStdString();
        return false;
    }

private:
    // One request, one line of JSON back (null after a failure).
    QJsonDocument ask(const QByteArray &request)
    {
        if (m_process.state() != QProcess::Running) {
            ADD_FAILURE() << "the reader has ended: " << m_process.readAllStandardError().toStdString();
            return {};
        }
        m_process.write(request + '\n');
        // This process answers the bus while it waits: the loop runs, it does not block.
        QEventLoop loop;
        const auto done = QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (m_process.canReadLine())
                loop.quit();
        });
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);   // a reader that hangs fails the test
        if (!m_process.canReadLine())
            loop.exec();
        QObject::disconnect(done);
        if (!m_process.canReadLine()) {
            ADD_FAILURE() << "the reader gave no answer: " << m_process.readAllStandardError().toStdString();
            m_process.kill();   // the pages after this one are not waited for again
            m_process.waitForFinished();
            return {};
        }
        const QByteArray line = m_process.readLine();
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isNull())
            ADD_FAILURE() << "the reader failed: " << line.toStdString();
        return doc;
    }

    QProcess m_process;
};

// One bill of each kind the pages list, dated today, so that the sums the footers show are
// not all nought: trade and order bills, stock and material bills, receipts, fees, money
// movements, opening balances and advances, with a warehouse and goods in stock.
void billOfEachKind(db::Connection &c)
{
    using namespace ReportMix;
    c.exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('总仓')"));
    goods(c, QStringLiteral("A1"), 1);
    goods(c, QStringLiteral("A2"), 1);
    cost(c, 1, QStringLiteral("A1"), 2.5);
    const QDateTime now(Clock::today(), QTime(0, 0));
    const std::vector<Line> lines = {{QStringLiteral("A1"), 3, 12.5, 1}, {QStringLiteral("A2"), 2, 0.75, 2}};
    int n = 0;
    for (const char *t : {"SXCH", "SXTH", "CKJH", "CKTH", "CKJHD", "SXCHD"})
        store(c, {QString::fromLatin1(t), QStringLiteral("MX.%1").arg(++n), now, QStringLiteral("K1"), QStringLiteral("张三"), 1,
                  true, lines});
    const int depot = department(c, QStringLiteral("车间"));
    for (const char *t : {"SPRK", "SPCK", "LRCH", "TLRK"})
        storeStock(c, {QString::fromLatin1(t), QStringLiteral("MX.%1").arg(++n), now, QString(), QStringLiteral("张三"), 1, true,
                       lines, 0, QStringLiteral("李四"), depot});
    for (const char *t : {"SXSK", "JHFK", "SRDJ", "ZCDJ"})
        storeMoney(c, {QString::fromLatin1(t), QStringLiteral("MX.%1").arg(++n), now, QStringLiteral("K1"), QStringLiteral("张三"),
                       1, true, lines});
    c.exec(QStringLiteral("UPDATE SXSK SET GetedMoney = BillMoney"));
    c.exec(QStringLiteral("UPDATE JHFK SET GetedMoney = BillMoney"));
    // Bills of one row: deposits, withdrawals, transfers between accounts and between warehouses.
    const struct { const char *table, *amount; } single[] = {
        {"InBank", "InMoney"}, {"OutBank", "OutMoney"}, {"TrunBank", "TrunMoney"}, {"CKDB", "BillMoney"}};
    for (const auto &b : single)
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, IsSH) VALUES (:c, :d, 80.5, :sh)")
                   .arg(QLatin1String(b.table), QLatin1String(b.amount)),
               {{":c", QStringLiteral("MX.%1").arg(++n)}, {":d", now}, {":sh", true}});
    // Opening receivables and payables, advance receipts and payments (BillType 1 and 2).
    for (const auto &[code, type] : {std::pair{"YS.1", 1}, std::pair{"YF.1", 2}})
        c.exec(QStringLiteral("INSERT INTO ZlInitMoney (BillCode, dDate, UnitCode, BillType, BillMoney, GetedMoney, IsSH) "
                              "VALUES (:c, :d, 'K1', :t, 60.25, 10, :sh)"),
               {{":c", QString::fromLatin1(code)}, {":d", now}, {":t", type}, {":sh", true}});
    for (const auto &[code, type] : {std::pair{"RS.1", 1}, std::pair{"RF.1", 2}})
        c.exec(QStringLiteral("INSERT INTO YSYFMoney (BillCode, dDate, CusCode, BillType, yyMoney, IsSH) "
                              "VALUES (:c, :d, 'K1', :t, 45.5, :sh)"),
               {{":c", QString::fromLatin1(code)}, {":d", now}, {":t", type}, {":sh", true}});
}

// One bill of each kind the pages list, in the main window shown, each dialog closed as soon
// as it shows.
struct EveryKindShown {
    explicit EveryKindShown(db::Connection &c)
    {
        billOfEachKind(c);
        showMainWindow(w);
        QApplication::processEvents();
        closeModals(watch);
    }
    TfrmMain w;
    QTimer watch;
};

// A test the screen reader takes part in: it runs on the desktop ctest gives it, else skips.
#define REQUIRE_DESKTOP()                                                                               \
    do {                                                                                                \
        if (qEnvironmentVariableIsEmpty("UI_READER"))                                                  \
            GTEST_SKIP() << "needs the accessibility bus of a desktop (ctest runs it under with-desktop)"; \
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));                            \
    } while (0)

// A screen reader on the desktop reads each footer's 合计 and sums under their column titles,
// as the page shows them, on every page of the main menu with a footer row. Runs under ctest's
// desktop entry (a virtual display with the accessibility bus); skipped in the offscreen run.
TEST_F(EveryPage, FootersReadOverTheAccessibilityBus)
{
    REQUIRE_DESKTOP();
    EveryKindShown window(con());
    TfrmMain &w = window.w;
    FooterReader reader;
    const QString shots = qEnvironmentVariable("FOOTER_SHOTS");   // a folder for screenshots, when set
    int pages = 0, withSums = 0;
    QStringList nought;
    for (const QString &name : pageItems()) {
        const std::string item = name.toStdString();
        QWidget *page = openListed(w, name);
        const QList<QStringList> shown = page ? shownFooters(page) : QList<QStringList>();
        bool totalled = false, summed = false;
        for (const QStringList &row : shown) {
            totalled = totalled || row.value(0).endsWith(QStringLiteral("=合计"));
            for (const QString &cell : row.mid(1)) {
                const QString text = cell.section(u'=', -1);
                bool number = false;
                const double v = QString(text).remove(u',').toDouble(&number);
                summed = summed || (number && v != 0);
            }
        }
        if (!totalled) {
            w.CloseAllPages();
            QApplication::processEvents();
            continue;
        }
        const QList<QStringList> read = reader.read(shots.isEmpty() ? QString() : shots + u'/' + name + QStringLiteral(".png"));
        ASSERT_TRUE(reader.running()) << item << ": the reader has ended";
        QStringList seen;
        for (const QStringList &row : read)
            seen << row.join(u',');
        for (const QStringList &row : shown)
            EXPECT_TRUE(read.contains(row)) << item << " shows " << row.join(u',').toStdString() << "\nread: "
                                            << seen.join(u'|').toStdString();
        ++pages;
        if (summed)
            ++withSums;
        else
            nought << name;
        w.CloseAllPages();
        QApplication::processEvents();
    }
    // Bill lists, money pages, stock pages and reports: the table cannot shrink unseen.
    EXPECT_GE(pages, 68);
    EXPECT_GE(withSums, 58) << "pages whose sums are all nought: " << nought.join(u',').toStdString();
}

// Every list and report page, on both engines: each row's 审核状态 is a tick (or the words),
// ticked for the audited bills (assemblies and disassemblies among them).
using EveryPageBothEngines = QuietMainWindowBothEngines;

TEST_P(EveryPageBothEngines, AnAuditedBillShowsItsTickOnEveryListPage)
{
    billOfEachKind(con());
    const QDateTime now(Clock::today(), QTime(0, 0));
    for (const char *table : {"SPZZ", "SPCX"}) {
        const QString code = QString::fromLatin1(table) + QStringLiteral(".1");
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, CKid, SpCode, SpName, SpQty, SpPrice, SpMoney, IsSH) "
                                  "VALUES (:c, :d, 1, 'A1', '货品A1', 1, 1, 1, :sh)")
                       .arg(QLatin1String(table)),
                   {{":c", code}, {":d", now}, {":sh", true}});
        con().exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) "
                                  "VALUES (:c, 1, 'A2', '货品A2', 1, 1, 1)")
                       .arg(QLatin1String(table)),
                   {{":c", code}});
    }
    TfrmMain w;
    showMainWindow(w);
    QApplication::processEvents();
    QTimer watch;
    closeModals(watch);
    QStringList ticked;
    for (const QString &name : pageItems()) {
        QWidget *page = openListed(w, name);
        for (DBGridEh *grid : page ? page->findChildren<DBGridEh *>() : QList<DBGridEh *>()) {
            const int c = [&] {
                for (int i = 0; i < int(grid->columns().size()); ++i)
                    if (grid->columns()[std::size_t(i)].Title == QStringLiteral("审核状态") && grid->columnVisible(i))
                        return i;
                return -1;
            }();
            if (c < 0 || !grid->isVisible() || !grid->datasetActive() || grid->dataSet()->RecordCount() == 0)
                continue;
            // A tick, or on the pages that word it, 已审核 / 未审核: never a blank.
            bool any = false;
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QVariant tick = grid->model()->index(r, c).data(Qt::CheckStateRole);
                const QString text = grid->model()->index(r, c).data().toString();
                EXPECT_TRUE(tick.isValid() || text == QStringLiteral("已审核") || text == QStringLiteral("未审核"))
                    << name.toStdString() << " row " << r << " shows " << text.toStdString();
                any = any || tick.toInt() == Qt::Checked || text == QStringLiteral("已审核");
            }
            if (any)
                ticked << name;
        }
        w.CloseAllPages();
        QApplication::processEvents();
    }
    for (const char *item : {"mmZZ", "mmCX", "mmZZDetail", "mmCXDetail", "mmSXCH", "mmCKJH", "mmInBank"})
        EXPECT_TRUE(ticked.contains(QString::fromLatin1(item))) << item << " among " << ticked.join(u',').toStdString();
}

// 进销管理 cleared with its items ticked: no route opens a sales page, no form of it saves,
// until the module is ticked again and the operator signs in anew.
TEST_P(EveryPageBothEngines, AClearedModuleDeniesItsItemsByEveryRoute)
{
    signInWithout(con(), "mmSXCH", "none");
    int module = 0;
    for (const auto &e : RightsCatalog::entries())
        if (e.ModuleEnName == QLatin1String("mmSXCH"))
            module = e.UpKey;
    ASSERT_NE(module, 0);
    const auto setModule = [&](int canPop) {
        con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = :c WHERE UserCode = 'u1' AND MainKey = :k"),
                   {{":c", canPop}, {":k", module}});
    };
    setModule(0);
    for (const bool allowed : {false, true}) {
        const auto w = std::make_unique<TfrmMain>();
        showMainWindow(*w);
        w->ShowMPIForm<TfrmUI>();
        QApplication::processEvents();
        auto *picture = w->findChild<QToolButton *>(QStringLiteral("btnmmSXCH"));
        auto *link = w->reminderPanel()->findChild<QLabel *>(QStringLiteral("lblSysTipSXCHNotSh"));
        ASSERT_TRUE(picture && link);
        const std::vector<std::pair<const char *, std::function<void()>>> routes = {
            {"menu", [&] { w->clickMenuItem(QStringLiteral("mmSXCH")); }},
            {"home page", [&] { picture->click(); }},
            {"reminder", [&] { QTest::mouseClick(link, Qt::LeftButton); }},
        };
        for (const auto &[route, open] : routes) {
            w->CloseAllPages();
            const int before = w->tabs()->count();
            dialogs->clear();
            open();
            QApplication::processEvents();
            EXPECT_EQ(w->tabs()->count(), before + (allowed ? 1 : 0)) << route;
            EXPECT_EQ(!dialogs->prompts.empty() && dialogs->prompts.back().text == TfrmMain::DeniedText, !allowed) << route;
        }
        // The gate every entry form of the item passes before it saves.
        EXPECT_EQ(dm->CanUse(QStringLiteral("mmSXCH"), QStringLiteral("btnAdd")), allowed);
        EXPECT_EQ(dm->CanUse(QStringLiteral("mmSXCH"), QStringLiteral("btnMod")), allowed);
        w->CloseAllPages();
        setModule(1);
    }
}

INSTANTIATE_BOTH_ENGINES(EveryPageBothEngines);

// Every report page: the read stopped by the engine after the first screen is told with the
// page's own words, and the footer sums nothing of the rows read before it; a marker a title
// click set does not stand over the rows 生成报表 lists anew.
TEST_F(EveryPage, AReportWhoseReadFailsAfterTheFirstScreenSaysSoAndSumsNothing)
{
    ASSERT_EQ(con().engine(), db::Engine::SQLite);
    // Every list of two rows or more has rows left to read after Open.
    const SmallFirstScreen firstScreen(1);
    EveryKindShown window(con());
    TfrmMain &w = window.w;
    int failed = 0, marked = 0;
    for (const QString &name : pageItems()) {
        const std::string item = name.toStdString();
        QWidget *page = openListed(w, name);
        auto *count = page ? page->findChild<QPushButton *>(QStringLiteral("btnCount")) : nullptr;
        auto *grid = page ? page->findChild<DBGridEh *>(QStringLiteral("DBGrid")) : nullptr;
        if (!count || !count->isVisible() || !grid || !grid->datasetActive() || grid->dataSet()->RecordCount() < 2) {
            w.CloseAllPages();
            QApplication::processEvents();
            continue;
        }
        db::DataSet *ds = grid->dataSet();
        // A title clicked, then 生成报表: the rows stand in the report's order, unmarked.
        const int last = int(grid->columns().size()) - 1;
        grid->titleClick(last);
        if (grid->sortMarker(last) != smNoneEh) {
            ++marked;
            count->click();
            QApplication::processEvents();
            for (int c = 0; c <= last; ++c)
                EXPECT_EQ(grid->sortMarker(c), smNoneEh) << item << " " << grid->columns()[c].Title.toStdString();
            EXPECT_FALSE(grid->horizontalHeader()->isSortIndicatorShown()) << item;
        }
        // The engine stops the read as soon as the first screen is in (the rest is read on a
        // connection of its own: its next read fails as the engine's interrupt fails it).
        bool stopped = false;
        const int listener = ds->addListener([&](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::Reset && !c.before && ds->Reading() && !stopped) {
                stopped = true;
                db::DataSet::setLaterReadFault([] { throw db::DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)), QStringLiteral("9")); });
            }
        });
        const size_t prompts = dialogs->prompts.size();
        count->click();
        QApplication::processEvents();
        QTest::qWaitFor([ds] { return !ds->Reading(); }, 5000);
        db::DataSet::setLaterReadFault({});
        ds->removeListener(listener);
        if (!stopped) {
            w.CloseAllPages();
            QApplication::processEvents();
            continue;
        }
        ++failed;
        ASSERT_EQ(dialogs->prompts.size(), prompts + 1) << item;
        const QString told = dialogs->prompts.back().text;
        EXPECT_TRUE(told.contains(QStringLiteral("interrupt"))) << item << ": " << told.toStdString();
        EXPECT_FALSE(told.startsWith(QStringLiteral("interrupt"))) << item << " tells the engine's words alone";
        for (int c = 0; c <= last; ++c)
            if (c != grid->firstShownColumn())
                EXPECT_TRUE(grid->footerText(c).isEmpty())
                    << item << " " << grid->columns()[c].Title.toStdString() << " sums " << grid->footerText(c).toStdString();
        w.CloseAllPages();
        QApplication::processEvents();
    }
    EXPECT_GE(failed, 24);
    EXPECT_GE(marked, 24);
}

// Whatever the user hides, shows again or moves, and when the page opens again with that
// layout, a footer holds one "合计", under the first column shown where that column sums
// nothing, and none where it does: on every page with one, read from the grid and, on the
// desktop, by a screen reader.
TEST_F(EveryPage, TheTotalStandsOnceUnderTheFirstColumnShown)
{
    QDir().mkpath(G.AppDir + QStringLiteral("GridDB"));
    EveryKindShown window(con());
    TfrmMain &w = window.w;
    std::optional<FooterReader> reader;
    if (!qEnvironmentVariableIsEmpty("UI_READER"))
        reader.emplace();
    const auto refresh = [](QWidget *page) {
        for (const char *name : {"btnCount", "btnRefresh"})
            if (auto *b = page->findChild<QAbstractButton *>(QLatin1String(name)); b && b->isVisible() && b->isEnabled()) {
                b->click();
                QApplication::processEvents();
                return;
            }
    };
    // The grid whose footer carries the caption.
    const auto totalled = [](QWidget *page) -> DBGridEh * {
        for (DBGridEh *g : page->findChildren<DBGridEh *>())
            if (g->isVisible() && g->footerVisible() && !g->footerCaption().isEmpty())
                return g;
        return nullptr;
    };
    // The reader reads the two states a user met without a single 合计 (a read takes a while).
    const auto check = [&](const QString &item, DBGridEh *grid, const char *step, bool readOut = false) {
        const std::string where = item.toStdString() + " " + step;
        // A first column with a figure of its own shows the figure: then no caption stands.
        const int first = grid->firstShownColumn();
        const bool figure = grid->columns()[std::size_t(first)].FooterValueType != fvtNon;
        int totals = 0;
        for (int c = 0; c < int(grid->columns().size()); ++c)
            if (grid->footerText(c) == QStringLiteral("合计")) {
                ++totals;
                EXPECT_EQ(c, first) << where;
            }
        EXPECT_EQ(totals, figure ? 0 : 1) << where;
        EXPECT_EQ(footerAccessibleText(grid, first), figure ? grid->footerText(first) : QStringLiteral("合计")) << where;
        if (!reader || !readOut)
            return;
        const QString shots = qEnvironmentVariable("FOOTER_SHOTS");   // a folder for screenshots, when set
        int read = 0;
        for (const QStringList &row : reader->read(shots.isEmpty() ? QString() : shots + u'/' + item + u'-' + QString::fromLatin1(step).section(u' ', 0, 0) + QStringLiteral(".png")))
            for (const QString &cell : row)
                read += cell.endsWith(QStringLiteral("=合计"));
        EXPECT_EQ(read, figure ? 0 : 1) << where << ": read over the bus";
    };
    int pages = 0;
    for (const QString &name : pageItems()) {
        QWidget *page = openListed(w, name);
        DBGridEh *grid = page ? totalled(page) : nullptr;
        if (!grid) {
            w.CloseAllPages();
            QApplication::processEvents();
            continue;
        }
        const QString gridName = grid->objectName();
        const int first = grid->firstShownColumn();
        ASSERT_GE(first, 0) << name.toStdString();
        grid->setColumnVisible(first, false);
        refresh(page);
        check(name, grid, "first column hidden, refreshed", true);
        grid->setColumnVisible(first, true);
        check(name, grid, "shown again");
        // The last column shown is moved to the front, then the first hidden again.
        QHeaderView *h = grid->horizontalHeader();
        h->moveSection(h->visualIndex(h->logicalIndex(h->count() - 1)), 0);
        grid->setColumnVisible(first, false);
        check(name, grid, "a column moved to the front");
        w.CloseAllPages();
        QApplication::processEvents();
        page = openListed(w, name);
        ASSERT_NE(page, nullptr) << name.toStdString();
        grid = nullptr;
        for (DBGridEh *g : page->findChildren<DBGridEh *>())
            if (g->objectName() == gridName && g->isVisible())
                grid = g;
        ASSERT_NE(grid, nullptr) << name.toStdString();
        check(name, grid, "reopened", true);
        ++pages;
        w.CloseAllPages();
        QApplication::processEvents();
    }
    EXPECT_GE(pages, 60);
}

// What the page's first list shows: its rows, each of its values (empty: none shown).
QStringList listed(QWidget *page)
{
    QStringList out;
    for (DBGridEh *grid : page->findChildren<DBGridEh *>()) {
        if (!grid->isVisible() || !grid->dataSet())
            continue;
        const db::DataSet &ds = *grid->dataSet();
        for (int r = 0; ds.Active() && r < ds.RecordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < ds.FieldCount(); ++c)
                row << ds.Value(r, c).toString();
            out << row.join(u'|');
        }
        break;
    }
    return out;
}

// The state radios of every bill page and the report pages' state options filter when a
// screen reader toggles them (its action checks the radio without a click).
TEST_F(EveryPage, StateRadiosFilterWhenToggledOverTheAccessibilityBus)
{
    REQUIRE_DESKTOP();
    EveryKindShown window(con());
    TfrmMain &w = window.w;
    FooterReader reader;
    const auto shown = [](QWidget *page, const QString &caption) {
        for (QRadioButton *r : page->findChildren<QRadioButton *>())
            if (r->isVisible() && r->text() == caption)
                return r;
        return static_cast<QRadioButton *>(nullptr);
    };
    int billPages = 0, reportPages = 0, filled = 0;
    for (const QString &name : pageItems()) {
        const std::string item = name.toStdString();
        QWidget *page = openListed(w, name);
        const bool bills = page && shown(page, QStringLiteral("查看未审核单据"));
        const bool report = page && shown(page, QStringLiteral("统计全部单据"));
        if (bills || report) {
            const QString prefix = bills ? QStringLiteral("查看") : QStringLiteral("统计");
            // Each state by the reader's toggle: a bill list's audited and unaudited bills make
            // up all it lists; a report's unaudited figures differ from all.
            const QStringList walk = bills ? QStringList{QStringLiteral("未审核"), QStringLiteral("已审核"), QStringLiteral("全部")}
                                           : QStringList{QStringLiteral("全部"), QStringLiteral("未审核"), QStringLiteral("已审核")};
            QMap<QString, QStringList> seen;
            for (const QString &state : walk) {
                const QString caption = prefix + state + QStringLiteral("单据");
                ASSERT_TRUE(reader.toggle(caption)) << item;
                QApplication::processEvents();
                EXPECT_TRUE(shown(page, caption)->isChecked()) << item << ' ' << caption.toStdString();
                if (auto *list = qobject_cast<TfrmBaseDataLeftManager *>(page)) {
                    const db::DataSet *ds = list->bill().dataSet;
                    seen[state] = QStringList(ds && ds->Active() ? ds->RecordCount() : 0, QStringLiteral("bill"));
                } else {
                    seen[state] = listed(page);
                }
            }
            if (bills) {
                EXPECT_EQ(seen[QStringLiteral("已审核")].size() + seen[QStringLiteral("未审核")].size(),
                          seen[QStringLiteral("全部")].size()) << item;
                filled += seen[QStringLiteral("全部")].isEmpty() ? 0 : 1;
            } else if (!seen[QStringLiteral("全部")].isEmpty()) {
                EXPECT_NE(seen[QStringLiteral("未审核")], seen[QStringLiteral("全部")]) << item << ": did not filter";
            }
            ++(bills ? billPages : reportPages);
        }
        w.CloseAllPages();
        QApplication::processEvents();
    }
    EXPECT_GE(billPages, 18);
    EXPECT_GE(filled, 10);   // lists with bills, where a filter that did nothing would count twice
    EXPECT_GE(reportPages, 1);
}

// A column widened by dragging its title's edge and one hidden with "设置" are both shown so
// when the page opens again.
TEST_F(EveryPage, ALayoutChangedByTheUserComesBackAtTheNextOpening)
{
    QDir().mkpath(G.AppDir + QStringLiteral("GridDB"));
    TfrmMain w;
    showMainWindow(w);
    QApplication::processEvents();
    QTimer watch;   // a dialog a page shows on opening is closed
    closeModals(watch, [](QWidget *m) { return qobject_cast<TfrmSetCol *>(m) != nullptr; });
    int pages = 0;
    QSet<QString> held;
    for (const QString &name : pageItems()) {
        const std::string item = name.toStdString();
        QWidget *page = openListed(w, name);
        auto *set = page ? page->findChild<QToolButton *>(QStringLiteral("btnSet")) : nullptr;
        // A statistics page lays its columns out anew for each report type and keeps no layout.
        if (!set || !set->isVisible() || !buttonUsable(set) || (page && page->findChild<QComboBox *>(QStringLiteral("cbbType")))) {
            w.CloseAllPages();
            continue;
        }
        // "设置" names the grid it lays out; the second column shown is hidden there.
        DBGridEh *grid = nullptr;
        QString hidden;
        onNextModal<TfrmSetCol>([&](TfrmSetCol *f) {
            grid = f->gGrid;
            int shown = 0;
            for (int i = 0; i < f->lView->topLevelItemCount() && hidden.isEmpty(); ++i)
                if (QTreeWidgetItem *it = f->lView->topLevelItem(i); it->checkState(0) == Qt::Checked && ++shown == 2) {
                    it->setCheckState(0, Qt::Unchecked);
                    hidden = it->text(1);
                }
            f->btnSave->click();
            f->close();
        });
        set->click();
        QApplication::processEvents();
        ASSERT_NE(grid, nullptr) << item;
        if (!grid->datasetActive() || hidden.isEmpty()) {
            w.CloseAllPages();
            continue;
        }
        const int hiddenCol = [&] {
            for (int c = 0; c < int(grid->columns().size()); ++c)
                if (grid->columns()[c].Title == hidden)
                    return c;
            return -1;
        }();
        ASSERT_GE(hiddenCol, 0) << item;
        ASSERT_FALSE(grid->columnVisible(hiddenCol)) << item;
        // The last column shown is widened.
        QHeaderView *header = grid->horizontalHeader();
        int wide = -1;
        for (int pos = header->count() - 1; pos >= 0 && wide < 0; --pos)
            if (!header->isSectionHidden(header->logicalIndex(pos)))
                wide = header->logicalIndex(pos);
        ASSERT_GE(wide, 0) << item;
        const QString wideField = grid->columns()[wide].FieldName;
        const QString hiddenField = grid->columns()[hiddenCol].FieldName;
        // Its title's right edge is dragged 37 pixels to the right, the list scrolled to its end.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        const int width = header->sectionSize(wide) + 37;
        const QPoint edge(header->sectionViewportPosition(wide) + header->sectionSize(wide) - 1, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header->viewport(), edge + QPoint(37, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(37, 0));
        ASSERT_EQ(header->sectionSize(wide), width) << item << ": the drag did not widen " << wideField.toStdString();
        const QString gridName = grid->objectName();
        w.CloseAllPages();
        QApplication::processEvents();

        page = openListed(w, name);
        ASSERT_NE(page, nullptr) << item;
        grid = nullptr;
        for (DBGridEh *g : page->findChildren<DBGridEh *>())
            if (g->objectName() == gridName && g->isVisible())
                grid = g;
        ASSERT_NE(grid, nullptr) << item;
        EXPECT_FALSE(grid->columnVisible(grid->columnIndex(hiddenField))) << item << " shows " << hidden.toStdString();
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(grid->columnIndex(wideField)), width) << item;
        ++pages;
        held.insert(name);
        w.CloseAllPages();
        QApplication::processEvents();
    }
    EXPECT_GE(pages, 60);
    // The pages that list their rows on their own at the first show are among them.
    for (const char *item : {"mmViewStock", "mmInOutDetail", "N30", "mmCkInfo"})
        EXPECT_TRUE(held.contains(QString::fromLatin1(item))) << item;
}

// The entry form stores a bill of today while the panel shows last month: the list keeps the
// rows it showed and gains the new bill.
TEST_F(EveryPage, ABillAddedWhileThePanelShowsLastMonthIsListed)
{
    Clock::set(QDateTime(QDate(2026, 5, 14), QTime(10, 0)));
    TfrmMain w;
    showMainWindow(w);
    QApplication::processEvents();
    dialogs->defaultAnswer = false;   // the form is left without saving anything itself
    QTimer watch;   // a picker an entry form opens on its own is closed
    closeModals(watch, [](QWidget *m) { return qobject_cast<TfrmBaseBillInput *>(m) != nullptr; });
    QSet<QString> pages;
    forEachBillList(w, [&](const QString &name, TfrmBaseDataLeftManager *list) {
        const std::string item = name.toStdString();
        const BillDef &def = list->bill();
        list->lsbMonth->setCurrentRow(3);   // 4月份
        emit list->lsbMonth->itemClicked(list->lsbMonth->currentItem());
        ASSERT_EQ(list->searchObj().FBeginDate, QStringLiteral("2026-04-01")) << item;
        // A bill of last month, then the one the form adds.
        const auto store = [&](const QString &code, const QDate &day) {
            con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH%2) VALUES (:c, :d, :sh%3)")
                           .arg(def.table, def.kindColumn.isEmpty() ? QString() : QLatin1String(", ") + def.kindColumn,
                                def.kindColumn.isEmpty() ? QString() : QStringLiteral(", %1").arg(def.kind)),
                       {{":c", code}, {":d", QDateTime(day, QTime(0, 0))}, {":sh", false}});
        };
        store(QStringLiteral("OLD.") + name, QDate(2026, 4, 20));
        emit list->lsbMonth->itemClicked(list->lsbMonth->currentItem());
        db::DataSet *ds = def.dataSet;
        ASSERT_TRUE(ds && ds->Active()) << item;
        const int before = ds->RecordCount();
        ASSERT_GE(before, 1) << item;
        QString code;
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            code = f->billCode();
            if (code.isEmpty()) {
                code = QStringLiteral("NEW.") + name;
                f->edtCode->setText(code);
            }
            store(code, QDate(2026, 5, 14));
            f->close();
        });
        list->btnAdd->click();
        QApplication::processEvents();
        ASSERT_FALSE(code.isEmpty()) << item << " opened no entry form";
        EXPECT_EQ(ds->RecordCount(), before + 1) << item;
        EXPECT_EQ(ds->AsString(QStringLiteral("BillCode")).trimmed(), code) << item << ": the new bill is the current row";
        EXPECT_TRUE(ds->Locate(QStringLiteral("BillCode"), QStringLiteral("OLD.") + name)) << item;
        pages.insert(def.table);
    });
    // The bill lists are those of the registered bill types with an entry form.
    QSet<QString> withForms;
    for (const BillDef &d : BillTypes::all())
        if (d.form)
            withForms.insert(d.table);
    EXPECT_EQ(pages, withForms);
}

// The computed money columns of the bill lists (what a bill leaves to pay, what is unpaid)
// neither sort nor show a marker on a title click; the stored amount beside them sorts.
TEST_F(EveryPage, TheComputedMoneyColumnsOfTheBillListsDoNotSort)
{
    TfrmMain w;
    showMainWindow(w);
    QApplication::processEvents();
    QTimer watch;
    closeModals(watch);
    int computed = 0;
    bool controlled = false;
    forEachBillList(w, [&](const QString &name, TfrmBaseDataLeftManager *list) {
        const std::string item = name.toStdString();
        DBGridEh *grid = list->DBGridMain;
        db::DataSet *ds = grid->dataSet();
        ASSERT_TRUE(ds && ds->Active()) << item;
        const auto order = [ds] {
            QStringList codes;
            for (int r = 0; r < ds->RecordCount(); ++r)
                codes << ds->Value(r, ds->FieldIndex(QStringLiteral("BillCode"))).toString();
            return codes;
        };
        // A click on the title as the user gives it (a column hidden by design shown first).
        const auto click = [grid](int column) {
            grid->setColumnVisible(column, true);
            grid->scrollTo(grid->model()->index(0, column));
            QHeaderView *h = grid->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
        };
        for (int c = 0; c < int(grid->columns().size()); ++c) {
            const QString field = grid->columns()[std::size_t(c)].FieldName.toLower();
            if (field != QLatin1String("getpay") && field != QLatin1String("nopay"))
                continue;
            ASSERT_GT(ds->RecordCount(), 0) << item;
            const QStringList before = order();
            click(c);
            click(c);
            EXPECT_EQ(order(), before) << item << " " << field.toStdString();
            EXPECT_EQ(grid->sortMarker(c), smNoneEh) << item << " " << field.toStdString();
            ++computed;
        }
        if (name == QLatin1String("mmCKJH")) {   // three bills of three amounts
            const int c = grid->columnIndex(QStringLiteral("BillMoney"));
            const QStringList before = order();
            click(c);
            EXPECT_NE(order(), before) << item;
            EXPECT_NE(grid->sortMarker(c), smNoneEh) << item;
            controlled = true;
        }
    });
    EXPECT_EQ(computed, 8);   // both columns of the four trade lists
    EXPECT_TRUE(controlled);
}

TEST_F(EveryPage, RightsTakenAwayWhileThePageIsOpenRefuseItsWrites)
{
    G.LoginUserCode = QStringLiteral("U9");
    TfrmMain w;
    showMainWindow(w);
    QApplication::processEvents();
    QStringList opened;   // a form or dialog the refused operation should not have shown
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *m : {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
            if (m) {
                opened << QString::fromLatin1(m->metaObject()->className()) + QLatin1Char(' ') + m->objectName();
                m->close();
            }
    });
    watch.start(50);
    const QSet<QString> writes = {QStringLiteral("btnAdd"), QStringLiteral("btnAddSub"), QStringLiteral("btnMod"),
                                  QStringLiteral("btnDel"), QStringLiteral("btnSh"), QStringLiteral("btnNoSh"),
                                  QStringLiteral("ToolButton1"), QStringLiteral("ToolButton2"),
                                  QStringLiteral("ToolButton3"), QStringLiteral("btnSave")};
    int refused = 0;
    QSet<QString> pagesChecked;
    for (const MainMenuTable::Entry &e : MainMenuTable::entries()) {
        QStringList controls;
        for (const auto &[name, caption] : RightsCatalog::controlsOf(e.name))
            if (writes.contains(name) || caption == QStringLiteral("导入"))
                controls << name;
        // The category pages take no control rights, only their menu item's.
        if (controls.isEmpty() || notPages().contains(e.name) || hiddenButtons().value(e.name).contains(QStringLiteral("btnExcel")))
            continue;
        const int tabsBefore = w.tabs()->count();
        w.clickMenuItem(e.name);
        QApplication::processEvents();
        if (w.tabs()->count() == tabsBefore) {
            opened.clear();
            continue;
        }
        QWidget *page = w.pageAt(w.tabs()->count() - 1);
        takeRights(con(), e.name, controls);
        for (const QString &name : controls) {
            auto *b = page->findChild<QAbstractButton *>(name);
            auto *tool = qobject_cast<QToolButton *>(b);
            if (!b || !b->isVisible() || !b->isEnabled() || (tool && !buttonUsable(tool)))
                continue;
            // A button that drops a menu down: each of its items is the operation.
            std::vector<std::function<void()>> runs;
            if (tool && tool->menu()) {
                for (QAction *a : tool->menu()->actions())
                    if (!a->isSeparator() && !a->menu())
                        runs.push_back([a] { a->trigger(); });
            } else {
                runs.push_back([b] { b->click(); });
            }
            for (const auto &run : runs) {
                const std::string what = e.name.toStdString() + " " + name.toStdString();
                const qint64 before = fingerprint();
                dialogs->clear();
                run();
                QApplication::processEvents();
                EXPECT_EQ(fingerprint(), before) << what;
                EXPECT_TRUE(opened.isEmpty()) << what << " opened " << opened.join(u',').toStdString();
                ASSERT_FALSE(dialogs->prompts.empty()) << what << " said nothing";
                EXPECT_EQ(dialogs->prompts.back().text, QStringLiteral("您没有此项操作的权限。")) << what;
                opened.clear();
                ++refused;
                pagesChecked.insert(e.name);
            }
        }
        // The edit a double-click on a row opens is refused alike.
        if (controls.contains(QStringLiteral("btnMod")))
            if (auto *grid = page->findChild<DBGridEh *>(QStringLiteral("DBGrid")); grid && grid->isVisible()
                && grid->dataSet() && grid->dataSet()->RecordCount() > 0) {
                dialogs->clear();
                emit grid->rowDoubleClicked(0);
                QApplication::processEvents();
                EXPECT_TRUE(opened.isEmpty()) << e.name.toStdString() << " double-click opened " << opened.join(u',').toStdString();
                opened.clear();
            }
        giveBackRights(con());
        w.CloseAllPages();
        QApplication::processEvents();
    }
    // Bill, master-data, money, stock-view and operator pages, each with its writing buttons.
    EXPECT_GE(pagesChecked.size(), 25) << QStringList(pagesChecked.values()).join(u',').toStdString();
    EXPECT_GE(refused, 100);
}

TEST_F(EveryPage, CategoriesAddedThroughAPickerShowInTheOpenListPagesTrees)
{
    TfrmMain w;
    showMainWindow(w);
    for (const auto &[item, table] : {std::pair{"mmCustom", "ZlCustomClass"}, std::pair{"mmSpInfo", "ZlSpClass"}}) {
        w.clickMenuItem(QString::fromLatin1(item));
        QApplication::processEvents();
        QWidget *page = w.pageAt(w.tabs()->count() - 1);
        auto *tree = page->findChild<QTreeWidget *>(QStringLiteral("tvClass"));
        ASSERT_NE(tree, nullptr) << item;
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        const int before = tree->topLevelItem(0)->childCount();
        TfrmClassSelect picker;
        picker.LoadTree(QString::fromLatin1(table));
        picker.TreeView1->setCurrentItem(picker.TreeView1->topLevelItem(0));
        dialogs->inputs = {QStringLiteral("华东")};
        picker.BitBtn2->click();
        QApplication::processEvents();
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), before + 1) << item << ": the page's tree shows the new category";
        EXPECT_EQ(tree->topLevelItem(0)->child(before)->text(0), QStringLiteral("华东"));
    }
}

// "刷新" lists this month in every state; the purchase pages' panel shows that search, the
// sales pages' panel keeps what it showed.
TEST_F(EveryPage, RefreshListsThisMonthAndThePanelFollowsThePage)
{
    TfrmMain w;
    showMainWindow(w);
    con().exec(QStringLiteral("UPDATE CKJH SET IsSH = :sh WHERE BillMoney > 200"), {{":sh", true}});
    const struct {
        const char *item;
        int drafts, all;
        bool keeps;
    } cases[] = {{"mmCKJH", 2, 3, false}, {"mmSXCH", 0, 25, true}};
    for (const auto &c : cases) {
        w.clickMenuItem(QString::fromLatin1(c.item));
        QApplication::processEvents();
        QWidget *page = w.pageAt(w.tabs()->count() - 1);
        auto *notAudited = page->findChild<QRadioButton *>(QStringLiteral("btnNotSh"));
        auto *all = page->findChild<QRadioButton *>(QStringLiteral("btnAll"));
        auto *key = page->findChild<QLineEdit *>(QStringLiteral("edtKey"));
        auto *from = page->findChild<QDateEdit *>(QStringLiteral("dt1"));
        ASSERT_TRUE(notAudited && all && key && from) << c.item;
        notAudited->click();
        key->setText(QStringLiteral("JH."));
        from->setDate(QDate(2000, 1, 1));
        auto *grid = page->findChild<DBGridEh *>(QStringLiteral("DBGridMain"));
        ASSERT_EQ(grid->dataSet()->RecordCount(), c.drafts) << c.item;
        page->findChild<QToolButton *>(QStringLiteral("btnRefresh"))->click();
        QApplication::processEvents();
        EXPECT_EQ(grid->dataSet()->RecordCount(), c.all) << c.item;
        EXPECT_EQ(all->isChecked(), !c.keeps) << c.item;
        EXPECT_EQ(notAudited->isChecked(), c.keeps) << c.item;
        EXPECT_EQ(key->text().isEmpty(), !c.keeps) << c.item;
        const QDate today = Clock::today();
        EXPECT_EQ(from->date(), c.keeps ? QDate(2000, 1, 1) : QDate(today.year(), today.month(), 1)) << c.item;
        w.CloseAllPages();
        QApplication::processEvents();
    }
}

} // namespace
