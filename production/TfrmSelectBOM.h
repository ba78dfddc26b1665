#pragma once
#include "basicdata/TfrmSelectBase.h"

// "选择BOM配料单": the bills of materials with the lines of the current one below; an
// assembly bill takes the chosen one's product and lines.
class TfrmSelectBOM : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectBOM(QWidget *parent = nullptr);
    ~TfrmSelectBOM() override;

    bool FIsSelect = false;
    db::DataSet &dsQryGrid;            // the list; on a choice its current row is the BOM
    db::DataSet dsQryGridDetail;       // the current BOM's lines (columns by their captions)
    DBGridEh *DBGrid = nullptr;
    DBGridEh *DBGridDetail = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    QLineEdit *edtKey = nullptr;

    // The lines statement of a BOM, captions as the aliases; :sCode is the BOM's code.
    static QString linesSelect();
    static std::vector<DBGridColumn> lineColumns();

    void refreshLines();

protected:
    void Confirmed() override;
    void LoadFirstList() override;
    void LayoutRestored() override;

public:
    void done(int r) override;

private:
    int m_listener = 0;
};
