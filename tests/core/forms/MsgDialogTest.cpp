/*
 * Tests the program's modal message box from the inside. Showing a box blocks the caller, so a
 * test first queues an action on a timer, then makes the blocking call; the action runs in the
 * box's event loop, reads its widgets, closes it, and the call returns the answer to check. The
 * fixture routes the dialog shortcuts to the real box for one test at a time. Size and drag tests
 * build the box directly and need no presenter. Layer tests count layers during the box and again
 * after it.
 */
#include "core/system/Dialogs.h"
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmBaseInput.h"
#include "core/forms/TfrmLayer.h"
#include "core/forms/TfrmMsgDialog.h"
#include "tests/core/forms/FakePageHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The real box, shown through the program's presenter; the test acts on it once it is modal.
class OwnMessageBox : public ::testing::Test {
protected:
    void SetUp() override { installOwnMessageBox(); }
    // The presenter outlives the fixture, so it is emptied here; otherwise a later test in the
    // same process would open a real modal box and wait on it.
    void TearDown() override { Dialogs::setBoxPresenter({}); }

    // Runs `act` on the message box as soon as it is the active modal window.
    void whenShown(std::function<void(TfrmMsgDialog *)> act)
    {
        // Must be called before the blocking call. The timer lives on the heap because this
        // function returns before the box exists, and it repeats because the first ticks may find
        // no modal window.
        auto *timer = new QTimer;
        timer->setInterval(5);
        // Captured by value, since both names are gone when the timer fires. What `act` refers to
        // by reference must live until the box closes; callers meet this by blocking in the same
        // scope.
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto *box = qobject_cast<TfrmMsgDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before `act` runs: `act` may spin the event loop, and another tick would run
            // it twice. Deletion is deferred because the timer is still emitting its signal.
            timer->stop();
            timer->deleteLater();
            act(box);
        });
        timer->start();
    }
};

// One way of leaving the box; `expected` is what `Dialogs::box` returns for it, and `name` labels
// a failed case.
struct AnswerCase {
    const char *name;
    Dialogs::Kind kind;
    std::function<void(TfrmMsgDialog *)> act;
    bool expected;
};

} // namespace

TEST_F(OwnMessageBox, AnswersByKeyButtonAndClose)
{
    // Both helpers return an action to run later, as no box exists while the table is built.
    // `click` therefore takes a pointer to member, and is generic because the buttons need not
    // share a type.
    const auto key = [](Qt::Key k) { return [k](TfrmMsgDialog *b) { QTest::keyClick(b, k); }; };
    const auto click = [](auto member) {
        return [member](TfrmMsgDialog *b) { QTest::mouseClick(b->*member, Qt::LeftButton); };
    };
    // Esc answers false even in a one-button box, where no cancel button is shown, so callers can
    // tell it from Enter.
    const AnswerCase cases[] = {
        {"Enter", Dialogs::Kind::Question, key(Qt::Key_Return), true},
        {"keypad Enter", Dialogs::Kind::Question, key(Qt::Key_Enter), true},
        {"Esc", Dialogs::Kind::Question, key(Qt::Key_Escape), false},
        {"是", Dialogs::Kind::Question, click(&TfrmMsgDialog::btnOK), true},
        {"否", Dialogs::Kind::Question, click(&TfrmMsgDialog::btnCancel), false},
        {"X", Dialogs::Kind::Question, click(&TfrmMsgDialog::SpeedButton1), false},
        {"closed otherwise", Dialogs::Kind::Question, [](TfrmMsgDialog *b) { b->close(); }, false},
        {"Enter in a one-button box", Dialogs::Kind::Information, key(Qt::Key_Return), true},
        {"Esc in a one-button box", Dialogs::Kind::Warning, key(Qt::Key_Escape), false},
        {"Enter in a tip", Dialogs::Kind::Tip, key(Qt::Key_Return), true},
    };
    for (const auto &c : cases) {
        bool cancelShown = false;
        whenShown([&](TfrmMsgDialog *b) {
            // Read before the action, which closes the box. `isVisibleTo` asks about the button
            // relative to the box, whatever the box's own state.
            cancelShown = b->btnCancel->isVisibleTo(b);
            c.act(b);
        });
        EXPECT_EQ(Dialogs::box(c.kind, QStringLiteral("系统询问"), QStringLiteral("是否保存？")), c.expected)
            << c.name;
        EXPECT_EQ(cancelShown, c.kind == Dialogs::Kind::Question || c.kind == Dialogs::Kind::Tip) << c.name;
    }
}

