#pragma once
#include "core/forms/TfrmBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The settings dialog: company information (ZlCompany), decimal places and the system
// settings of SysSet.ini. Only the tab shown is saved; switching tabs reloads the new one.
class TfrmSysSet : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSysSet(QWidget *parent = nullptr);

    QTabWidget *MainPage = nullptr;
    QWidget *tbCompany = nullptr, *tbFloat = nullptr, *tbSysSet = nullptr;
    QLineEdit *edtName = nullptr, *edtAddr = nullptr, *edtMan = nullptr, *edtPhone = nullptr, *edtFax = nullptr,
              *edtEmail = nullptr, *edtYB = nullptr, *edtURL = nullptr, *edtNote = nullptr;
    QComboBox *cbbPrice = nullptr, *cbbCnt = nullptr, *cbbMoney = nullptr;
    QCheckBox *btnOutTip = nullptr, *btnZero = nullptr, *btnIfOut = nullptr, *btnWarning = nullptr,
              *btnUpUser = nullptr, *btnAutoBackup = nullptr, *btnShowZero = nullptr, *btnHiColor = nullptr,
              *btnLowColor = nullptr, *btnSpAutoCode = nullptr, *btnEmpAutoCode = nullptr, *btnCusAutoCode = nullptr,
              *btnSavedPopPrint = nullptr, *btnSaveAndSh = nullptr, *btnSame = nullptr, *btnTip = nullptr;
    QLineEdit *edtAutoDir = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QComboBox *cbbFontSize = nullptr, *cbbIME = nullptr;
    QButtonGroup *GroupBox1 = nullptr, *GroupBox2 = nullptr;   // SXPrice, JHPrice
    QPushButton *btnSave = nullptr, *btnClose = nullptr;

private:
    QWidget *buildCompany();
    QWidget *buildFloat();
    QWidget *buildSysSet();
    void MainPageChange(int index);
    void loadCompany();
    void loadFloat();
    void loadSysSet();
    void btnSaveClick();
    bool saveCompany();
    bool saveFloat();
    bool saveSysSet();
    void btnAutoBackupClick();
    void SpeedButton1Click();

    // Every check box with its key; SysTip is stored inverted.
    struct Check {
        QCheckBox *box;
        const char *key;
        int def;
    };
    QList<Check> m_checks;
    // The company row as the page read it (one text per column), which a save compares with:
    // only the boxes changed since are written.
    QStringList m_company;
    bool m_companyRow = false;
};
