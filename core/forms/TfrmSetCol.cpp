/*
 * Lists a grid's columns in a modal dialog, one tick per column, and writes the ticks back to the
 * grid as column visibility. ShowMe runs one round: it builds the dialog, Fill remembers the grid
 * and reads it, and btnSaveClick applies the ticks and closes. The grid stays as it was until the
 * save is confirmed.
 */
#include "core/forms/TfrmSetCol.h"
#include "core/forms/MsgBox.h"
#include "platform/ui/DBGridEh.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmSetCol::TfrmSetCol(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSetCol"));
    setWindowTitle(QStringLiteral("表格列设置"));
    setFixedSize(366, 379);
    lView = new QTreeWidget(this);
    lView->setObjectName(QStringLiteral("lView"));
    lView->setRootIsDecorated(false);
    lView->setHeaderLabels({QStringLiteral("是否显示"), QStringLiteral("列名")});
    lView->header()->resizeSection(0, 70);
    lView->header()->resizeSection(1, 170);
    lView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lView->setSelectionBehavior(QAbstractItemView::SelectRows);
    btnSave = new QPushButton(QStringLiteral("保存设置(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消设置(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetCol::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmSetCol::ShowMe(DBGridEh *grid, QWidget *parent)
{
    if (!grid)
        return;
    // The dialog is a local and exec() blocks until it closes, so the grid has to live only as
    // long as this call.
    TfrmSetCol dlg(parent);
    dlg.Fill(grid);
    dlg.exec();
}

void TfrmSetCol::Fill(DBGridEh *grid)
{
    // Kept for btnSaveClick, not owned. It is set before the null check, so a null grid also
    // replaces an earlier one.
    gGrid = grid;
    lView->clear();
    if (!grid)
        return;
    // In the order the columns are shown.
    QHeaderView *h = grid->horizontalHeader();
    for (int pos = 0; pos < h->count(); ++pos) {
        // pos is the place on screen, c the column's own index: with the third column moved to the
        // front, pos 0 gives c = 2.
        const int c = h->logicalIndex(pos);
        auto *item = new QTreeWidgetItem(lView);
        item->setCheckState(0, grid->columnVisible(c) ? Qt::Checked : Qt::Unchecked);
        item->setText(1, grid->columns()[c].Title);
    }
}

void TfrmSetCol::btnSaveClick()
{
    if (!ShowQuestion(QStringLiteral("确定要设置当前的列参数吗？"), QStringLiteral("系统询问")))
        return;
    if (gGrid) {
        for (int i = 0; i < lView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = lView->topLevelItem(i);
            const QString caption = item->text(1).trimmed();
            // Rows follow the screen order, so a row number is no column index. The trimmed title
            // links the two, and each column bearing it takes the row's tick.
            for (int c = 0; c < int(gGrid->columns().size()); ++c)
                if (gGrid->columns()[c].Title.trimmed() == caption)
                    gGrid->setColumnVisible(c, item->checkState(0) == Qt::Checked);
        }
    }
    ShowInfo(QStringLiteral("设置成功。"), QStringLiteral("友情提示"));
    close();
}
