#pragma once
#include "basicdata/ExcelImport.h"
#include "core/forms/TfrmBase.h"
#include "platform/db/DataSet.h"

#include <QComboBox>
#include <memory>
#include <vector>

class DBGridEh;
class QGroupBox;
class QPushButton;
namespace workbook {
class Reader;
}

// A combo whose values are only picked: keys are discarded, and its list is filled as it
// drops down.
class TPickCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void dropDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The Excel import dialogs of goods, partners and employees: open a workbook, pick a sheet,
// map its columns to the record's fields, choose the category and fixed values, import.
// Each member is a description (ExcelImport.h); this base does the rest.
class TfrmExcelImport : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmExcelImport(const ImportMember &member, QWidget *parent = nullptr);
    ~TfrmExcelImport() override;

    const ImportMember &member() const { return m_member; }
    // The combo of a field, by its objectName.
    TPickCombo *combo(const QString &name) const;

    QString strExcel;
    TPickCombo *cbbSheet = nullptr;
    DBGridEh *DBGrid = nullptr;
    QPushButton *btnExcel = nullptr, *btnMoudle = nullptr, *btnYes = nullptr, *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;
    QGroupBox *gbFields = nullptr;
    db::DataSet ADOQuery1;   // the sheet shown in the grid

    void btnExcelClick();
    void btnMoudleClick();
    void btnYesClick();
    void btnHelpClick();
    void cbbSheetChange();

    // How the template is opened; tests replace it. Default: the desktop's handler.
    static void setOpenFileHook(std::function<void(const QString &path)> hook);

    // Rows of the sheet sampled when the grid's columns are fitted.
    static constexpr int FitSampleRows = 200;
    // The most rows the preview (and so the import) takes of a sheet this wide.
    static int previewLimit(int columns);

private:
    void loadSheet();
    void fillColumns(TPickCombo *box);
    void fillCategories(TPickCombo *box);

    const ImportMember &m_member;
    std::vector<TPickCombo *> m_combos;   // by field
    std::unique_ptr<workbook::Reader> m_reader;
    QStringList m_header;
};

class TfrmExcelToSp : public TfrmExcelImport {
    Q_OBJECT
public:
    explicit TfrmExcelToSp(QWidget *parent = nullptr) : TfrmExcelImport(goodsImport(), parent) {}
};

class TfrmExcelToCustom : public TfrmExcelImport {
    Q_OBJECT
public:
    explicit TfrmExcelToCustom(QWidget *parent = nullptr) : TfrmExcelImport(partnerImport(), parent) {}
};

class TfrmExceltoEmp : public TfrmExcelImport {
    Q_OBJECT
public:
    explicit TfrmExceltoEmp(QWidget *parent = nullptr) : TfrmExcelImport(employeeImport(), parent) {}
};
