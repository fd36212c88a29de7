// The wizard's pages and buttons, driven through the real window.
#include "support/LauncherFixture.h"

#include "ui/AboutPage.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Walks through the launcher window by clicking its real buttons and sending keys, and checks
// which page, side picture and button captions result. The helpers read the fixture's window, so a
// test calls launcher() before using them. The choice page leads to the server page or the connect
// page, and the About page lies over whichever is open. The last test follows the focus chain to
// list the Tab stops of each page.
class WizardTest : public LauncherFixture {
protected:
    // Compares pixels, since QPixmap has no equality operator.
    bool sideBarShows(const QLabel* picture) const {
        return window->imgSideBar->pixmap().toImage() == picture->pixmap().toImage();
    }
    // Which of the first three pages show, as "1", "2" or "3".
    QString visiblePages() const {
        // isHidden() is used because most tests do not show the window, and isVisible() would then
        // be false for each page. Two pages left open together would give a text such as "12". The
        // About page is left out because it is meant to lie over another one.
        QString pages;
        if (!window->wiz1->isHidden())
            pages += QLatin1Char('1');
        if (!window->wiz2->isHidden())
            pages += QLatin1Char('2');
        if (!window->wiz3->isHidden())
            pages += QLatin1Char('3');
        return pages;
    }
    void expectButtons(const char* next, bool nextOn, bool backOn, const char* about) {
        EXPECT_EQ(window->btnNext->text(), QLatin1String(next));
        EXPECT_EQ(window->btnNext->isEnabled(), nextOn);
        EXPECT_EQ(window->btnBack->isEnabled(), backOn);
        EXPECT_EQ(window->cmdAbout->text(), QLatin1String(about));
    }
};

TEST_F(WizardTest, StartsOnTheChoicePage) {
    frmBGATE& w = launcher();
    EXPECT_EQ(visiblePages(), "1");
    EXPECT_TRUE(w.wiz4->isHidden());
    expectButtons("&Next >", true, false, "&About");
    EXPECT_TRUE(w.optLikeToDo[0]->isChecked());
    // No mode is chosen until the server page is entered.
    EXPECT_EQ(w.wiz2->selectedMode(), -1);
    EXPECT_TRUE(sideBarShows(w.imgMain));
    // The four pages share one rectangle, so hiding and showing decides which is seen.
    for (QWidget* page : std::initializer_list<QWidget*>{w.wiz1, w.wiz2, w.wiz3, w.wiz4})
        EXPECT_EQ(page->geometry(), QRect(140, 8, 329, 233));
    EXPECT_EQ(w.lblWelcome->text(),
              "Welcome to Brindlegate: The original multiplayer launcher for Jazz Jackrabbit 2, "
              "version 3.3.  Please choose an option below.  Good luck and happy Jazzing!");
}

TEST_F(WizardTest, ServeGoesToTheServerPageOnRace) {
    frmBGATE& w = launcher();
    // The serve choice is checked from the start, so Next alone leads to the server page.
    w.btnNext->click();
    EXPECT_EQ(visiblePages(), "2");
    expectButtons("&Finish", true, true, "&About");
    EXPECT_EQ(w.wiz2->selectedMode(), 0);
    EXPECT_TRUE(sideBarShows(w.imgRace));
    EXPECT_EQ(w.wiz2->txtPoints->text(), "5");
}

TEST_F(WizardTest, BackAndNextAgainStartOnRaceWhateverWasChosen) {
    frmBGATE& w = launcher();
    w.btnNext->click();
    w.wiz2->optMode[2]->click();
    EXPECT_TRUE(sideBarShows(w.imgBattle));
    w.wiz2->txtLevelFile->setText("mine.j2l");
    w.btnBack->click();
    EXPECT_EQ(visiblePages(), "1");
    expectButtons("&Next >", true, false, "&About");
    EXPECT_TRUE(sideBarShows(w.imgMain));
    w.btnNext->click();
    EXPECT_EQ(w.wiz2->selectedMode(), 0);
    EXPECT_TRUE(sideBarShows(w.imgRace));
    EXPECT_EQ(w.wiz2->txtLevelFile->text(), "race1.j2l");

    // Race chosen already: entering again still applies its row.
    w.wiz2->txtLevelFile->setText("mine.j2l");
    // Race stays checked through Back and Next, so the selection does not change on entry. A row
    // applied only on a change of mode would leave "mine.j2l" in the box.
    w.btnBack->click();
    w.btnNext->click();
    EXPECT_EQ(w.wiz2->txtLevelFile->text(), "race1.j2l");
}

