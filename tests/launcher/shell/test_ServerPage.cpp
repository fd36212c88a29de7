// The server setup page: the mode table, the max-players check and the local players switch.
#include "support/LauncherFixture.h"

#include "ui/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Drives the server setup page of a real launcher window and reads the results back from its
// controls, or from the fixture's starter, which records each start with its arguments. Tests of
// the page's behaviour go through onServerPage(), which enters the page by the Next button.
// Entering already applies the Race row, so tests of the untouched values call launcher() alone.
// Finishing leaves the page open, which lets one test finish twice with different settings.
class ServerPageTest : public LauncherFixture {
protected:
    frmBGATE& onServerPage() {
        frmBGATE& w = launcher();
        // This has to come before the click that opens the page.
        w.wiz2->chkList->setValue(0); // serve unlisted: these tests are about the page
        w.btnNext->click();
        return w;
    }
};

TEST_F(ServerPageTest, EachModeAppliesItsRow) {
    frmBGATE& w = onServerPage();
    struct Row {
        int mode;
        const char* level;
        const char* score;
        bool scoreEnabled;
        bool difficulty;
        QLabel* picture;
    };
    // The order matters. Race is already chosen on entry, so starting with mode 2 makes each click
    // a real change. Cooperative writes no score of its own: its 100 is what mode 4 left in the
    // box, and placed right after Race it would show 5.
    const Row rows[] = {
        {2, "battle1.j2l", "10", true, false, w.imgBattle},
        {0, "race1.j2l", "5", false, false, w.imgRace},
        {3, "capture1.j2l", "10", true, false, w.imgCTF},
        {4, "treasur1.j2l", "100", true, false, w.imgTreas},
        {1, "share1.j2l", "100", false, true, w.imgCoop}, // Cooperative keeps the score
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // A name typed by the user must give way to the mode's own level on each click.
        w.wiz2->txtLevelFile->setText("picked.j2l");
        w.wiz2->optMode[r.mode]->click();
        EXPECT_EQ(w.wiz2->selectedMode(), r.mode);
        EXPECT_EQ(w.wiz2->txtLevelFile->text(), r.level);
        EXPECT_EQ(w.wiz2->txtPoints->text(), r.score);
        EXPECT_EQ(w.wiz2->txtPoints->isEnabled(), r.scoreEnabled);
        // The difficulty buttons are used from index 1 to 3, with 2 as Medium.
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w.wiz2->optDifficulty[i]->isEnabled(), r.difficulty);
        // QPixmap has no equality operator, so the pictures are compared pixel by pixel as images.
        EXPECT_EQ(w.imgSideBar->pixmap().toImage(), r.picture->pixmap().toImage());
    }
}

TEST_F(ServerPageTest, CooperativeKeepsATypedScoreAndSelectsMedium) {
    frmBGATE& w = onServerPage();
    w.wiz2->optMode[2]->click();
    w.wiz2->txtPoints->setText("25");
    // Medium is the designed choice, so another one is checked first; otherwise the later check
    // would pass even if Cooperative left the difficulty alone.
    w.wiz2->optDifficulty[3]->setChecked(true);
    w.wiz2->optMode[1]->click();
    EXPECT_EQ(w.wiz2->txtPoints->text(), "25");
    EXPECT_FALSE(w.wiz2->txtPoints->isEnabled());
    EXPECT_TRUE(w.wiz2->optDifficulty[2]->isChecked());
    // Going back to a mode with a score of its own replaces the typed 25 by 10.
    w.wiz2->optMode[2]->click();
    EXPECT_EQ(w.wiz2->txtPoints->text(), "10");
}

TEST_F(ServerPageTest, BeforeAnyModeTheDesignedValuesShow) {
    // The page is not entered here: that would apply the Race row and turn the designed score of
    // 10 into 5.
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz2->txtLevelFile->text(), "race1.j2l");
    EXPECT_EQ(w.wiz2->txtPoints->text(), "10");
    EXPECT_FALSE(w.wiz2->txtPoints->isEnabled());
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(w.wiz2->optDifficulty[i]->isEnabled());
    EXPECT_TRUE(w.wiz2->optDifficulty[2]->isChecked());
    EXPECT_TRUE(w.wiz2->chkList->isPressed());
    EXPECT_FALSE(w.wiz2->chkLocal->isChecked());
    EXPECT_FALSE(w.wiz2->txtLocalPlayers->isEnabled());
    EXPECT_EQ(w.wiz2->txtServerName->maxLength(), 21);
    EXPECT_EQ(w.wiz2->txtMaxPlayers->maxLength(), 2);
    EXPECT_EQ(w.wiz2->txtLocalPlayers->maxLength(), 2);
}

