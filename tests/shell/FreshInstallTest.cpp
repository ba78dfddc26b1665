// What a new user meets on a fresh installation: the folders beside the program, Qt's own
// dialogs in Chinese, the keyboard in list-only boxes and the print preview.
#include "basicdata/TfrmEditEmployee.h"
#include "basicdata/TfrmZlSp.h"
#include "core/forms/TfrmMsgDialog.h"
#include "core/forms/TfrmPreview.h"
#include "core/system/IniFile.h"
#include "platform/ui/DBGridEh.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "tests/shell/ModalDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives real windows against a test's own program folder and checks both what the user sees and
// what is left on disk. A modal dialog blocks the call that opens it, so the tests that meet one
// start a timer first; its callback runs inside the dialog's own event loop and works the
// controls. The two backup tests also replace the fixture's dialog handler, and must put it back
// once the menu click has returned.
class FreshInstall : public QuietMainWindowTest {};

// Texts of the labels and buttons of a dialog.
QStringList captions(QWidget *dlg)
{
    // Hidden widgets are left out, so text the user can't see can't fail a test.
    QStringList out;
    for (QLabel *l : dlg->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().trimmed().isEmpty())
            out << l->text();
    for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().trimmed().isEmpty())
            out << b->text();
    return out;
}

} // namespace

