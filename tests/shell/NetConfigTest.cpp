/*
 * Drives the server settings dialog TfrmNetConfig through its own widgets, then reads SysSet.ini
 * back to see what a save left there. A test normally writes the file first, because the dialog
 * fills its fields from it while being constructed; it then clicks, and compares the recorded
 * message boxes, the dialog's result and the stored keys. The recorder behind dialogs lasts for
 * the whole test, so it is cleared before a step whose messages are to be compared exactly.
 */
#include "core/data/ServerConnection.h"
#include "core/system/Crypto.h"
#include "core/system/IniFile.h"
#include "shell/TfrmNetConfig.h"
#include "tests/common/Fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class NetConfig : public AppDirTest {
protected:
    // Builds a new IniFile for each call, so values read before a save cannot slip into a check
    // made after it.
    IniFile settings() const { return IniFile(path(QStringLiteral("SysSet.ini"))); }
    QStringList serverKeys() const { return settings().keys(QStringLiteral("Servercfg")); }
    QString server(const char *key) const
    {
        return settings().readString(QStringLiteral("Servercfg"), QString::fromLatin1(key));
    }
};

// sizeHint() is the width a caption needs in the current font. geometry() is relative to the
// parent widget, so these comparisons need the three buttons to share one parent.
TEST_F(NetConfig, EachModeCaptionShowsWholeInsideTheDialog)
{
    TfrmNetConfig f;
    for (QRadioButton *rb : {f.rbLocal, f.rbInternet, f.rbHosted}) {
        EXPECT_GE(rb->width(), rb->sizeHint().width()) << rb->text().toStdString();
        EXPECT_LE(rb->geometry().right(), f.width()) << rb->text().toStdString();
    }
    EXPECT_LE(f.rbLocal->geometry().right(), f.rbInternet->x());
    EXPECT_LE(f.rbInternet->geometry().right(), f.rbHosted->x());
}

TEST_F(NetConfig, WithoutServerSectionOpensOnTheLocalNetwork)
{
    // The file exists but has no Servercfg section, so the values below are the dialog's own
    // defaults.
    writeFile("SysSet.ini", "[SysSet]\nDBType=929\n");
    TfrmNetConfig f;
    EXPECT_TRUE(f.rbLocal->isChecked());
    EXPECT_EQ(f.edtServerIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.edtPort->text(), QStringLiteral("9296"));
    EXPECT_EQ(f.edtLoginName->text(), QStringLiteral("sa"));
    EXPECT_EQ(f.edtPassword->text(), QString()) << "no built-in server password";
    // The dialog is not shown here, so isVisible() would be false for every panel; isHidden()
    // tells which ones were hidden explicitly.
    EXPECT_FALSE(f.pnlLocal->isHidden());
    EXPECT_TRUE(f.pnlInternet->isHidden());
    EXPECT_TRUE(f.pnlHosted->isHidden());
    EXPECT_EQ(f.height(), TfrmNetConfig::ShortHeight);
    QTest::mouseClick(f.btnMore, Qt::LeftButton);
    EXPECT_EQ(f.height(), TfrmNetConfig::TallHeight);
    QTest::mouseClick(f.btnMore, Qt::LeftButton);
    EXPECT_EQ(f.height(), TfrmNetConfig::ShortHeight);
    f.edtPort->clear();
    // Typed key by key because setText() would get past a filter on keys: of "12a3-" the letter
    // and the dash are dropped, which leaves "123".
    QTest::keyClicks(f.edtPort, QStringLiteral("12a3-"));
    EXPECT_EQ(f.edtPort->text(), QStringLiteral("123"));
    QTest::mouseClick(f.rbHosted, Qt::LeftButton);
    EXPECT_TRUE(f.pnlLocal->isHidden());
    EXPECT_FALSE(f.pnlHosted->isHidden());
}

