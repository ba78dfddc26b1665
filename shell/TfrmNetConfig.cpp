/*
 * Edits the server connection settings kept in the Servercfg section of the settings file. The
 * constructor builds the widgets, then calls FormShow to fill them from the file; the radio
 * buttons choose one of three modes, and showMode shows the panel that belongs to it. Saving goes
 * through btnSaveClick, which validates the fields of the checked mode, writes the section and
 * reports by its bool result whether the dialog may close. Passwords and the backup key pass
 * through Crypto::seal on the way out and Crypto::unseal on the way in.
 */
#include "shell/TfrmNetConfig.h"
#include "core/system/Crypto.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "shell/AccountSets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

const QString Servercfg = QStringLiteral("Servercfg");

QLineEdit *edit(QWidget *parent, const char *name, int x, int y, int w, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, 22);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QLabel *label(QWidget *parent, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->move(x, y);
    // No layout manages these labels, so each must be sized to its text by hand.
    l->adjustSize();
    return l;
}

// The box comes first and the focus afterwards, so the cursor is waiting in the field concerned
// once the message is closed.
void warn(const QString &text, QLineEdit *focus)
{
    Dialogs::box(Dialogs::Kind::Warning, QStringLiteral("系统警告"), text);
    focus->setFocus();
}

} // namespace