TEST_F(OwnMessageBox, ShortcutsShowTitleAndMessage)
{
    QString title, text;
    // The texts are copied out before Return ends the box. The shortcut takes message then title,
    // the reverse of `Dialogs::box`, and swapped arguments would show up here.
    whenShown([&](TfrmMsgDialog *b) {
        title = b->lbTitle->text();
        text = b->lbMsg->text();
        QTest::keyClick(b, Qt::Key_Return);
    });
    EXPECT_TRUE(ShowQuestion(QStringLiteral("是否真的要删除该类别？"), QStringLiteral("系统询问")));
    EXPECT_EQ(title, QStringLiteral("系统询问"));
    EXPECT_EQ(text, QStringLiteral("是否真的要删除该类别？"));
}

TEST(MsgDialogSize, ShortTextGivesTheDesignSizeLongTextGrows)
{
    struct Case {
        QString text;
        bool grows;
    };
    // The long case exceeds the design size both ways: 12 times 9 characters make a first line of
    // 108, and six more lines follow it.
    const Case cases[] = {
        {QStringLiteral("保存成功。"), false},
        {QString(QStringLiteral("一行很长的提示信息")).repeated(12) + QStringLiteral("\n第二行\n第三行\n第四行\n第五行\n第六行\n第七行"),
         true},
    };
    for (const auto &c : cases) {
        TfrmMsgDialog box;
        QSize shown;
        // Fires once `ShowMessage` has entered its event loop, so the size is that of the shown
        // box; closing it lets `ShowMessage` return.
        QTimer::singleShot(0, [&] {
            shown = box.size();
            box.close();
        });
        box.ShowMessage(QStringLiteral("友情提示"), c.text);
        const QSize label = box.lbMsg->size();
        if (!c.grows) {
            EXPECT_EQ(shown, QSize(399, 187));
        } else {
            // Growth starts when the label is wider than 279 or higher than 87. A label of 300 by
            // 100 gives a box of 420 by 200. These asserts make sure the case really exceeds both
            // limits.
            ASSERT_GT(label.width() + 120, 399);
            ASSERT_GT(label.height() + 100, 187);
            EXPECT_EQ(shown, QSize(label.width() + 120, label.height() + 100));
        }
        // The buttons keep to the bottom right, the "X" to the end of the title bar.
        EXPECT_EQ(box.btnCancel->geometry().bottomRight(), QPoint(shown.width() - 9, shown.height() - 13));
        EXPECT_EQ(box.btnOK->x() + box.btnOK->width() + 12, box.btnCancel->x());
        EXPECT_EQ(box.SpeedButton1->mapTo(&box, QPoint(box.SpeedButton1->width(), 0)).x(), shown.width() - 5);
        EXPECT_FALSE(box.bFlag);
    }
}