TEST_F(ServerPageTest, MaxPlayersIsCheckedWhenTheBoxLosesTheFocus) {
    frmBGATE& w = onServerPage();
    // A widget has the focus only in an active window, and the check under test runs when the
    // focus leaves the box.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The leading number decides: below 2, or no number at all, gives "2", and above 32 gives
    // "32". Text within the range stays exactly as typed, so "5a" reads as 5 and is kept, while
    // "a5" has no leading number and becomes "2". No entry is longer than two characters, because
    // setText would cut it to the box's maxLength.
    const struct {
        const char* typed;
        const char* after;
    } cases[] = {{"1", "2"},   {"0", "2"},   {"-5", "2"}, {".5", "2"},  {"ab", "2"},  {"", "2"},
                 {"33", "32"}, {"99", "32"}, {"2", "2"},  {"16", "16"}, {"32", "32"}, {"07", "07"},
                 {"5a", "5a"}, {" 9", " 9"}, {"a5", "2"}, {"1.", "2"},  {"+3", "+3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.wiz2->txtMaxPlayers->setFocus();
        ASSERT_TRUE(w.wiz2->txtMaxPlayers->hasFocus());
        w.wiz2->txtMaxPlayers->setText(QLatin1String(c.typed));
        EXPECT_EQ(w.wiz2->txtMaxPlayers->text(),
                  QLatin1String(c.typed)); // not checked while typing
        // Moving the focus to another box is what triggers the check; the next round takes it
        // back.
        w.wiz2->txtServerName->setFocus();
        EXPECT_EQ(w.wiz2->txtMaxPlayers->text(), QLatin1String(c.after));
    }
}

TEST_F(ServerPageTest, EnterFinishesWithTheCountAsTyped) {
    frmBGATE& w = onServerPage();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.wiz2->txtMaxPlayers->setFocus();
    w.wiz2->txtMaxPlayers->setText("40");
    // Return leaves the focus in the box, so the check on losing it does not run first and 40 goes
    // out although it is above 32.
    QTest::keyClick(w.wiz2->txtMaxPlayers, Qt::Key_Return);
    ASSERT_EQ(starter.starts.size(), 1u);
    // The blanks on both sides keep a longer number such as 400 from matching.
    EXPECT_TRUE(starter.starts[0].arguments.contains(" -MAXPLAYERS 40 "));
}

TEST_F(ServerPageTest, LocalPlayersSwitchOnlyChangesTheBox) {
    frmBGATE& w = onServerPage();
    // The box can be filled from code while it is disabled. Text that is no number shows that
    // switching neither clears nor corrects it.
    w.wiz2->txtLocalPlayers->setText("ab");
    const QColor face = w.palette().color(QPalette::Button);
    const QColor window = w.palette().color(QPalette::Base);
    // The disabled box takes the button colour as its background, the enabled one the normal text
    // background.
    EXPECT_EQ(w.wiz2->txtLocalPlayers->palette().color(QPalette::Disabled, QPalette::Base), face);
    w.wiz2->chkLocal->click();
    EXPECT_TRUE(w.wiz2->txtLocalPlayers->isEnabled());
    EXPECT_EQ(w.wiz2->txtLocalPlayers->palette().color(QPalette::Active, QPalette::Base), window);
    EXPECT_EQ(w.wiz2->txtLocalPlayers->text(), "ab");
    // The first finish has the switch on and the second has it off, so only the first may carry
    // -PLAYER, with the text unchanged.
    w.btnNext->click();
    w.wiz2->chkLocal->click();
    EXPECT_FALSE(w.wiz2->txtLocalPlayers->isEnabled());
    EXPECT_EQ(w.wiz2->txtLocalPlayers->palette().color(QPalette::Disabled, QPalette::Base), face);
    EXPECT_EQ(w.wiz2->txtLocalPlayers->text(), "ab");
    w.btnNext->click();
    ASSERT_EQ(starter.starts.size(), 2u);
    EXPECT_TRUE(starter.starts[0].arguments.endsWith(" -nospy -PLAYER ab"));
    EXPECT_TRUE(starter.starts[1].arguments.endsWith(" -nospy"));
}

TEST_F(ServerPageTest, ControlsSitWhereTheLayoutPutsThem) {
    // Positions are relative to each control's parent and are set without the window being shown.
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz2->optMode[0]->geometry(), QRect(8, 28, 56, 52));
    EXPECT_EQ(w.wiz2->optMode[4]->geometry(), QRect(264, 28, 57, 52));
    EXPECT_EQ(w.wiz2->txtServerName->geometry(), QRect(72, 88, 217, 21));
    EXPECT_EQ(w.wiz2->chkList->geometry(), QRect(296, 88, 25, 21));
    EXPECT_EQ(w.wiz2->lblIP->geometry(), QRect(72, 208, 217, 20));
    EXPECT_EQ(w.wiz2->optMode[0]->toolTip(), "Race - Make Jazz Go Somewhere Fast!");
    EXPECT_EQ(w.wiz2->chkList->toolTip(),
              "Toggles list server entry- When pressed, your server will be a \"public\" game, "
              "listed in the list servers.");
    EXPECT_EQ(w.wiz2->btnCopy->toolTip(), "Copy your IP addres to the clipboard.");
    EXPECT_EQ(w.wiz2->chkLocal->toolTip(),
              "Number of players on local computer. Incompatible with TSF.");
    EXPECT_EQ(w.wiz2->optDifficulty[2]->text(), "Med&ium");
}
} // namespace
