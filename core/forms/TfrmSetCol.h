#pragma once
#include "core/forms/TfrmBase.h"

class DBGridEh;
class QPushButton;
class QTreeWidget;

// The column dialog "表格列设置": which columns of a grid are shown.
class TfrmSetCol : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSetCol(QWidget *parent = nullptr);

    // Fills the list from the grid and shows the dialog modally; nothing for no grid.
    static void ShowMe(DBGridEh *grid, QWidget *parent = nullptr);
    void Fill(DBGridEh *grid);
    void btnSaveClick();

    QTreeWidget *lView = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;
    DBGridEh *gGrid = nullptr;
};
