#pragma once
#include "core/forms/TfrmBase.h"

class QPushButton;
class QTreeWidget;

// The category picker "类别选择": choose a category of one table, or add and rename some.
class TfrmClassSelect : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmClassSelect(QWidget *parent = nullptr);

    // Loads the table's tree and shows the dialog modally.
    void ShowMe(const QString &tableName);
    // Loads the tree without showing (ShowMe does this first).
    void LoadTree(const QString &tableName);
    // "MainID)ClassName" of the chosen category, or the empty text.
    QString GetClass() const { return FClass; }

    // "选入分类", a double-click or Enter in the tree.
    void btnYesClick();

    QString FTableName;
    QString FClass;

    QTreeWidget *TreeView1 = nullptr;
    QPushButton *btnYes = nullptr, *btnNo = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;

protected:
    bool FormKeyPress(QKeyEvent *event) override;
};
