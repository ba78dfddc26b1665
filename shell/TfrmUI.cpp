/*
 * Builds the home page: a banner over a tab widget whose sheets of picture buttons come from one
 * table. The constructor walks the table once, makes a button for each entry and places it in a
 * grid by the tab's arrangement. A click hands the entry's menu item name to the main window,
 * looked up through the page host at that moment, so no page is opened from here directly. The
 * event filter recolours captions under the mouse and knows its buttons by a property set when
 * they were built.
 */
#include "shell/TfrmUI.h"
#include "core/forms/PageHost.h"
#include "core/forms/Pictures.h"
#include "shell/MenuPictures.h"
#include "shell/TfrmMain.h"

#include <QFontDatabase>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Button {
    const char *caption;
    // Serves as the key of the picture, as part of the object name and as the argument of
    // clickMenuItem, so a changed name affects all three. It is read as Latin-1, the caption as
    // UTF-8.
    const char *item;
};
struct Group {
    // Must not be null: the constructor reads its first character to tell whether there is a
    // heading.
    const char *heading;   // empty: no heading
    QList<Button> buttons;
};
// Headings gives each group a button row of its own. Chain and Rows read the first group alone,
// and Chain takes exactly its first seven buttons by index, so a shorter list would be read past
// its end.
enum class Arrangement { Headings, Chain, Rows };
struct Tab {
    const char *caption;
    Arrangement arrangement;
    // Also sets the icon size and, for Rows, the number of columns.
    QSize buttonSize;
    bool hover;            // captions change colour under the mouse
    QList<Group> groups;
};

