// The input method of the settings, through a framework on D-Bus: a fake fcitx5 on a bus of
// the test's own lists two methods and records the one it is switched to.
#include "basicdata/TfrmEditFeeClass.h"
#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "platform/ui/InputMethods.h"
#include "shell/TfrmSysSet.h"
#include "tests/common/Fixtures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

struct FakeMethod {
    QString unique, name, nativeName, icon, label, language;
    bool configurable = false;
};

} // namespace

Q_DECLARE_METATYPE(FakeMethod)

QDBusArgument &operator<<(QDBusArgument &a, const FakeMethod &m)
{
    a.beginStructure();
    a << m.unique << m.name << m.nativeName << m.icon << m.label << m.language << m.configurable;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, FakeMethod &m)
{
    a.beginStructure();
    a >> m.unique >> m.name >> m.nativeName >> m.icon >> m.label >> m.language >> m.configurable;
    a.endStructure();
    return a;
}

namespace {

// fcitx5's controller as far as the program asks it.
class FakeFcitx : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &c) override
    {
        if (m.member() == QLatin1String("AvailableInputMethods")) {
            const QList<FakeMethod> methods{{QStringLiteral("pinyin"), QStringLiteral("拼音")},
                                            {QStringLiteral("keyboard-us"), QStringLiteral("键盘 - 英语")}};
            c.send(m.createReply(QVariant::fromValue(methods)));
            return true;
        }
        if (m.member() == QLatin1String("SetCurrentIM")) {
            QMutexLocker lock(&mutex);
            switched << m.arguments().value(0).toString();
            c.send(m.createReply());
            return true;
        }
        return false;
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return switched;
    }

private:
    QMutex mutex;
    QStringList switched;
};

class InputMethodsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        qDBusRegisterMetaType<FakeMethod>();
        qDBusRegisterMetaType<QList<FakeMethod>>();
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "no dbus-daemon";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("im-client")));
        ASSERT_TRUE(client->isConnected());
        InputMethods::useSessionBus(client.get());
    }
    void TearDown() override
    {
        InputMethods::useSessionBus(nullptr);
        if (served) {
            QDBusConnection::connectToBus(address, QStringLiteral("im-fake")).unregisterObject(QStringLiteral("/controller"));
            QDBusConnection::disconnectFromBus(QStringLiteral("im-fake"));
        }
        serving.quit();
        serving.wait();
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("im-client"));
        daemon.kill();
        daemon.waitForFinished(5000);
        G.IME.clear();
        AccountSetTest::TearDown();
    }
    // The fake framework comes up, answering in a thread of its own (the program's calls wait).
    void startFramework()
    {
        fake.moveToThread(&serving);
        serving.start();
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("im-fake"));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.fcitx.Fcitx5")));
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/controller"), &fake));
        served = true;
    }
    QStringList waitForSwitch(int count)
    {
        QElapsedTimer t;
        t.start();
        while (fake.taken().size() < count && t.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return fake.taken();
    }
    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> client;
    QThread serving;
    FakeFcitx fake;
    bool served = false;
};

// No framework: nothing to list, the setting falls back to nothing, the settings' list stays
// empty and keeps what was typed.
TEST_F(InputMethodsTest, WithoutAFrameworkTheListIsEmpty)
{
    EXPECT_TRUE(InputMethods::installed().isEmpty());
    EXPECT_FALSE(InputMethods::activate(QStringLiteral("拼音")));
    EXPECT_EQ(dm->GetIME(), QString());
    TfrmSysSet f;
    f.cbbIME->setEditText(QStringLiteral("五笔"));
    f.cbbIME->showPopup();
    f.cbbIME->hidePopup();
    EXPECT_EQ(f.cbbIME->count(), 0);
    EXPECT_EQ(f.cbbIME->currentText(), QStringLiteral("五笔"));
}

// With fcitx5: its methods are listed, the first is the setting when the file names none, and
// an entry dialog's edit box taking the focus switches to the setting's method, each time.
TEST_F(InputMethodsTest, TheFrameworksMethodsAreListedAndEveryEditBoxSwitchesToTheSetting)
{
    startFramework();
    EXPECT_EQ(InputMethods::installed(), (QStringList{QStringLiteral("拼音"), QStringLiteral("键盘 - 英语")}));
    EXPECT_EQ(dm->GetIME(), QStringLiteral("拼音"));

    TfrmSysSet settings;
    settings.cbbIME->setEditText(QStringLiteral("五笔"));
    settings.cbbIME->showPopup();
    settings.cbbIME->hidePopup();
    EXPECT_EQ(settings.cbbIME->count(), 2);
    EXPECT_EQ(settings.cbbIME->currentText(), QStringLiteral("拼音"));

    G.IME = QStringLiteral("键盘 - 英语");
    TfrmEditFeeClass dlg;
    dlg.show();
    QLineEdit *box = dlg.edtCode;
    box->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(waitForSwitch(1), QStringList{QStringLiteral("keyboard-us")});
    dlg.btnSave->setFocus();
    box->setFocus();
    EXPECT_EQ(waitForSwitch(2), (QStringList{QStringLiteral("keyboard-us"), QStringLiteral("keyboard-us")}));
    // A method the framework does not have switches nothing.
    EXPECT_FALSE(InputMethods::activate(QStringLiteral("五笔")));
}

} // namespace
