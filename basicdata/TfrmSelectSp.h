#pragma once
#include "basicdata/TfrmSelectBase.h"

class QLabel;
class QFrame;

// The goods picker "商品选择" over dm->dsQrySelectSp. The caller closes that dataset when done.
class TfrmSelectSp : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectSp(QWidget *parent = nullptr);
    ~TfrmSelectSp() override;

    QString BillType;       // "SX"/"CK": sale price; "JH"/"RK": purchase price; else neither
    int FCKID = -100;       // warehouse whose stock follows the current row; -100: none
    bool bIsSnScan = false; // the caller opened dsQrySelectSp itself: keep its list on opening

    QString GetSpCode() const { return FstrSpCode.trimmed(); }

    QLineEdit *edtSpKey = nullptr;
    QTreeWidget *trvClass = nullptr;
    QPushButton *btnOut = nullptr;
    QPushButton *btnAddSp = nullptr;
    QFrame *Panel5 = nullptr;
    QLabel *lbCKID = nullptr;
    QLabel *lbckqty = nullptr;

    // The stock label for the current row (after every move of dsQrySelectSp).
    void ShowStock();

protected:
    void Confirmed() override;
    void Cancelled() override;
    void LoadFirstList() override;
    void LayoutRestored() override;
    void showEvent(QShowEvent *event) override;

private:
    QString FstrSpCode;
    int m_listener = 0;
};
