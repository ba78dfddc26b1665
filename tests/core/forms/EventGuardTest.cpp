#include "core/forms/Application.h"
#include "tests/common/Fixtures.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace {

// A box whose keys throw, as a handler meeting a figure beyond its range does.
class ThrowingBox : public QLineEdit {
public:
    std::function<void()> onKey;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        QLineEdit::keyPressEvent(e);
        if (onKey)
            onKey();
    }
};

class EventGuardTest : public BothEngines {
protected:
    int classes() { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpClass")).toInt(); }
    // A handler that writes inside a transaction it began and throws before it ends it.
    std::function<void()> writesThenThrows(const char *why)
    {
        return [this, why] {
            con().BeginTrans();
            con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '半途')"));
            throw std::runtime_error(why);
        };
    }
};

// Runs the event loop until what was posted to it is done, as the program's loop would.
void runLoop()
{
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
}

void postClick(QWidget *w)
{
    const QPointF at(w->rect().center());
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(w, new QMouseEvent(t, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {}));
}

struct ThrowCase {
    const char *name;
    int throws;
    std::function<void(const std::function<void()> &handler)> dispatch;
};

} // namespace

// A slot, a key handler and a timer that throw: the message shows in the program's box, the
// transaction left open goes back, and the program goes on to the next event.
TEST_P(EventGuardTest, AThrowingHandlerIsToldAndRolledBackAndTheProgramGoesOn)
{
    const int before = classes();
    const ThrowCase cases[] = {
        {"slot", 1,
         [](const std::function<void()> &h) {
             QPushButton button;
             QObject::connect(&button, &QPushButton::clicked, h);
             button.show();
             postClick(&button);
             runLoop();
         }},
        {"key", 2,
         [](const std::function<void()> &h) {
             ThrowingBox box;
             box.onKey = h;
             box.show();
             for (char c : {'1', '2'})
                 QCoreApplication::postEvent(&box, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c - '0'), {}, QString(QChar::fromLatin1(c))));
             runLoop();
             EXPECT_EQ(box.text(), QStringLiteral("12"));   // the second key came through too
         }},
        {"timer", 1,
         [](const std::function<void()> &h) {
             QTimer::singleShot(0, h);
             runLoop();
         }},
    };
    for (const ThrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        const int caught = TApplication::caughtCount();
        c.dispatch(writesThenThrows(c.name));
        EXPECT_EQ(TApplication::caughtCount(), caught + c.throws);
        EXPECT_EQ(dialogs->texts(), QStringList(c.throws, QString::fromLatin1(c.name)));
        EXPECT_FALSE(con().inTransaction());
        EXPECT_EQ(classes(), before);
        // The next handler runs and writes as usual.
        QPushButton next;
        QObject::connect(&next, &QPushButton::clicked, [this] {
            db::Transaction t(con());
            con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '其后')"));
            t.commit();
        });
        next.show();
        postClick(&next);
        runLoop();
        EXPECT_EQ(classes(), before + 1);
        con().exec(QStringLiteral("DELETE FROM ZlSpClass WHERE ClassName = '其后'"));
    }
}

// A handler that throws inside a box an outer transaction waits on: only what it began goes
// back; the outer transaction is left doomed, so it commits nothing half done.
TEST_P(EventGuardTest, AThrowInsideAnOuterTransactionLeavesItDoomed)
{
    const int before = classes();
    QPushButton outer;
    bool commitRefused = false;
    QObject::connect(&outer, &QPushButton::clicked, [&] {
        db::Transaction t(con());
        con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '外层')"));
        QTimer::singleShot(0, writesThenThrows("inner"));
        runLoop();   // the outer handler's box, during which the timer fires
        EXPECT_TRUE(con().inTransaction());
        try {
            t.commit();
        } catch (const db::DbError &) {
            commitRefused = true;
        }
    });
    outer.show();
    postClick(&outer);
    runLoop();
    EXPECT_TRUE(commitRefused);
    EXPECT_FALSE(con().inTransaction());
    EXPECT_EQ(classes(), before);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("inner")});
}

// An event a handler sends itself (a window shown) throws back to that handler, which may
// catch it; outside any event loop nothing is caught either.
TEST_P(EventGuardTest, AnEventSentByAHandlerThrowsBackToIt)
{
    ThrowingBox box;
    box.onKey = [] { throw std::runtime_error("sent"); };
    bool caughtByHandler = false;
    QTimer::singleShot(0, [&] {
        try {
            QTest::keyClick(&box, Qt::Key_1);
        } catch (const std::runtime_error &) {
            caughtByHandler = true;
        }
    });
    const int caught = TApplication::caughtCount();
    runLoop();
    EXPECT_TRUE(caughtByHandler);
    EXPECT_THROW(QTest::keyClick(&box, Qt::Key_2), std::runtime_error);
    EXPECT_EQ(TApplication::caughtCount(), caught);
    EXPECT_TRUE(dialogs->prompts.empty());
}

INSTANTIATE_BOTH_ENGINES(EventGuardTest);