// Fills every field in each mode and saves, so the key lists also prove that fields belonging to
// the other modes are not written.
TEST_F(NetConfig, EachModeWritesItsKeysAndSealedPasswords)
{
    const struct {
        int mode;
        QStringList keys;   // Servercfg afterwards, in the file's order
    } cases[] = {
        {1, {"ServerIP", "LinkFlag", "ServerPort", "LoginNetName", "PWD"}},
        {2, {"ServerIP", "LinkFlag", "WanUser", "WanPsw", "ServerPort", "LoginNetName", "PWD"}},
        {3, {"ServerIP", "LinkFlag", "UKEY", "BackupKey", "ServerPort", "LoginNetName", "PWD"}},
    };
    for (const auto &c : cases) {
        // A file that names a server already: modes 2 and 3 keep its address.
        writeFile("SysSet.ini", "[SysSet]\nDBType=929\n[Servercfg]\nServerIP=10.0.0.9\n");
        dialogs->clear();
        TfrmNetConfig f;
        QRadioButton *rb[] = {f.rbLocal, f.rbInternet, f.rbHosted};
        // Modes count from 1 and the array from 0, so mode 3 clicks rb[2], the hosted button.
        QTest::mouseClick(rb[c.mode - 1], Qt::LeftButton);
        f.edtServerIP->setText(QStringLiteral(" db.example "));
        f.edtWanUser->setText(QStringLiteral("shop1"));
        f.edtWanPsw->setText(QStringLiteral("wan-secret"));
        f.edtUKEY->setText(QStringLiteral(" KEY-1 "));
        f.edtPort->setText(QStringLiteral("5432"));
        f.edtLoginName->setText(QStringLiteral("varnel"));
        f.edtPassword->setText(QStringLiteral("db-secret"));
        f.edtBackupKey->setText(QStringLiteral("backup-secret"));
        QTest::mouseClick(f.btnSave, Qt::LeftButton);

        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("服务器配置信息保存成功，请重新启动本软件。")});
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        // ServerIP leads each list because the file already holds it; the keys that the save adds
        // come after it.
        EXPECT_EQ(serverKeys(), c.keys) << c.mode;
        EXPECT_EQ(server("LinkFlag"), QString::number(c.mode));
        EXPECT_EQ(server("ServerIP"), c.mode == 1 ? QStringLiteral("db.example") : QStringLiteral("10.0.0.9"));
        EXPECT_EQ(server("ServerPort"), QStringLiteral("5432"));
        EXPECT_TRUE(Crypto::isSealed(server("PWD")));
        // Unsealing, rather than comparing with a fixed text, keeps the test independent of what
        // the sealed form looks like.
        EXPECT_EQ(Crypto::unseal(server("PWD")), QStringLiteral("db-secret"));
        if (c.mode == 2) {
            EXPECT_TRUE(Crypto::isSealed(server("WanPsw")));
            EXPECT_EQ(Crypto::unseal(server("WanPsw")), QStringLiteral("wan-secret"));
        }
        if (c.mode == 3) {
            EXPECT_EQ(server("UKEY"), QStringLiteral("KEY-1"));
            EXPECT_TRUE(Crypto::isSealed(server("BackupKey")));
            EXPECT_EQ(Crypto::unseal(server("BackupKey")), QStringLiteral("backup-secret"));
            // A second dialog reads the saved file, which proves that the sealed key comes back as
            // plain text in the field. FormShow() is called by hand since this dialog is not
            // shown.
            TfrmNetConfig again;
            again.FormShow();
            EXPECT_EQ(again.edtBackupKey->text(), QStringLiteral("backup-secret"));
        }
        // Searching the raw bytes also finds a plain password stored under an unexpected key or
        // section.
        const QByteArray raw = readFile("SysSet.ini");
        EXPECT_FALSE(raw.contains("db-secret"));
        EXPECT_FALSE(raw.contains("wan-secret"));
        EXPECT_FALSE(raw.contains("backup-secret"));
        EXPECT_TRUE(raw.contains("DBType=929")) << "other sections stay";
    }
}