TEST(MsgDialogDrag, TitleBarMovesTheWindow)
{
    TfrmMsgDialog box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QPoint start = box.pos();
    // Points are in the panel's own coordinates: from (60, 10) to (160, 60) is a shift of (100,
    // 50), which the window must follow exactly.
    QTest::mousePress(box.Panel1, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(box.Panel1, QPoint(160, 60));
    QTest::mouseRelease(box.Panel1, Qt::LeftButton, {}, QPoint(160, 60));
    EXPECT_EQ(box.pos() - start, QPoint(100, 50));
}

TEST_F(OwnMessageBox, ReusesTheEntryDialogsLayer)
{
    // Declared outside the inner block so that it outlives the entry dialog, whose layer must be
    // gone when the block ends.
    FakePageHost host;
    {
        TfrmBaseInput dlg;
        ASSERT_EQ(layerCount(), 1);
        TfrmLayer *layer = dlg.frmLayer();
        // Stays -1 if the action did not run, which no real count can equal.
        int duringBox = -1;
        whenShown([&](TfrmMsgDialog *b) {
            duringBox = layerCount();
            // The box makes no layer of its own when one is already up, so closing the box leaves
            // the entry dialog's layer in place.
            EXPECT_EQ(b->frmLayer(), nullptr);
            QTest::keyClick(b, Qt::Key_Return);
        });
        EXPECT_TRUE(ShowQuestion(QStringLiteral("是否保存？"), QStringLiteral("系统询问")));
        EXPECT_EQ(duringBox, 1);
        EXPECT_EQ(layerCount(), 1);
        EXPECT_EQ(TfrmLayer::find(), layer);
    }
    EXPECT_EQ(layerCount(), 0);
}

TEST_F(OwnMessageBox, OwnLayerOverTheMainWindowOnlyWhenOneExists)
{
    for (bool withHost : {false, true}) {
        std::unique_ptr<FakePageHost> host;
        if (withHost)
            host = std::make_unique<FakePageHost>();
        int duringBox = -1;
        // Without a host there is nothing to cover and the count is 0; with one the box brings its
        // own layer and takes it away on closing.
        whenShown([&](TfrmMsgDialog *b) {
            duringBox = layerCount();
            QTest::keyClick(b, Qt::Key_Escape);
        });
        ShowInfo(QStringLiteral("连接数据库失败。"), QStringLiteral("错误提示"));
        EXPECT_EQ(duringBox, withHost ? 1 : 0);
        EXPECT_EQ(layerCount(), 0);
    }
}

TEST_F(OwnMessageBox, SystemBoxesAreNotShownInTheOwnBox)
{
    for (const auto &[kind, icon] : {std::pair{Dialogs::Kind::System, QMessageBox::Information},
                                     std::pair{Dialogs::Kind::SystemWarning, QMessageBox::Warning}}) {
        QString shownClass;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // `whenShown` waits for a `TfrmMsgDialog` and would leave this box open forever, so a
        // separate timer takes whatever modal window appears. It can live on the stack because
        // `Dialogs::box` blocks until the window closes.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                timer.stop();
                shownClass = QString::fromLatin1(w->metaObject()->className());
                if (auto *mb = qobject_cast<QMessageBox *>(w))
                    shownIcon = mb->icon();
                // Closed whatever its class, so a wrong window fails the checks below and does not
                // hang the run.
                w->close();
            }
        });
        timer.start();
        Dialogs::box(kind, QStringLiteral("提示"), QStringLiteral("登录失败。"));
        EXPECT_EQ(shownClass, QStringLiteral("QMessageBox"));
        EXPECT_EQ(shownIcon, icon);
    }
}

TEST(MsgDialogSize, LongMessagesWrapAndTheBoxStaysWithinTheScreen)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The shapes differ in where they can break: long runs without a space, ideographs, and 400
    // short lines that are too high, not too wide.
    const QString cases[] = {
        QStringLiteral("ERROR: ") + QString(300, QLatin1Char('E')),                  // an engine error on one line
        QStringLiteral("数据库或磁盘已满，无法写入。").repeated(30),
        QString(10000, QLatin1Char('x')),
        QStringLiteral("第几行\n").repeated(400),
    };
    for (const QString &text : cases) {
        TfrmMsgDialog box;
        QSize shown;
        QTimer::singleShot(0, [&] {
            shown = box.size();
            box.close();
        });
        box.ShowMessage(QStringLiteral("错误提示"), text);
        EXPECT_LE(shown.width(), avail.width()) << text.left(20).toStdString();
        EXPECT_LE(shown.height(), avail.height()) << text.left(20).toStdString();
        // Wrapping may add line breaks, so they are stripped from copies of both texts. The last
        // case has 1600 characters, 400 of them breaks, and the other 1200 must survive in order.
        QString kept = box.lbMsg->text(), given = text;
        EXPECT_EQ(kept.remove(QLatin1Char('\n')), given.remove(QLatin1Char('\n'))) << "nothing of the message is lost";
        EXPECT_EQ(box.btnCancel->geometry().bottomRight(), QPoint(shown.width() - 9, shown.height() - 13));
    }
}