// List order is tab order, and the constructor selects its start tab by index, so a tab inserted
// near the front shifts that choice. One item may stand on several tabs, as mmViewStock does on
// three.
QList<Tab> homeTabs()
{
    return {
        {"基础资料", Arrangement::Headings, {100, 100}, false,
         {{"商品相关",
           {{"货品资料", "mmSpInfo"}, {"货品分类", "mmSpClass"}, {"规格型号", "mmkg"},
            {"品牌设置", "mmPinPai"}, {"货品颜色", "mmColor"}}},
          {"人员相关",
           {{"客户供应商", "mmCustom"}, {"职员", "mmEmp"}, {"职员分类", "mmEmpClass"},
            {"客户供应商分类", "mmCustomClass"}, {"销售价格设置", "mmCustomPrice"}}},
          {"其它相关",
           {{"仓库设置", "mmCkInfo"}, {"结算帐户", "mmBank"}, {"结算方式", "mmMoneyType"},
            {"费用项目", "mmFeeClass"}}}}},
        {"进货管理", Arrangement::Chain, {110, 110}, true,
         {{"",
           {{"采购订单", "mmCKDH"}, {"采购入库单", "mmCKJH"}, {"查看库存", "mmViewStock"},
            {"采购退货单", "mmCKTH"}, {"采购付款单", "mmCKFK"}, {"应付款汇总", "mmYfSum"},
            {"应付款对账", "mmYfCount"}}}}},
        {"销售管理", Arrangement::Chain, {110, 110}, true,
         {{"",
           {{"销售订单", "mmSXDH"}, {"销售开单", "mmSXCH"}, {"查看库存", "mmViewStock"},
            {"销售退货单", "mmSXTH"}, {"销售收款单", "mmSXSK"}, {"应收款汇总", "mmYsSum"},
            {"应收款对账", "mmYSCount"}}}}},
        {"仓库管理", Arrangement::Rows, {130, 102}, true,
         {{"",
           {{"其它入库单", "mmRKDJ"}, {"其它出库单", "mmCKDJ"}, {"库存盘点", "mmKCPD"},
            {"仓库调拨", "mmCKDB"}, {"进出存明细", "mmInOutDetail"}, {"进出存汇总", "N30"},
            {"查看库存", "mmViewStock"}}}}},
        {"生产管理", Arrangement::Rows, {130, 102}, true,
         {{"",
           {{"BOM配料单", "mmBOM"}, {"领料出库单", "mmLRCH"}, {"退料入库单", "mmTLRK"},
            {"货品生产组装", "mmZZ"}, {"货品拆卸", "mmCX"}}}}},
        {"财务管理", Arrangement::Headings, {100, 100}, false,
         {{"应收款相关",
           {{"销售收款单", "mmSXSK"}, {"预收款", "mmYs"}, {"期初应收", "mmYsMoney"},
            {"应收款对账单", "mmYSCount"}, {"应收款汇总", "mmYsSum"}}},
          {"应付款相关",
           {{"采购付款单", "mmCKFK"}, {"预付款", "mmYf"}, {"期初应付", "mmYfMoney"},
            {"应付款对账单", "mmYfCount"}, {"应付款汇总", "mmYfSum"}}},
          {"其它款项相关",
           {{"日常收入单", "mmSRDJ"}, {"日常支出单", "mmZCDJ"}, {"银行存款单", "mmInBank"},
            {"银行取款单", "mmOutBank"}, {"银行转帐单", "mmTrunBank"}}},
          {"",
           {{"帐户明细", "mmBankDetail"}, {"收户余额", "mmBankView"}}}}},
        {"明细报表", Arrangement::Rows, {141, 50}, true,
         {{"",
           {{"采购订单明细表", "mmCKDHDetail"}, {"采购入库明细表", "mmCKJHDetail"},
            {"采购退货明细表", "mmCKTHDetail"}, {"采购付款明细表", "mmFKDetail"},
            {"销售订单明细表", "mmSXDHDetail"}, {"销售出库明细表", "mmSXCHDetail"},
            {"销售退货明细表", "mmSXTHDetail"}, {"销售收款明细表", "mmSKDetail"},
            {"其它入库明细表", "mmSPRKDetail"}, {"其它出库明细表", "mmSPCKDetail"},
            {"库存盘点明细表", "mmKCPDDetail"}, {"仓库调拨明细表", "mmCKDBDetail"},
            {"货品拆卸明细表", "mmCXDetail"}, {"货品组装明细表", "mmZZDetail"},
            {"领料出库明细表", "mmLRCHDetail"}, {"退料入库明细表", "mmTLRKDetail"},
            {"日常支出明细表", "mmZCDJDetail"}, {"日常收入明细表", "mmSRDJDetail"}}}}},
        {"汇总报表", Arrangement::Rows, {141, 50}, true,
         {{"",
           {{"每日销售状况表", "mmDaySaleReport"}, {"每月销售状况表", "mmMonthSaleReport"},
            {"年终销售状况表", "mmYearSaleReport"}, {"按货品统计利润", "mmSpSaleLR"},
            {"按客户统计利润", "mmCusSaleLR"}, {"按职员统计利润", "mmEmpSaleLR"},
            {"采购订单统计表", "mmCKDHCount"}, {"销售订单统计表", "mmSXDHCount"},
            {"采购入库统计表", "mmCKJHCount"}, {"销售出库统计表", "mmSXCHCount"},
            {"采购退货统计表", "mmCKTHCount"}, {"销售退货统计表", "mmSXTHCount"},
            {"其它入库统计表", "mmSPRKCount"}, {"其它出库统计表", "mmSPCKCount"},
            {"销售收款统计表", "mmSKDJCount"}, {"采购付款统计表", "mmFKDJCount"},
            {"领料出库统计表", "mmLRCHCount"}, {"退料入库统计表", "mmTLRKCount"}}}}},
        {"系统管理", Arrangement::Rows, {110, 110}, true,
         {{"",
           {{"系统设置", "mmSysSet"}, {"操作员管理", "mmOperMan"}, {"修改密码", "mmModPas"},
            {"备份数据", "mmBackup"}, {"恢复旧数据", "mmRest"}, {"优化数据", "mmReBuildData"},
            {"系统初始化", "mmClean"}, {"退出系统", "mmOut"}}}}},
    };
}

// Three states: DesignedCaption until the mouse first enters a button, HoverCaption while it is
// over it, LeftCaption from then on. The designed colour does not come back after a hover.
const QColor DesignedCaption(28, 40, 64);
const QColor HoverCaption(82, 101, 137);
const QColor LeftCaption(36, 53, 85);

// Sets both text roles, so the colour holds whichever of them the style draws with. The palette is
// a changed copy of the widget's own, which leaves its other colours alone.
void setCaptionColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The frame draws its line in the middle of the fixed box, so the box size gives both the line's
// length and the room around it. A plain frame line takes its colour from WindowText.
QWidget *connector(Qt::Orientation o, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(o == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    f->setFixedSize(o == Qt::Horizontal ? QSize(100, 21) : QSize(21, 62));
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, QColor(160, 172, 196));
    f->setPalette(p);
    return f;
}