TEST_F(NetConfig, ChecksStopTheSaveAndFocusTheField)
{
    const struct {
        int mode;
        const char *emptyField;
        QString message;
    } cases[] = {
        {1, "edtServerIP", QStringLiteral("服务器名或IP地址不能为空。")},
        {1, "edtPort", QStringLiteral("请输入服务器端口号。")},
        {1, "edtLoginName", QStringLiteral("数据库用户名不能为空。默认为：sa")},
        {2, "edtWanUser", QStringLiteral("请输入Nimbrel的用户名。")},
        {2, "edtWanPsw", QStringLiteral("请输入Nimbrel的验证密码。")},
        {3, "edtUKEY", QStringLiteral("请输入UKEY。")},
    };
    // The exact bytes are kept, so that even a rewrite with equal values but another layout would
    // be noticed.
    const QByteArray before = "[Servercfg]\nLinkFlag=1\nServerIP=1.2.3.4\n";
    for (const auto &c : cases) {
        writeFile("SysSet.ini", before);
        dialogs->clear();
        TfrmNetConfig f;
        f.show();
        f.activateWindow();
        // focusWidget() is null while no window of the application is active, so the focus check
        // below needs an active dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QRadioButton *rb[] = {f.rbLocal, f.rbInternet, f.rbHosted};
        QTest::mouseClick(rb[c.mode - 1], Qt::LeftButton);
        // Filling every field first leaves the chosen one as the only blank one, so the message
        // can be tied to it.
        for (QLineEdit *e : f.findChildren<QLineEdit *>())
            e->setText(QStringLiteral("x"));
        // Found by object name, so emptyField has to match the name set on the widget.
        auto *empty = f.findChild<QLineEdit *>(QString::fromLatin1(c.emptyField));
        // Two spaces instead of nothing: a field holding only blanks has to count as empty.
        empty->setText(QStringLiteral("  "));
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), QStringList{c.message});
        EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("系统警告"));
        EXPECT_EQ(QApplication::focusWidget(), empty) << c.emptyField;
        // 0 is the result a dialog starts with and also QDialog::Rejected, so it shows that
        // nothing was accepted.
        EXPECT_EQ(f.result(), 0);
        EXPECT_EQ(readFile("SysSet.ini"), before);
    }
}

// The connection's protection: encrypted by default; a CA file that exists has the server's
// certificate checked; a server without TLS only after the warning is answered yes. The
// settings give the connection what was chosen.
TEST_F(NetConfig, TheConnectionsProtectionIsChosenWarnedAndStored)
{
    writeFile("SysSet.ini", "[Servercfg]\nLinkFlag=1\nServerIP=db.example\n");
    writeFile("ca.crt", "a CA certificate");
    // Reads the settings again at each call, because every dialog below changes them.
    auto params = [this] {
        return ServerConnection::params(ServerConnection::read(settings()), QStringLiteral("db.example"), QStringLiteral("a"));
    };
    {
        TfrmNetConfig f;
        EXPECT_FALSE(f.chkNoTls->isChecked());
        // The answer is queued before the click, since the click itself brings up the warning. A
        // no has to put the tick back.
        dialogs->answers = {false};
        QTest::mouseClick(f.chkNoTls, Qt::LeftButton);
        EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("不加密时，账套数据以明文在网络上传送")));
        EXPECT_FALSE(f.chkNoTls->isChecked()) << "answered no";
        // The path names no file, so the save stops. The same dialog is then corrected and saved,
        // which shows that it stayed usable.
        f.edtCaFile->setText(path(QStringLiteral("missing.crt")));
        dialogs->clear();
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("找不到服务器的CA证书文件：") + path(QStringLiteral("missing.crt"))});
        EXPECT_EQ(f.result(), 0);
        f.edtCaFile->setText(path(QStringLiteral("ca.crt")));
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(params().caFile, path(QStringLiteral("ca.crt")));
    EXPECT_EQ(db::wireOf(params()), db::Wire::VerifiedTls);
    {
        TfrmNetConfig f;
        EXPECT_EQ(f.edtCaFile->text(), path(QStringLiteral("ca.crt")));
        // Answering yes keeps the tick and disables the CA file field, as there is no certificate
        // to check without TLS.
        dialogs->answers = {true};
        QTest::mouseClick(f.chkNoTls, Qt::LeftButton);
        EXPECT_TRUE(f.chkNoTls->isChecked());
        EXPECT_FALSE(f.edtCaFile->isEnabled());
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(server("NoTls"), QStringLiteral("1"));
    // The key has to be gone, not just ignored: a path left behind would return once encryption is
    // switched on again.
    EXPECT_FALSE(serverKeys().contains(QStringLiteral("TlsCaFile")));
    EXPECT_EQ(db::wireOf(params()), db::Wire::Guarded);
    {
        TfrmNetConfig f;
        EXPECT_TRUE(f.chkNoTls->isChecked());
        QTest::mouseClick(f.chkNoTls, Qt::LeftButton);
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
    }
    EXPECT_FALSE(serverKeys().contains(QStringLiteral("NoTls")));
    // With neither NoTls nor TlsCaFile stored, the connection is encrypted but not verified: Tls,
    // not VerifiedTls.
    EXPECT_EQ(db::wireOf(params()), db::Wire::Tls);
}

