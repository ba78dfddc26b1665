#include "core/forms/Application.h"
#include "tests/common/Fixtures.h"

#include <QLineEdit>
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

struct ThrowCase {
    const char *name;
    std::function<void(const std::function<void()> &handler)> dispatch;
};

} // namespace

// A slot, a key handler and a timer that throw: the message shows in the program's box, the
// transaction left open goes back, and the program goes on to the next event.
TEST_P(EventGuardTest, AThrowingHandlerIsToldAndRolledBackAndTheProgramGoesOn)
{
    const int before = classes();
    const ThrowCase cases[] = {
        {"slot",
         [](const std::function<void()> &h) {
             QPushButton button;
             QObject::connect(&button, &QPushButton::clicked, h);
             button.show();
             QTest::mouseClick(&button, Qt::LeftButton);
         }},
        {"key",
         [](const std::function<void()> &h) {
             ThrowingBox box;
             box.onKey = h;
             box.show();
             QTest::keyClicks(&box, QStringLiteral("12"));
             EXPECT_EQ(box.text(), QStringLiteral("12"));   // the second key came through too
         }},
        {"timer",
         [](const std::function<void()> &h) {
             QTimer::singleShot(0, h);
             QTest::qWait(20);
         }},
    };
    for (const ThrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        const int caught = TApplication::caughtCount();
        c.dispatch(writesThenThrows(c.name));
        EXPECT_GT(TApplication::caughtCount(), caught);
        EXPECT_TRUE(dialogs->shown(QString::fromLatin1(c.name))) << dialogs->texts().join('|').toStdString();
        EXPECT_FALSE(con().inTransaction());
        EXPECT_EQ(classes(), before);
        // The next handler runs and writes as usual.
        QPushButton next;
        QObject::connect(&next, &QPushButton::clicked, [this] {
            db::Transaction t(con());
            con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, '其后')"));
            t.commit();
        });
        next.click();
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
        QTest::qWait(20);   // the outer handler's box, during which the timer fires
        EXPECT_TRUE(con().inTransaction());
        try {
            t.commit();
        } catch (const db::DbError &) {
            commitRefused = true;
        }
    });
    outer.click();
    EXPECT_TRUE(commitRefused);
    EXPECT_FALSE(con().inTransaction());
    EXPECT_EQ(classes(), before);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("inner")));
}

INSTANTIATE_BOTH_ENGINES(EventGuardTest);
