#pragma once
#include "core/forms/TfrmBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The server connection settings (section Servercfg of SysSet.ini): a server on the local
// network, one found through the address-lookup account, or a hosted server chosen by UKEY.
// It only writes the file; the program uses the settings from its next start.
class TfrmNetConfig : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmNetConfig(QWidget *parent = nullptr);

    static constexpr int ShortHeight = 285;
    static constexpr int TallHeight = 446;

    QRadioButton *rbLocal = nullptr;
    QRadioButton *rbInternet = nullptr;
    QRadioButton *rbHosted = nullptr;
    QWidget *pnlLocal = nullptr;
    QWidget *pnlInternet = nullptr;
    QWidget *pnlHosted = nullptr;
    QLineEdit *edtServerIP = nullptr;
    QLineEdit *edtWanUser = nullptr;
    QLineEdit *edtWanPsw = nullptr;
    QLineEdit *edtUKEY = nullptr;
    QLineEdit *edtBackupKey = nullptr;   // the hosted backup service's key, stored sealed
    QGroupBox *grpMore = nullptr;
    QLineEdit *edtPort = nullptr;
    QLineEdit *edtLoginName = nullptr;
    QLineEdit *edtPassword = nullptr;
    // How the connection is protected (every mode): the CA file has the server's certificate
    // checked; the opt-out reaches a server without TLS, after a warning.
    QLineEdit *edtCaFile = nullptr;
    QPushButton *btnCaFile = nullptr;
    QCheckBox *chkNoTls = nullptr;
    QPushButton *btnMore = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormShow();
    void btnMoreClick();
    // False when a check failed or the file could not be written (the dialog stays open).
    bool btnSaveClick();

private:
    void showMode(int mode);
    void noTlsClicked(bool checked);
    int checkedMode() const;
};

// Shows the dialog modally (the data module and the account-set chooser after a failed
// connection, the menu item "服务器连接设置").
void ShowNetConfig();
