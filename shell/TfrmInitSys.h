#pragma once
#include "core/forms/TfrmBase.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;

// Data clearing: empties the chosen tables of the account set, after the operator's password.
class TfrmInitSys : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmInitSys(QWidget *parent = nullptr);

    // The row of a table in the list, -1 when absent.
    int rowOf(const QString &table) const;
    void setTicked(int row, bool on);
    QString status(int row) const;

    QTreeWidget *lstView = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void btnYesClick();
};
