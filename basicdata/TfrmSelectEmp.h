#pragma once
#include "basicdata/TfrmSelectBase.h"

class QComboBox;
class QLabel;

// The employee picker "员工选择": an employee in service, returned by NAME.
class TfrmSelectEmp : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectEmp(QWidget *parent = nullptr);

    // The confirmed employee's EmpName (bills store the name); empty after cancelling.
    QString GetEmpCode() const { return FstrEmpCode.trimmed(); }

    db::DataSet &ado_ds;
    QTreeWidget *tvClass = nullptr;
    QLabel *lbField = nullptr;
    QComboBox *cbbField = nullptr;
    QLineEdit *edtCustom = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnAddUnit = nullptr;
    QPushButton *btnClose = nullptr;

    // "查询(&F)" and Enter in the keyword box.
    void btnFindClick();

protected:
    void Confirmed() override;
    void Cancelled() override;
    bool FormKeyPress(QKeyEvent *event) override;

public:
    void done(int r) override;

private:
    QString FstrEmpCode;
};