TEST_F(WizardTest, ConnectGoesToTheConnectPageAndFetchesEachTime) {
    frmBGATE& w = launcher();
    w.optLikeToDo[1]->click();
    // A planted entry makes the clearing visible; an empty list would prove nothing.
    w.wiz3->lstServerList[0]->addItem("stale");
    w.btnNext->click();
    EXPECT_EQ(visiblePages(), "3");
    expectButtons("&Finish", true, true, "&About");
    EXPECT_TRUE(sideBarShows(w.imgMain));
    EXPECT_EQ(w.wiz3->lstServerList[0]->count(), 0); // a new fetch starts with an empty list
    w.btnBack->click();
    w.wiz3->lstServerList[0]->addItem("stale");
    w.btnNext->click();
    EXPECT_EQ(w.wiz3->lstServerList[0]->count(), 0);
}

TEST_F(WizardTest, DoubleClickOnAChoiceActsAsNext) {
    frmBGATE& w = launcher();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A radio button reacts only over its indicator and label, so the point lies near the left
    // edge at half height.
    const QPoint onButton(8, w.optLikeToDo[1]->height() / 2);
    // The single click selects the connect choice, so the double click must open page 3 and not
    // the server page.
    QTest::mouseClick(w.optLikeToDo[1], Qt::LeftButton, {}, onButton);
    QTest::mouseDClick(w.optLikeToDo[1], Qt::LeftButton, {}, onButton);
    EXPECT_EQ(visiblePages(), "3");
    EXPECT_EQ(w.btnNext->text(), "&Finish");
}

TEST_F(WizardTest, AboutOverEachPageAndBack) {
    frmBGATE& w = launcher();
    struct Case {
        const char* name;
        int clicksToPage; // 0 choice, 1 server setup, 2 connect
        const char* next;
        bool backAfter;
    };
    for (const Case& c : {Case{"choice", 0, "&Next >", false}, Case{"server", 1, "&Finish", true},
                          Case{"connect", 2, "&Finish", true}}) {
        SCOPED_TRACE(c.name);
        // clicksToPage less one is the index of the choice to click: 1 takes optLikeToDo[0], 2
        // takes optLikeToDo[1]. The choice case has 0 and stays where it is.
        if (!w.wiz1->isHidden() && c.clicksToPage) {
            w.optLikeToDo[c.clicksToPage - 1]->click();
            w.btnNext->click();
        }
        const QString before = visiblePages();
        w.cmdAbout->click();
        EXPECT_FALSE(w.wiz4->isHidden());
        EXPECT_EQ(visiblePages(), before); // the page stays under the About page
        // Under About both Next and Back are off, but Next keeps the caption of the page below.
        // Closing About must bring back the state that page had, with Back still off on the choice
        // page.
        expectButtons(c.next, false, false, "&OK");
        w.cmdAbout->click();
        EXPECT_TRUE(w.wiz4->isHidden());
        expectButtons(c.next, true, c.backAfter, "&About");
        // Each case must start on the choice page, or the condition at the top of the loop would
        // skip the way to the next page.
        if (c.clicksToPage)
            w.btnBack->click();
    }
}

