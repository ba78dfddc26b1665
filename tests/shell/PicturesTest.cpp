/*
 * Renders icons of toolbars, tabs and dialogs to images and compares their pixels, so two buttons
 * count as alike when they look alike, whatever icon name they were given. The baseline is what
 * Pictures::themed returns for a name the theme lacks, and a button that matches it counts as
 * having no picture of its own. The first test checks that this baseline is not null and differs
 * from a known picture, because the inequality checks in the other tests mean nothing otherwise.
 */
#include "core/forms/Pictures.h"
#include "core/forms/TfrmBaseBaseInfoNotLeftManager.h"
#include "core/forms/TfrmBaseInfoClass.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmClose.h"
#include "shell/TfrmStartTip.h"
#include "shell/TfrmUI.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QImage rendered(const QIcon &icon) { return icon.pixmap(QSize(48, 48)).toImage(); }

QImage neutralPicture() { return rendered(Pictures::themed(QStringLiteral("no-such-picture-name"))); }

// The ASSERT lines return from this helper only, not from the calling test, so a failure on one
// page still lets the next page be checked.
void expectEveryToolButtonPictured(QWidget *page)
{
    auto *bar = page->findChild<QToolBar *>(QStringLiteral("ttBar"));
    ASSERT_NE(bar, nullptr);
    const QImage neutral = neutralPicture();
    const auto buttons = bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton *b : buttons) {
        if (b->objectName().isEmpty())
            continue;   // the toolbar's own extension arrow
        const QImage img = rendered(b->icon());
        EXPECT_FALSE(img.isNull()) << b->objectName().toStdString();
        EXPECT_NE(img, neutral) << b->objectName().toStdString() << " has no picture of its own";
    }
}

class PlainListPage : public TfrmBaseBaseInfoNotLeftManager {};

} // namespace

TEST(Pictures, NameTheThemeLacksGivesANeutralPictureNotNothing)
{
    EXPECT_FALSE(neutralPicture().isNull());
    EXPECT_NE(rendered(Pictures::themed(QStringLiteral("document-new"))), neutralPicture());
}

TEST(Pictures, HomePageButtonsOfEachTabShowDifferentPictures)
{
    TfrmUI ui;
    auto *tabs = ui.findChild<QTabWidget *>(QStringLiteral("UIPage"));
    ASSERT_NE(tabs, nullptr);
    const QImage neutral = neutralPicture();
    for (int t = 0; t < tabs->count(); ++t) {
        const QString tab = tabs->tabText(t);
        // Starts empty for each tab, so two tabs may share a picture but two buttons on one tab
        // may not.
        QList<QPair<QString, QImage>> seen;
        for (QToolButton *b : tabs->widget(t)->findChildren<QToolButton *>()) {
            const QImage img = rendered(b->icon());
            ASSERT_FALSE(img.isNull()) << tab.toStdString() << " " << b->text().toStdString();
            EXPECT_NE(img, neutral) << tab.toStdString() << " " << b->text().toStdString();
            // Comparing with the earlier buttons only covers each pair once: five buttons give
            // 0+1+2+3+4 = 10 comparisons.
            for (const auto &[other, otherImg] : seen)
                EXPECT_NE(img, otherImg) << tab.toStdString() << ": " << b->text().toStdString()
                                         << " looks like " << other.toStdString();
            seen.append({b->text(), img});
        }
        // Without a lower bound, a tab on which no buttons were found would pass the loop
        // unnoticed.
        EXPECT_GE(seen.size(), 5) << tab.toStdString();
    }
}

TEST(Pictures, EveryToolbarButtonOfTheListPagesHasAPicture)
{
    PlainListPage list;
    expectEveryToolButtonPictured(&list);
    TfrmBaseInfoClass categories;
    expectEveryToolButtonPictured(&categories);
}

TEST(Pictures, ExitDialogStartTipAndAboutBoxShowThemePictures)
{
    const QImage neutral = neutralPicture();
    TfrmClose exit;
    QImage pictures[2];
    int i = 0;
    for (const char *name : {"btnExit", "btnBackup"}) {
        auto *b = exit.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        pictures[i] = rendered(b->icon());
        EXPECT_FALSE(pictures[i].isNull()) << name;
        EXPECT_NE(pictures[i], neutral) << name;
        ++i;
    }
    EXPECT_NE(pictures[0], pictures[1]);
    TfrmStartTip tip;
    TfrmAbout about;
    for (QWidget *w : {static_cast<QWidget *>(&tip), static_cast<QWidget *>(&about)}) {
        auto *image = w->findChild<QLabel *>(QStringLiteral("Image1"));
        ASSERT_NE(image, nullptr);
        EXPECT_FALSE(image->pixmap().isNull()) << w->metaObject()->className();
    }
}