TfrmNetConfig::TfrmNetConfig(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmNetConfig"));
    setWindowTitle(QStringLiteral("服务器配置程序"));
    setFixedSize(470, ShortHeight);

    rbLocal = new QRadioButton(QStringLiteral("局域网服务器"), this);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbLocal->setGeometry(16, 16, 110, 22);
    rbInternet = new QRadioButton(QStringLiteral("互联网(Tolvane动态IP账号)"), this);
    rbInternet->setObjectName(QStringLiteral("rbInternet"));
    rbInternet->setGeometry(130, 16, 180, 22);
    rbHosted = new QRadioButton(QStringLiteral("Tolvane云端服务器(互联网)"), this);
    rbHosted->setObjectName(QStringLiteral("rbHosted"));
    // Each caption whole, side by side; the dialog widens when the font needs it.
    int x = 16;
    // x runs from left to right, each button adding its own width and a gap of 8. With widths 110,
    // 180 and 190 it goes 16, 134, 322, 520; the test below then sees 528, more than 470, and
    // widens the dialog to 528. The last gap plus the extra 8 leaves a right margin of 16, equal
    // to the left one.
    for (QRadioButton *rb : {rbLocal, rbInternet, rbHosted}) {
        const int w = rb->sizeHint().width();
        rb->setGeometry(x, 16, w, 22);
        x += w + 8;
    }
    if (x + 8 > width())
        setFixedWidth(x + 8);
    rbLocal->setChecked(true);

    // The three mode panels share this one rectangle, so only one may be visible at a time;
    // showMode keeps that rule.
    auto panel = [this](const char *name) {
        auto *p = new QWidget(this);
        p->setObjectName(QString::fromLatin1(name));
        p->setGeometry(16, 52, 440, 150);
        return p;
    };
    pnlLocal = panel("pnlLocal");
    label(pnlLocal, QStringLiteral("请输入服务器端电脑的IP地址"), 0, 10);
    edtServerIP = edit(pnlLocal, "edtServerIP", 0, 34, 300);

    pnlInternet = panel("pnlInternet");
    label(pnlInternet, QStringLiteral("用户名"), 0, 14);
    edtWanUser = edit(pnlInternet, "edtWanUser", 70, 10, 230);
    label(pnlInternet, QStringLiteral("验证密码"), 0, 50);
    edtWanPsw = edit(pnlInternet, "edtWanPsw", 70, 46, 230, true);

    pnlHosted = panel("pnlHosted");
    label(pnlHosted, QStringLiteral("请输入云端UKEY"), 0, 10);
    edtUKEY = edit(pnlHosted, "edtUKEY", 0, 34, 300);
    label(pnlHosted, QStringLiteral("备份服务密钥（由服务器管理员提供）"), 0, 70);
    edtBackupKey = edit(pnlHosted, "edtBackupKey", 0, 94, 300, true);

    btnMore = new QPushButton(QStringLiteral("更多(&M)..."), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setGeometry(16, 222, 90, 28);
    btnSave = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(270, 222, 90, 28);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(366, 222, 90, 28);

    // Below the short height: visible only when the window is tall.
    grpMore = new QGroupBox(this);
    grpMore->setObjectName(QStringLiteral("grpMore"));
    grpMore->setGeometry(16, 290, 440, 150);
    label(grpMore, QStringLiteral("服务器端口号："), 16, 18);
    edtPort = edit(grpMore, "edtPort", 130, 14, 120);
    // Lets digits through and also an empty text; btnSaveClick tests for a missing port in mode 1.
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPort));
    label(grpMore, QStringLiteral("数据库用户名："), 16, 46);
    edtLoginName = edit(grpMore, "edtLoginName", 130, 42, 200);
    label(grpMore, QStringLiteral("SA用户密码："), 16, 74);
    edtPassword = edit(grpMore, "edtPassword", 130, 70, 200, true);
    label(grpMore, QStringLiteral("服务器CA证书："), 16, 102);
    edtCaFile = edit(grpMore, "edtCaFile", 130, 98, 250);
    edtCaFile->setPlaceholderText(QStringLiteral("不填：加密连接，但不检查服务器证书"));
    btnCaFile = new QPushButton(QStringLiteral("..."), grpMore);
    btnCaFile->setObjectName(QStringLiteral("btnCaFile"));
    btnCaFile->setGeometry(386, 97, 36, 24);
    btnCaFile->setAccessibleName(QStringLiteral("选择服务器CA证书文件"));
    chkNoTls = new QCheckBox(QStringLiteral("服务器不支持加密连接（不安全，只用于可信的网络）"), grpMore);
    chkNoTls->setObjectName(QStringLiteral("chkNoTls"));
    chkNoTls->setGeometry(16, 124, 410, 22);

    // clicked fires for the user's clicks but not for setChecked, so code that checks a radio
    // button itself must also call showMode, as FormShow does.
    connect(rbLocal, &QRadioButton::clicked, this, [this] { showMode(1); });
    connect(rbInternet, &QRadioButton::clicked, this, [this] { showMode(2); });
    connect(rbHosted, &QRadioButton::clicked, this, [this] { showMode(3); });
    connect(btnMore, &QPushButton::clicked, this, &TfrmNetConfig::btnMoreClick);
    // For the same reason, loading a stored NoTls in FormShow does not bring up the question, and
    // unticking the box inside noTlsClicked does not call it again.
    connect(chkNoTls, &QCheckBox::clicked, this, &TfrmNetConfig::noTlsClicked);
    connect(btnCaFile, &QPushButton::clicked, this, [this] {
        const QString file = Dialogs::openFileName(QStringLiteral("选择服务器的CA证书"), edtCaFile->text().trimmed(),
                                                   QStringLiteral("证书文件 (*.crt *.pem *.cer);;所有文件 (*)"));
        // An empty result leaves the path already in the field as it was.
        if (!file.isEmpty())
            edtCaFile->setText(QDir::toNativeSeparators(file));
    });
    // The dialog closes only after a successful save; after a warning or an error it stays open
    // with the entries intact.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (btnSaveClick())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Local mode is the starting point, and it remains in place when FormShow finds a LinkFlag
    // outside 1 to 3.
    showMode(1);
    FormShow();
}

void TfrmNetConfig::showMode(int mode)
{
    pnlLocal->setVisible(mode == 1);
    pnlInternet->setVisible(mode == 2);
    pnlHosted->setVisible(mode == 3);
}

void TfrmNetConfig::noTlsClicked(bool checked)
{
    // Only ticking the box asks for confirmation; unticking it goes straight on to the two lines
    // that update the certificate fields.
    if (checked
        && !Dialogs::box(Dialogs::Kind::Question, QStringLiteral("系统询问"),
                         QStringLiteral("不加密时，账套数据以明文在网络上传送，网络上的其他人可以看到，甚至篡改。"
                                        "数据库密码不会以明文发送：服务器必须使用 scram-sha-256 密码验证。\r\n"
                                        "只在服务器确实不支持加密、而且网络可信时才这样设置。确定不加密连接服务器吗？")))
        chkNoTls->setChecked(false);
    // Reads the box again instead of using the argument, because a refused question has just
    // unticked it. The certificate fields are usable only while encryption is on.
    edtCaFile->setEnabled(!chkNoTls->isChecked());
    btnCaFile->setEnabled(!chkNoTls->isChecked());
}

