#pragma once
#include "core/forms/TfrmBase.h"

class DBGridEh;
class QLabel;
class QPushButton;

// "打印条码标签": goods collected with the goods picker, a count of labels each, printed
// through the label template. The list lives while the dialog is open.
class TfrmPrintBarCode : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPrintBarCode(QWidget *parent = nullptr);
    ~TfrmPrintBarCode() override;

    void BitBtn3Click();    // add goods
    void BitBtn4Click();    // clear
    void BitBtn1Click();    // print

    QLabel *Label1 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    DBGridEh *DBGridEh1 = nullptr;

protected:
    void done(int r) override;

private:
    void closeTables();
};