TEST_F(NetConfig, OldEncodedPasswordsAreShownAndSealedOnSave)
{
    // Earlier versions stored Base64 of the password's bytes.
    writeFile("SysSet.ini", "[Servercfg]\nLinkFlag=2\nWanUser=shop\nWanPsw=" + QByteArray("wan1").toBase64()
                                + "\nPWD=" + QByteArray("abc").toBase64() + "\n");
    // The fields show the decoded text. The stored form of "wan1" is "d2FuMQ==", so the file's
    // reader must split a line at its first equals sign.
    TfrmNetConfig f;
    EXPECT_TRUE(f.rbInternet->isChecked());
    EXPECT_EQ(f.edtWanUser->text(), QStringLiteral("shop"));
    EXPECT_EQ(f.edtWanPsw->text(), QStringLiteral("wan1"));
    EXPECT_EQ(f.edtPassword->text(), QStringLiteral("abc"));
    // Nothing was edited: a plain save is enough to turn both old values into sealed ones.
    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    EXPECT_TRUE(Crypto::isSealed(server("PWD")));
    EXPECT_TRUE(Crypto::isSealed(server("WanPsw")));
    EXPECT_EQ(Crypto::unseal(server("WanPsw")), QStringLiteral("wan1"));
}

TEST_F(NetConfig, CancelWritesNothingAndAnUnreadableFileIsNotReplaced)
{
    writeFile("SysSet.ini", "[Servercfg]\nLinkFlag=3\nUKEY=K\n");
    {
        TfrmNetConfig f;
        EXPECT_EQ(f.edtUKEY->text(), QStringLiteral("K"));
        f.edtUKEY->setText(QStringLiteral("other"));
        QTest::mouseClick(f.btnCancel, Qt::LeftButton);
        EXPECT_EQ(readFile("SysSet.ini"), QByteArray("[Servercfg]\nLinkFlag=3\nUKEY=K\n"));
    }
    // A settings file that cannot be read is never overwritten with the server keys alone.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("SysSet.ini"))));
    // A directory with the file's name cannot be opened as a file, whatever rights the user has.
    // The real file has to be removed first, or mkpath() would fail.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("SysSet.ini"))));
    TfrmNetConfig f;
    dialogs->clear();
    f.edtUKEY->setText(QStringLiteral("other"));
    QTest::mouseClick(f.btnSave, Qt::LeftButton);
    // Exactly one message, the error: a success message after it would mean that the failed write
    // went unnoticed.
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(f.result(), 0);
}

} // namespace