TEST_F(WizardTest, EnterIsNextButDoesNothingUnderAboutAndEscapeCloses) {
    frmBGATE& w = launcher();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.optLikeToDo[1]->click();
    w.optLikeToDo[1]->setFocus();
    // Return on a radio button acts through the default button, which is Next.
    QTest::keyClick(w.optLikeToDo[1], Qt::Key_Return);
    EXPECT_EQ(visiblePages(), "3");

    w.cmdAbout->click();
    // The address box belongs to the page under About and can still take the key. Return must
    // start nothing there, because Next is disabled.
    w.wiz3->txtAddress->setFocus();
    QTest::keyClick(w.wiz3->txtAddress, Qt::Key_Return);
    EXPECT_TRUE(starter.starts.empty());

    // The spy must exist before Escape closes the window, or it would miss the signal.
    QSignalSpy unloaded(&w, &frmBGATE::unloaded);
    QTest::keyClick(w.wiz3->txtAddress, Qt::Key_Escape);
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WizardTest, FinishWithNoModeStartsNothingAndTwiceStartsTwo) {
    frmBGATE& w = launcher();
    w.wiz2->chkList->setValue(0);
    w.btnNext->click();
    // An exclusive group does not let its checked button be unchecked, and entering the page has
    // chosen Race. Exclusivity is therefore lifted just long enough to reach a state with no mode.
    w.wiz2->modeGroup->setExclusive(false);
    w.wiz2->optMode[0]->setChecked(false);
    w.wiz2->modeGroup->setExclusive(true);
    w.btnNext->click();
    EXPECT_TRUE(starter.starts.empty());
    w.wiz2->optMode[3]->click();
    // Each finish starts the game once and leaves the server page open, so two clicks give two
    // starts.
    w.btnNext->click();
    w.btnNext->click();
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_EQ(visiblePages(), "2");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(WizardTest, ChoicePageTexts) {
    frmBGATE& w = launcher();
    EXPECT_EQ(w.optLikeToDo[0]->text(), "&Serve a game");
    EXPECT_EQ(w.optLikeToDo[1]->text(), "Connect to an &existing server");
    EXPECT_EQ(w.chkSpy->text(), "Sp&y Window");
    EXPECT_EQ(w.chkSpy->toolTip(), "Display spy window when Jazz Jackrabbit 2 is started.");
    EXPECT_EQ(w.windowTitle(), "Brindlegate");
    // Being the default button is what lets Enter act as Next.
    EXPECT_TRUE(w.btnNext->isDefault());
    EXPECT_EQ(w.btnBack->text(), "< &Back");
    EXPECT_EQ(w.btnCancel->text(), "&Cancel");
    EXPECT_TRUE(w.cmdAbout->font().bold());
    EXPECT_EQ(w.size(), QSize(471, 297));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
}
} // namespace

namespace {
// The controls that Tab reaches, in the order it reaches them, starting after the window.
QStringList tabStops(QWidget& w) {
    QStringList names;
    // The focus chain is a ring through the whole window, hidden pages included, so the walk ends
    // on returning to the window, and the filter keeps only what Tab can stop at now. The window
    // must be shown first, or isVisible() would drop every control.
    for (QWidget* x = w.nextInFocusChain(); x != &w; x = x->nextInFocusChain())
        if (x->isVisible() && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus))
            names << x->objectName();
    return names;
}

TEST_F(WizardTest, TheWindowOpensOnTheFirstChoiceAndTabFollowsEachPage) {
    frmBGATE& w = launcher();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.focusWidget(), w.optLikeToDo[0]);
    // In an exclusive group Tab stops only at the checked radio button, so optLikeToDo1 is absent
    // here and just optMode0 stands for the modes below. Back is missing because it is disabled on
    // this page.
    EXPECT_EQ(tabStops(w),
              (QStringList{"optLikeToDo0", "chkSpy", "cmdAbout", "btnNext", "btnCancel"}));
    w.btnNext->click();
    // In Race the score, the difficulty and the local players box are disabled, so Tab passes over
    // them.
    EXPECT_EQ(tabStops(w), (QStringList{"optMode0", "txtServerName", "chkList", "txtMaxPlayers",
                                        "chkLocal", "txtLevelFile", "btnLevel", "btnCopy",
                                        "cmdAbout", "btnBack", "btnNext", "btnCancel"}));
    w.btnBack->click();
    w.optLikeToDo[1]->click();
    w.btnNext->click();
    EXPECT_EQ(tabStops(w),
              (QStringList{"chkTSF", "cmdRefreshList", "lstServerList0", "lstServerList1",
                           "lstServerList2", "lstServerList3", "lstServerList4", "txtAddress",
                           "cmdAbout", "btnBack", "btnNext", "btnCancel", "chkOpen"}));
}
} // namespace
