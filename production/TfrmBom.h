#pragma once
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"

class QLineEdit;
class QPushButton;

// "产品BOM配料管理": the bills of materials with the lines of the current one, kept through
// the BOM editor.
class TfrmBom : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmBom(QWidget *parent = nullptr);

    QLineEdit *edtKey = nullptr;
    QPushButton *btnSearch = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override {}
    void PrintRecord() override;
    void btnSearchClick();

private:
    QStringList m_kept;   // BOMs saved here since the last search, listed whether it finds them or not
};
