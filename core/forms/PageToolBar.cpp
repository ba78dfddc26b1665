#include "core/forms/PageToolBar.h"
#include "core/forms/Pictures.h"
#include "core/forms/TfrmSetCol.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QVBoxLayout *addPageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QToolBar *addPageToolBar(QWidget *page, QVBoxLayout *layout)
{
    auto *bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("ttBar"));
    bar->setFixedHeight(45);
    bar->setIconSize(QSize(24, 24));
    layout->addWidget(bar);
    return bar;
}

QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(Pictures::themed(Pictures::operationPicture(b->objectName())));
    b->setMinimumSize(67, 44);
    b->setCursor(Qt::PointingHandCursor);
    bar->addWidget(b);
    return b;
}

void showToolButton(QToolBar *bar, QToolButton *button, bool shown)
{
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == button)
            a->setVisible(shown);
}

bool buttonUsable(const QToolButton *button)
{
    return button && button->isEnabled() && !button->isHidden();
}

void addButtonItems(QMenu *menu, const std::vector<std::pair<QString, QToolButton *>> &items)
{
    for (const auto &[text, button] : items) {
        if (!button) {
            menu->addSeparator();
            continue;
        }
        QToolButton *b = button;
        menu->addAction(text, menu, [b] {
            if (buttonUsable(b))
                b->click();
        });
    }
}

void connectGridButtons(QWidget *page, DBGridEh *grid, QToolButton *first, QToolButton *up, QToolButton *next,
                        QToolButton *last, QToolButton *columns)
{
    auto move = [grid](void (db::DataSet::*step)()) {
        db::DataSet *ds = grid->dataSet();
        if (ds && ds->Active() && !ds->IsEmpty())
            (ds->*step)();
    };
    QObject::connect(first, &QToolButton::clicked, grid, [move] { move(&db::DataSet::First); });
    QObject::connect(up, &QToolButton::clicked, grid, [move] { move(&db::DataSet::Prior); });
    QObject::connect(next, &QToolButton::clicked, grid, [move] { move(&db::DataSet::Next); });
    QObject::connect(last, &QToolButton::clicked, grid, [move] { move(&db::DataSet::Last); });
    QObject::connect(columns, &QToolButton::clicked, grid, [grid, page] { TfrmSetCol::ShowMe(grid, page); });
}