TEST_F(FreshInstall, GridLayoutsAreKeptInTheGridDBFolderBesideTheProgram)
{
    // binDir() is the build's output folder, path() the folder this test works in; the build's
    // GridDB is only looked at, never written here.
    EXPECT_TRUE(QFileInfo(binDir() + QStringLiteral("GridDB")).isDir()) << "the build lays out GridDB";
    // This program folder laid out as the build lays out its own.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("GridDB"))));
    // Kept outside the block, because the block's end destroys the first set of pages. The second
    // page can then have this width only by reading it back from the file.
    int changed = -1;
    {
        MenuPages pages;
        auto *page = pages.open<TfrmZlSp>("mmSpInfo");
        ASSERT_NE(page, nullptr);
        auto *grid = page->findChild<DBGridEh *>(QStringLiteral("DBGrid"));
        ASSERT_NE(grid, nullptr);
        // Derived from the present width, so it differs from the default whatever that is: 64
        // would become 101.
        changed = grid->columnWidth(1) + 37;
        grid->setColumnWidth(1, changed);
        page->close();
    }
    const QString file = path(QStringLiteral("GridDB/frmZlSp.db"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(IniFile(file).sectionExists(QStringLiteral("DBGridParams")));
    MenuPages pages;
    auto *page = pages.open<TfrmZlSp>("mmSpInfo");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<DBGridEh *>(QStringLiteral("DBGrid"))->columnWidth(1), changed);
}

TEST_F(FreshInstall, BackupFileDialogSpeaksChineseAndAnExistingFileGetsTheProgramsAnswer)
{
    // The file is there before the backup starts, with contents no backup would have, so an
    // overwrite shows in the last check.
    const QString existing = path(QStringLiteral("Backup/旧备份.mdb"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Backup"))));
    writeFile(QStringLiteral("Backup/旧备份.mdb"), "old");
    auto w = showMainWindow();
    Dialogs::setHandler(nullptr);   // Qt's own file dialog and box
    QStringList shown, english;
    QStringList order;
    // A std::function, since the callback has to name itself to start the next timer. It holds
    // references to the locals of this test, so the chain must end before they do: it stops once a
    // "box" is recorded.
    std::function<void()> drive = [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (auto *fd = qobject_cast<QFileDialog *>(m)) {
            order << QStringLiteral("file");
            // Matched anywhere in a caption, so "Save" also finds "&Save". "File &name" needs its
            // own entry because the mnemonic sign splits the phrase.
            const QRegularExpression words(QStringLiteral("Look in|File name|File &name|Files of type|Save|Cancel|Open"));
            for (const QString &c : captions(fd))
                if (words.match(c).hasMatch())
                    english << c;
            // Typed as a user does: selectFile leaves the name box alone while it has the focus.
            if (auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(existing);
            else
                fd->selectFile(existing);
            // QFileDialog makes accept protected, but it is a slot of QDialog, so it can be called
            // by name.
            QMetaObject::invokeMethod(fd, "accept");
        } else if (auto *box = qobject_cast<TfrmMsgDialog *>(m)) {
            order << QStringLiteral("box");
            shown << box->lbMsg->text();
            box->close();
        } else if (auto *mb = qobject_cast<QMessageBox *>(m)) {
            // Over the file dialog it is the dialog's own question; else the program's box.
            order << (qobject_cast<QFileDialog *>(mb->parentWidget()) ? QStringLiteral("question") : QStringLiteral("box"));
            shown << mb->text();
            mb->reject();
        }
        // Also reached when no dialog is up yet, so one that is slow to open is simply waited for.
        if (!order.contains(QStringLiteral("box")))
            QTimer::singleShot(20, drive);
    };
    QTimer::singleShot(20, drive);
    w->clickMenuItem(QStringLiteral("mmBackup"));
    Dialogs::setHandler(dialogs.get());
    EXPECT_TRUE(english.isEmpty()) << english.join(u'|').toStdString();
    ASSERT_GE(order.size(), 2) << order.join(u',').toStdString();
    // The program's box must come straight after the file dialog; a "question" between them would
    // take second place and fail this.
    EXPECT_EQ(order.mid(0, 2), (QStringList{QStringLiteral("file"), QStringLiteral("box")}));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
    EXPECT_EQ(readFile(QStringLiteral("Backup/旧备份.mdb")), QByteArray("old"));
}

// Answers the backup's file dialog with a typed name, then reads the box that follows. A tick
// left over once it is done does nothing.
struct BackupDriver {
    QString typed;
    QStringList shown;
    // Set by tick after the program's own box, and by the caller once the menu click returns. The
    // QMessageBox branch leaves it false, so ticks go on until the caller sets it.
    bool done = false;
    int ticks = 0;
    // Static, with a shared pointer copied into each pending timer: a tick that fires after the
    // caller has returned still finds a live driver.
    static void tick(const std::shared_ptr<BackupDriver> &d)
    {
        if (d->done)
            return;
        QWidget *m = QApplication::activeModalWidget();
        if (auto *fd = qobject_cast<QFileDialog *>(m)) {
            auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setFocus();
            // A commit inserts at the cursor, so a name already in the box would be mixed with the
            // typed one.
            name->clear();
            // Typed through an input method, as Chinese is.
            QInputMethodEvent commit;
            commit.setCommitString(d->typed);
            // Delivered at once, so the completer has seen the new text when its matches are
            // counted below.
            QApplication::sendEvent(name, &commit);
            // A name that matches a file opens the completion list as it is typed; Enter then
            // goes to the list.
            if (name->completer() && name->completer()->completionCount() > 0)
                name->completer()->complete();
            QWidget *popup = QApplication::activePopupWidget();
            QTest::keyClick(popup ? popup : name, Qt::Key_Return);
        } else if (auto *box = qobject_cast<TfrmMsgDialog *>(m)) {
            d->shown << box->lbMsg->text();
            d->done = true;
            box->close();
        } else if (auto *mb = qobject_cast<QMessageBox *>(m)) {
            d->shown << mb->text();
            mb->reject();
        }
        // The 200th tick starts no other: at 30 ms apart the driving ends after about six seconds.
        if (!d->done && ++d->ticks < 200)
            QTimer::singleShot(30, [d] { tick(d); });
    }
};

// A fresh installation: the name typed without its ending, twice, through Qt's own dialog.
TEST_F(FreshInstall, BackupToTheSameNameTwiceGivesTheMessageAndKeepsTheFirstFile)
{
    auto w = showMainWindow();
    Dialogs::setHandler(nullptr);   // Qt's own file dialog and box
    auto backupAs = [&](const QString &typed) {
        auto d = std::make_shared<BackupDriver>();
        d->typed = typed;
        QTimer::singleShot(30, [d] { BackupDriver::tick(d); });
        w->clickMenuItem(QStringLiteral("mmBackup"));
        d->done = true;
        return d->shown;
    };
    // The whole list is compared, so one extra box would fail this too.
    EXPECT_EQ(backupAs(QStringLiteral("月末")), QStringList{QStringLiteral("已成功备份当前账套。")});
    const QString file = path(QStringLiteral("Backup/月末.mdb"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QByteArray first = readFile(QStringLiteral("Backup/月末.mdb"));
    // Makes the account set differ from the first backup. Without it a second copy could have the
    // same bytes, and an overwrite would go unnoticed.
    dm->ADOCon.exec(QStringLiteral("INSERT INTO SXCH (BillCode) VALUES ('后来的')"));
    // With and without the ending, both names must lead to the same existing file.
    for (const char *again : {"月末", "月末.mdb"})
        EXPECT_EQ(backupAs(QString::fromUtf8(again)),
                  QStringList{QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。")}) << again;
    Dialogs::setHandler(dialogs.get());
    EXPECT_EQ(readFile(QStringLiteral("Backup/月末.mdb")), first);
    // Also catches a stray second file, such as one with a doubled ending.
    EXPECT_EQ(QDir(path(QStringLiteral("Backup"))).entryList(QDir::Files), QStringList{QStringLiteral("月末.mdb")});
}

TEST_F(FreshInstall, ListOnlyBoxesDiscardTypedCharactersButLetTheKeyboardThrough)
{
    TfrmEditEmployee dlg;
    dlg.show();
    QApplication::processEvents();
    for (QComboBox *box : {dlg.cbbSex, dlg.cbbState}) {
        box->setCurrentIndex(0);
        box->setFocus();
        QApplication::processEvents();
        // Asks the dialog, not the application, so the answer doesn't depend on the window being
        // active.
        ASSERT_EQ(dlg.focusWidget(), box);
        const QString before = box->currentText();
        // A plain QComboBox that can't be edited searches its items by typed letters, which could
        // change the choice.
        for (const char *typed : {"x", "9", " "})
            QTest::keyClicks(box, QString::fromLatin1(typed));
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->currentText(), before) << box->objectName().toStdString();
        QTest::keyClick(box, Qt::Key_F4);
        EXPECT_TRUE(box->view()->isVisible()) << box->objectName().toStdString() << ": F4 opens the list";
        // Closed again, or the Alt+Down check would pass on the list that F4 opened.
        box->hidePopup();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(box->view()->isVisible()) << box->objectName().toStdString() << ": Alt+Down opens the list";
        box->hidePopup();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(dlg.focusWidget(), box) << box->objectName().toStdString() << ": Tab leaves";
        // Tab has moved the focus away, so Shift+Tab needs it back to have something to leave.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Backtab);
        EXPECT_NE(dlg.focusWidget(), box) << box->objectName().toStdString() << ": Shift+Tab leaves";
    }
}

TEST_F(FreshInstall, PrintPreviewClosesWithItsButtonOrEscape)
{
    // One page without items is enough, as only the window and its bar are tested.
    const report::Document doc(210, 297, std::vector<report::PageItems>(1));
    for (bool escape : {true, false}) {
        TfrmPreview preview(doc, QStringLiteral("测试"));
        ASSERT_NE(preview.btnClose, nullptr);
        // Narrower than the bar, whose last buttons go into its overflow menu: 关闭 stays in sight.
        preview.resize(480, 400);
        bool closedByUs = false;
        // With the preview as context, Qt drops the timer if the preview is destroyed first, so
        // the captured references aren't used after that.
        QTimer::singleShot(50, &preview, [&] {
            if (!preview.isVisible())
                return;
            EXPECT_TRUE(preview.btnClose->isVisible());
            // An overflow menu is a window of its own, so a button moved into it would report
            // another window.
            EXPECT_EQ(preview.btnClose->window(), &preview) << "not in the bar's overflow menu";
            EXPECT_EQ(preview.btnClose->text(), QStringLiteral("关闭"));
            // isVisible() stays true for a widget that lies outside its parent's area, so the
            // place is checked as well.
            const QRect at(preview.btnClose->mapTo(&preview, QPoint(0, 0)), preview.btnClose->size());
            EXPECT_TRUE(preview.rect().contains(at)) << "within the window";
            // The name Qt gives a toolbar's extension button. Seeing it proves that 480 is narrow
            // enough for the checks above to mean something.
            auto *overflow = preview.tbPreview->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_TRUE(overflow && overflow->isVisible()) << "the bar is narrower than its buttons";
            // Sent to the preview area and not to the dialog, so the key must work from inside the
            // pages too.
            if (escape)
                QTest::keyClick(static_cast<QWidget *>(preview.frPreview), Qt::Key_Escape);
            else
                QTest::mouseClick(preview.btnClose, Qt::LeftButton);
            // If neither way closes the preview within 300 ms, it is rejected here, so exec()
            // returns and the test fails instead of hanging.
            QTimer::singleShot(300, &preview, [&] {
                if (preview.isVisible()) {
                    closedByUs = true;
                    preview.reject();
                }
            });
        });
        preview.exec();
        EXPECT_FALSE(closedByUs) << (escape ? "Escape" : "the close button") << " left the preview open";
    }
}