// The text is inserted into rich text unescaped, so a heading containing < or & has to be written
// as HTML.
QLabel *heading(const QString &text, QWidget *parent)
{
    // The small coloured marker beside the heading is a square bullet in the label.
    auto *l = new QLabel(QStringLiteral("<span style=\"color:#f08c00\">■</span> <b>%1</b>").arg(text), parent);
    return l;
}

} // namespace

TfrmUI::TfrmUI(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(Caption);
    resize(1112, 688);
    // Without this a child widget does not paint its own Window colour, and the white set below
    // would not show. The same palette is used again for each sheet.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("pnlBanner"));
    banner->setFixedHeight(70);
    auto *bl = new QHBoxLayout(banner);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    auto *left = new QLabel(QStringLiteral("  ") + QStringLiteral("Varnel"), banner);
    left->setObjectName(QStringLiteral("imgBannerLeft"));
    left->setFixedWidth(284);
    left->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                       " stop:0 #243555, stop:1 #526589); color: white;"
                                       " font-size: 22px; font-weight: bold; }"));
    // Starts in the colour where the left label's gradient ends, #526589, so the two labels read
    // as one band. This one takes all width beyond the fixed 284 pixels.
    auto *right = new QLabel(banner);
    right->setObjectName(QStringLiteral("imgBannerRight"));
    right->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                        " stop:0 #526589, stop:1 #dfe6f2); }"));
    bl->addWidget(left);
    bl->addWidget(right, 1);
    root->addWidget(banner);

    m_page = new QTabWidget(this);
    m_page->setObjectName(QStringLiteral("UIPage"));
    // The selected tab's colour equals HoverCaption but is written out again here, so the two have
    // to be changed together.
    m_page->setStyleSheet(QStringLiteral(
        "QTabBar::tab { min-width: 100px; height: 28px; color: black; }"
        "QTabBar::tab:selected { font-weight: bold; color: rgb(82,101,137); }"));
    root->addWidget(m_page, 1);

    for (const Tab &tab : homeTabs()) {
        auto *sheet = new QWidget(m_page);
        sheet->setAutoFillBackground(true);
        sheet->setPalette(pal);
        auto *grid = new QGridLayout(sheet);
        grid->setContentsMargins(24, 20, 24, 20);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);

        // Captures the current tab and sheet by reference, so it may be called only within this
        // pass of the loop.
        auto makeButton = [&](const Button &b) {
            const QString item = QString::fromLatin1(b.item);
            const QString caption = QString::fromUtf8(b.caption);
            auto *btn = new QToolButton(sheet);
            // Not unique on the page, since an item on several tabs gives several buttons the same
            // name. buttonsOf tells them apart by tab.
            btn->setObjectName(QStringLiteral("btn") + item);
            btn->setProperty("menuItem", item);
            btn->setText(caption);
            btn->setAutoRaise(true);
            btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            btn->setFixedSize(tab.buttonSize);
            btn->setIcon(Pictures::themed(menuPicture(item)));
            // The 28 pixels leave room for the caption under the icon: a 130 x 102 button gets a
            // 74 pixel icon, a 141 x 50 one 22 pixels.
            const int side = qMin(tab.buttonSize.width(), tab.buttonSize.height()) - 28;
            btn->setIconSize(QSize(side, side));
            setCaptionColor(btn, DesignedCaption);
            btn->setProperty("hoverCaption", tab.hover);   // the form already sees every event
            // The goods button words its refusal a little differently.
            const QString denied = item == QLatin1String("mmSpInfo")
                                       ? QStringLiteral("对不起，您没有查看该应用的权限，请您与管理员联系。")
                                       : TfrmMain::DeniedText;
            // Item and text are captured by value because the click comes long after this pass of
            // the loop has ended.
            connect(btn, &QToolButton::clicked, this, [item, denied] {
                PageHost *host = PageHost::instance();
                // With no page host, or one that is not a TfrmMain, the click does nothing.
                if (auto *main = host ? dynamic_cast<TfrmMain *>(host) : nullptr)
                    main->clickMenuItem(item, denied);
            });
            return btn;
        };

        int row = 0;
        switch (tab.arrangement) {
        case Arrangement::Headings:
            for (const Group &g : tab.groups) {
                // A group without a heading takes one grid row instead of two. The column span of
                // -1 stretches a heading to the right edge of the grid.
                if (*g.heading)
                    grid->addWidget(heading(QString::fromUtf8(g.heading), sheet), row++, 0, 1, -1);
                int col = 0;
                for (const Button &b : g.buttons)
                    grid->addWidget(makeButton(b), row, col++);
                ++row;
            }
            break;
        case Arrangement::Chain: {
            // First four in a row joined by connectors; the last three in a second row whose
            // first button stands under the second button of the first row.
            const QList<Button> &bs = tab.groups.first().buttons;
            for (int i = 0; i < 4; ++i) {
                // Buttons take the even columns 0, 2, 4 and 6, which leaves 1, 3 and 5 for the
                // connectors.
                grid->addWidget(makeButton(bs[i]), 0, i * 2);
                if (i < 3)
                    grid->addWidget(connector(Qt::Horizontal, sheet), 0, i * 2 + 1);
            }
            grid->addWidget(connector(Qt::Vertical, sheet), 1, 2, Qt::AlignHCenter);
            // Buttons 4, 5 and 6 land in columns 2, 4 and 6, each under a button of the first row.
            for (int i = 4; i < 7; ++i)
                grid->addWidget(makeButton(bs[i]), 2, 2 + (i - 4) * 2);
            row = 3;
            break;
        }
        case Arrangement::Rows: {
            // The 141 pixel report buttons go six to a row, the 110 and 130 pixel ones four.
            const int perRow = tab.buttonSize.width() > 135 ? 6 : 4;
            int i = 0;
            for (const Button &b : tab.groups.first().buttons) {
                grid->addWidget(makeButton(b), i / perRow, i % perRow);
                ++i;
            }
            // Rounds up to the first free row: 18 buttons at six a row give 3, and 7 at four a row
            // give 2.
            row = (i + perRow - 1) / perRow;
            break;
        }
        }
        // The first unused row and column take all spare space, which keeps the buttons packed at
        // the top left when the window grows.
        grid->setRowStretch(row, 1);
        grid->setColumnStretch(grid->columnCount(), 1);
        m_page->addTab(sheet, QString::fromUtf8(tab.caption));
    }
    m_page->setCurrentIndex(2);   // "销售管理"
    // Tahoma where it is installed: the font name only, size and style as designed.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        // Has to run after the tabs are filled, since findChildren returns only the buttons that
        // exist by now.
        QList<QWidget *> themed{m_page};
        for (QToolButton *b : m_page->findChildren<QToolButton *>())
            themed << b;
        for (QWidget *w : themed) {
            QFont f = w->font();
            f.setFamilies({QStringLiteral("Tahoma")});
            w->setFont(f);
        }
    }
}

TfrmUI::~TfrmUI() = default;

// An index without a tab gives an empty list. The cast skips the sheet's layout, headings and
// connectors, which are children as well.
QList<QToolButton *> TfrmUI::buttonsOf(int tabIndex) const
{
    QList<QToolButton *> out;
    if (QWidget *sheet = m_page->widget(tabIndex)) {
        // Children are created in reading order.
        for (QObject *o : sheet->children())
            if (auto *b = qobject_cast<QToolButton *>(o))
                out.append(b);
    }
    return out;
}

// An ignored event makes close() return false and leaves the window shown; deleting the object
// still works.
void TfrmUI::closeEvent(QCloseEvent *event)
{
    // The home page stays for the whole run.
    event->ignore();
}

// Receives events of widgets outside this page too, hence the ancestor test. Widgets without the
// property read as false and keep their colour. The event is not consumed here: the base class
// decides the result.
bool TfrmUI::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::Enter || t == QEvent::Leave)
        if (auto *b = qobject_cast<QToolButton *>(watched); b && b->property("hoverCaption").toBool() && isAncestorOf(b))
            setCaptionColor(b, t == QEvent::Enter ? HoverCaption : LeftCaption);
    return TfrmBase::eventFilter(watched, event);
}