int TfrmNetConfig::checkedMode() const
{
    // The numbers are those of showMode and of LinkFlag in the file, so the three must change
    // together. Local is the fallback when neither of the other two buttons is checked.
    return rbInternet->isChecked() ? 2 : rbHosted->isChecked() ? 3 : 1;
}

void TfrmNetConfig::FormShow()
{
    // Returns the window to its short form, which btnMoreClick needs as one of its two known
    // heights.
    setFixedHeight(ShortHeight);
    const IniFile ini(G.settingsPath());
    const int linkFlag = ini.readInteger(Servercfg, QStringLiteral("LinkFlag"), 1);
    edtPort->setText(ini.readString(Servercfg, QStringLiteral("ServerPort"), QStringLiteral("9296")));
    edtLoginName->setText(ini.readString(Servercfg, QStringLiteral("LoginNetName"), QStringLiteral("sa")));
    edtCaFile->setText(ini.readString(Servercfg, QStringLiteral("TlsCaFile")));
    chkNoTls->setChecked(ini.readInteger(Servercfg, QStringLiteral("NoTls"), 0) == 1);
    edtCaFile->setEnabled(!chkNoTls->isChecked());
    btnCaFile->setEnabled(!chkNoTls->isChecked());
    try {
        // A stored PWD key takes precedence; the default server password is asked for only when
        // the key is absent.
        edtPassword->setText(ini.valueExists(Servercfg, QStringLiteral("PWD"))
                                 ? Crypto::unseal(ini.readString(Servercfg, QStringLiteral("PWD")))
                                 : AccountSetInstall::defaultServerPassword(G.settingsPath()));
        // The secrets of modes 2 and 3 are unsealed only when that mode is the stored one. An
        // exception in this block is shown in a box, and the mode switch below still runs.
        if (linkFlag == 2)
            edtWanPsw->setText(Crypto::unseal(ini.readString(Servercfg, QStringLiteral("WanPsw"))));
        if (linkFlag == 3)
            edtBackupKey->setText(Crypto::unseal(ini.readString(Servercfg, QStringLiteral("BackupKey"))));
    } catch (const std::exception &e) {
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), QString::fromStdString(e.what()));
    }
    // Each case checks the button, fills that mode's plain field and shows its panel; fields
    // belonging to the other modes are not loaded.
    switch (linkFlag) {
    case 1:
        rbLocal->setChecked(true);
        edtServerIP->setText(ini.readString(Servercfg, QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1")));
        showMode(1);
        break;
    case 2:
        rbInternet->setChecked(true);
        edtWanUser->setText(ini.readString(Servercfg, QStringLiteral("WanUser")));
        showMode(2);
        break;
    case 3:
        rbHosted->setChecked(true);
        edtUKEY->setText(ini.readString(Servercfg, QStringLiteral("UKEY")));
        showMode(3);
        break;
    default:
        break;
    }
}

void TfrmNetConfig::btnMoreClick()
{
    // Toggles between exactly two heights, revealing or hiding grpMore; at any other height the
    // button does nothing.
    if (height() == TallHeight)
        setFixedHeight(ShortHeight);
    else if (height() == ShortHeight)
        setFixedHeight(TallHeight);
}

// Returns true only when the file has been saved. All field checks come before the settings file
// is opened, so a rejected entry changes nothing.
bool TfrmNetConfig::btnSaveClick()
{
    const int mode = checkedMode();
    const QString address = edtServerIP->text().trimmed();
    const QString port = edtPort->text().trimmed();
    const QString login = edtLoginName->text().trimmed();
    const QString wanUser = edtWanUser->text().trimmed();
    const QString wanPsw = edtWanPsw->text().trimmed();
    const QString ukey = edtUKEY->text().trimmed();
    if (mode == 1) {
        // The comma operator runs warn, which returns nothing, and then yields false as the result
        // of the method.
        if (address.isEmpty())
            return warn(QStringLiteral("服务器名或IP地址不能为空。"), edtServerIP), false;
        if (port.isEmpty())
            return warn(QStringLiteral("请输入服务器端口号。"), edtPort), false;
        if (login.isEmpty())
            return warn(QStringLiteral("数据库用户名不能为空。默认为：sa"), edtLoginName), false;
    } else if (mode == 2) {
        if (wanUser.isEmpty())
            return warn(QStringLiteral("请输入Nimbrel的用户名。"), edtWanUser), false;
        if (wanPsw.isEmpty())
            return warn(QStringLiteral("请输入Nimbrel的验证密码。"), edtWanPsw), false;
    } else if (ukey.isEmpty()) {
        // In mode 3 only the UKEY is required; the backup key may stay empty.
        return warn(QStringLiteral("请输入UKEY。"), edtUKEY), false;
    }
    const bool noTls = chkNoTls->isChecked();
    // Without encryption the path counts as empty: it is neither checked for existence nor kept,
    // and its key is deleted further down.
    const QString caFile = noTls ? QString() : edtCaFile->text().trimmed();
    if (!caFile.isEmpty() && !QFileInfo(QDir::fromNativeSeparators(caFile)).isFile()) {
        // The certificate field lies in the lower group, so the window must grow before the field
        // can be seen and take the focus.
        setFixedHeight(TallHeight);
        return warn(QStringLiteral("找不到服务器的CA证书文件：") + caFile, edtCaFile), false;
    }

    auto fail = [](const QString &why) {
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), why);
        return false;
    };
    const QString path = G.settingsPath();
    IniFile ini(path);
    // Writing back a file we could not read would lose every other setting in it.
    if (ini.status() == IniFile::Status::Unreadable)
        return fail(ini.errorString());
    try {
        ini.writeInteger(Servercfg, QStringLiteral("LinkFlag"), mode);
        // Only the chosen mode's own keys are written. After a switch from mode 2 to mode 1, for
        // instance, WanUser and WanPsw are not touched here.
        if (mode == 1) {
            ini.writeString(Servercfg, QStringLiteral("ServerIP"), address);
        } else if (mode == 2) {
            ini.writeString(Servercfg, QStringLiteral("WanUser"), wanUser);
            ini.writeString(Servercfg, QStringLiteral("WanPsw"), Crypto::seal(wanPsw));
        } else {
            ini.writeString(Servercfg, QStringLiteral("UKEY"), ukey);
            ini.writeString(Servercfg, QStringLiteral("BackupKey"), Crypto::seal(edtBackupKey->text().trimmed()));
        }
        // From here on the settings are common to all modes and are written whichever one is
        // checked.
        ini.writeString(Servercfg, QStringLiteral("ServerPort"), port);
        ini.writeString(Servercfg, QStringLiteral("LoginNetName"), login);
        ini.writeString(Servercfg, QStringLiteral("PWD"), Crypto::seal(edtPassword->text().trimmed()));
        // An absent key reads back as an empty path in FormShow. A path is stored with forward
        // slashes, so on Windows C:\certs\ca.crt becomes C:/certs/ca.crt.
        if (caFile.isEmpty())
            ini.deleteKey(Servercfg, QStringLiteral("TlsCaFile"));
        else
            ini.writeString(Servercfg, QStringLiteral("TlsCaFile"), QDir::fromNativeSeparators(caFile));
        // FormShow reads a missing NoTls as 0, so deleting the key is how encryption is turned
        // back on.
        if (noTls)
            ini.writeInteger(Servercfg, QStringLiteral("NoTls"), 1);
        else
            ini.deleteKey(Servercfg, QStringLiteral("NoTls"));
    } catch (const std::exception &e) {
        return fail(QString::fromStdString(e.what()));
    }
    // Reached only when no seal or write above has thrown; a failed save is reported and keeps the
    // dialog open.
    if (!ini.save(path))
        return fail(ini.errorString());
    Dialogs::box(Dialogs::Kind::Information, QStringLiteral("友情提示"),
                 QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    return true;
}

// Runs the dialog modally and drops its result, so a caller cannot tell saving from cancelling.
void ShowNetConfig()
{
    TfrmNetConfig f;
    f.exec();
}
