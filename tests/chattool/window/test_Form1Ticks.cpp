// The read and write-back ticks of Form1 with their real timers, against the real fake game.
#include "chattool/support/AnsweringBoxes.h"
#include "chattool/support/FakeChatGame.h"
#ifndef _WIN32
#include "chattool/support/NoPtraceCapability.h"
#include "chattool/support/ScopedLocale.h"
#endif
#include "chattool/support/OtherGames.h"
#include "chattool/support/WaitFor.h"
#include "text/CodePage.h"
#include "window/Form1.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>
#include <sstream>

using glimmer::Form1;

namespace {

const QString kWindowNotFound = QStringLiteral("Window not found!");
const QString kNoHandle = QStringLiteral("Couldn't get a process handle!");

QString fromGame(const std::string& bytes) {
    return glimmer::fromAnsi(bytes);
}

bool isAccentedHello(const QString& line) {
    return line.size() == 5 && line[0] == u'h' && QStringLiteral("êèëé").contains(line[1]) &&
           line[2] == u'l' && line[3] == u'l' && QStringLiteral("òóôõöø").contains(line[4]);
}

class Form1Ticks : public ::testing::Test {
protected:
    Form1Ticks() : form(*access, boxes, random, emptyDirectory.path()) {}
    void SetUp() override { SKIP_IF_OTHER_GAME_RUNNING(); }

    void start() {
        ASSERT_FALSE(form.Form_Load());
        form.show();
    }
    void select(int row) {
        QListWidgetItem* item = form.List1->item(row);
        QTest::mouseClick(form.List1->viewport(), Qt::LeftButton, {},
                          form.List1->visualItemRect(item).center());
    }
    QString currentLine() const { return form.Text1->text(); }
    // Puts the line into the game and starts the tool; true once the tool shows the line.
    bool startOnLine(FakeChatGame& game, const std::string& line) {
        game.put(0, line + '\0');
        start();
        return waitFor([&] { return currentLine() == fromGame(line); });
    }

    QTemporaryDir emptyDirectory;
    std::unique_ptr<glimmer::GameAccess> access = glimmer::makeGameAccess();
    glimmer::RunGenerator random;
    AnsweringBoxes boxes;
    Form1 form;
};

TEST_F(Form1Ticks, SwitchedOnTheTypedLineComesBackAccentedInTheGame) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.put(0, std::string("hello\0", 6));
    start();
    EXPECT_FALSE(form.glimmerIsOn());
    select(0);
    EXPECT_TRUE(form.glimmerIsOn());
    ASSERT_TRUE(waitFor([&] { return isAccentedHello(fromGame(game.line())); }))
        << "the game holds " << game.line();
    EXPECT_EQ(currentLine(), fromGame(game.line()));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Form1Ticks, SwitchedOffTheLineIsKeptAsReadAndWrittenBack) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.put(0, std::string("hello\0", 6));
    start();
    select(1);
    EXPECT_FALSE(form.glimmerIsOn());
    ASSERT_TRUE(waitFor([&] { return currentLine() == QStringLiteral("hello"); }));
    // With no read in between, the write-back rewrites the bytes the last read found.
    form.Timer1->stop();
    game.put(0, "HELLO");
    form.Effect_Timer();
    EXPECT_EQ(game.line(), "hello");
}

TEST_F(Form1Ticks, TurningOnAccentsTheWholeLineAndTurningOffLeavesItAsItIs) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    ASSERT_TRUE(startOnLine(game, "hello"));
    EXPECT_EQ(game.line(), "hello");

    select(0);
    ASSERT_TRUE(waitFor([&] { return isAccentedHello(fromGame(game.line())); }));
    const std::string accented = game.line();

    select(1);
    game.put(5, std::string(" you\0", 5));
    ASSERT_TRUE(waitFor([&] { return currentLine() == fromGame(accented + " you"); }));
    form.Effect_Timer();
    EXPECT_EQ(game.line(), accented + " you");
}

TEST_F(Form1Ticks, EveryByteOfTheGamesLineComesBackAsItWas) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    start();
    form.Effect->stop();
    for (int first = 1; first < 256; first += 57) {
        std::string bytes;
        for (int b = first; b < first + 57 && b < 256; ++b) {
            bytes.push_back(static_cast<char>(b));
        }
        SCOPED_TRACE(first);
        game.fill(0);
        game.put(0, bytes);
        ASSERT_TRUE(waitFor([&] { return currentLine() == fromGame(bytes); }));
        form.Timer1->stop();
        game.put(0, std::string(bytes.size(), '.'));
        form.Effect_Timer();
        EXPECT_EQ(game.line(), bytes);
        form.Timer1->start();
    }
}

TEST_F(Form1Ticks, TheSwitchFollowsEveryChangeOfTheSelection) {
    EXPECT_FALSE(form.glimmerIsOn());
    select(0);
    EXPECT_TRUE(form.glimmerIsOn());
    QTest::keyClick(form.List1, Qt::Key_Down);
    EXPECT_FALSE(form.glimmerIsOn());
    QTest::keyClick(form.List1, Qt::Key_Up);
    EXPECT_TRUE(form.glimmerIsOn());
    form.List1->clearSelection();
    EXPECT_FALSE(form.glimmerIsOn());
    form.List1->setCurrentRow(0);
    EXPECT_TRUE(form.glimmerIsOn());
    select(1);
    EXPECT_FALSE(form.glimmerIsOn());
}

// Gives each of the six draws of a character the value that picks its n-th form.
class FormPicker : public glimmer::UniformSource {
public:
    explicit FormPicker(int n) : m_n(n) {}
    double next() override {
        static constexpr int ranges[6] = {6, 4, 4, 6, 4, 2};
        const int range = ranges[m_draws++ % 6];
        return (std::min(m_n, range) - 0.5) / range;
    }

private:
    int m_n;
    long m_draws = 0;
};

// The accents of a line the player typed in the game, form by form.
class Form1Accents : public ::testing::Test {
protected:
    // One of each character the accents give other forms to.
    const std::string typed = "AaEeIiOoUuyCcDdNnYBPps?!S";

    // A Form1 set on, with draws that pick the n-th form of each character, reads the typed
    // line from the game and writes it back: what it read, accented.
    QString accentInGame(FakeChatGame& game, int n) {
        FormPicker picker(n);
        Form1 form(*access, boxes, picker, directory.path());
        form.List1->setCurrentRow(0); // on
        game.put(0, typed + std::string(1, '\0'));
        form.Timer1_Timer();
        form.Effect_Timer();
        return form.Text1->text();
    }

    std::unique_ptr<glimmer::GameAccess> access = glimmer::makeGameAccess();
    AnsweringBoxes boxes;
    QTemporaryDir directory;
};

// Every character that the accents produce reaches the game as its Windows-1252 byte: the code
// point itself, but 0x8A for S with caron.
TEST_F(Form1Accents, EveryFormReachesTheGameAsItsWindows1252Byte) {
    SKIP_IF_OTHER_GAME_RUNNING();
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    const std::u32string forms[6] = {U"ÀäÈêÌïÒòÙùýÇçÐðÑñÝßÞþ$¿¡Š", U"ÁåÉèÍîÓóÚúÿÇçÐðÑñÝßÞþ$¿¡Š",
                                     U"ÂâÊëÎíÔôÛûÿÇçÐðÑñÝßÞþ$¿¡Š", U"ÃãËéÏìÕõÜüÿÇçÐðÑñÝßÞþ$¿¡Š",
                                     U"ÄáËéÏìÖöÜüÿÇçÐðÑñÝßÞþ$¿¡Š", U"ÅàËéÏìØøÜüÿÇçÐðÑñÝßÞþ$¿¡Š"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(accentInGame(game, n).toStdU32String(), forms[n - 1]);
        std::string expected;
        for (const char32_t c : forms[n - 1])
            expected.push_back(static_cast<char>(c == U'Š' ? 0x8A : c));
        EXPECT_EQ(game.get(0, static_cast<long>(typed.size()) + 1),
                  expected + std::string(1, '\0'));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

#ifndef _WIN32
// A game started in a Polish locale has the code page 1250 from Wine, whatever the tool's own:
// decoding its line with that, the game sees each accented form where 1250 has it, else "?".
TEST_F(Form1Accents, AGameInAnotherCodePageSeesTheFormsItHasAndQuestionMarks) {
    SKIP_IF_OTHER_GAME_RUNNING();
    ASSERT_EQ(glimmer::toAnsi(QStringLiteral("å")), "\xE5") << "the tool's own code page is 1252";
    std::unique_ptr<FakeChatGame> started;
    {
        ScopedLocale polish("pl_PL.UTF-8", "");
        started = std::make_unique<FakeChatGame>();
    }
    FakeChatGame& game = *started;
    ASSERT_TRUE(game.running());
    // As the game decodes its line with 1250, for each of the six draws.
    const std::u32string seen[6] = {U"?ä????????ýÇç????Ýß??$??Š", U"Á?É?ÍîÓóÚú?Çç????Ýß??$??Š",
                                    U"Ââ?ëÎíÔô???Çç????Ýß??$??Š", U"??Ëé????Üü?Çç????Ýß??$??Š",
                                    U"ÄáËé??ÖöÜü?Çç????Ýß??$??Š", U"??Ëé????Üü?Çç????Ýß??$??Š"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        accentInGame(game, n);
        const std::string line = game.get(0, static_cast<long>(typed.size()));
        EXPECT_EQ(glimmer::fromAnsi(line, 1250).toStdU32String(), seen[n - 1]);
    }
    EXPECT_TRUE(boxes.shown.empty());
}
#endif

// The player types while the tool runs on its own timers: each letter is read by a read tick
// before the next comes, the write-backs in between put the accented letters into the game,
// and in the end the game holds the whole word accented.
TEST_F(Form1Ticks, ALineTypedLetterByLetterComesBackAccentedInTheGame) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.put(0, std::string(1, '\0'));
    start();
    select(0);
    const std::string word = "hello";
    for (std::size_t typed = 0; typed < word.size(); ++typed) {
        // The letter goes after what the game holds now, accented or not, as the game does.
        const long at = static_cast<long>(game.line().size());
        game.put(at, word.substr(typed, 1) + std::string(1, '\0'));
        ASSERT_TRUE(waitFor([&] { return currentLine().size() == qsizetype(at + 1); }))
            << "the letter " << typed << " was not read; the tool holds "
            << currentLine().toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return isAccentedHello(fromGame(game.line())); }))
        << "the game holds " << game.line();
    EXPECT_EQ(currentLine(), fromGame(game.line()));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Form1Ticks, AWriteBackBeforeAnyReadWritesNothing) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.fill(0xEE);
    game.put(0, std::string("abc\0", 4));
    const std::string before = game.get(-1, 59);
    form.Effect_Timer(); // no read tick has run: the current line is empty
    EXPECT_EQ(game.get(-1, 59), before);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Form1Ticks, NoGameAtStartShowsWindowNotFoundOnceAndEndsTheTool) {
    start();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }));
    QTest::qWait(50);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, QStringLiteral("Glimmer Chat"));
    EXPECT_EQ(boxes.shown[0].second, kWindowNotFound);
    EXPECT_EQ(boxes.mostOpenAtOnce, 1);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(form.Effect->isActive());
}

TEST_F(Form1Ticks, AGameThatEndsEndsTheTool) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    ASSERT_TRUE(startOnLine(game, "bye"));
    game.kill();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(boxes.count(kWindowNotFound), 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// A game that the tool may not open: the kernel's ptrace guard, which only Linux has.
#ifndef _WIN32
TEST_F(Form1Ticks, AGameThatCannotBeOpenedShowsTheBoxAgainAndTheToolGoesOn) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.put(0, std::string("new\0", 4));
    // This test is about the read tick trying again; a current line there already stays.
    form.Effect->stop();
    form.Text1->setText(QStringLiteral("kept"));
    std::ostringstream errors;
    std::streambuf* standardError = std::cerr.rdbuf(errors.rdbuf());
    {
        NoPtraceCapability likeAnyUser;
        ASSERT_EQ(game.command("guard"), "ok");
        start();
        EXPECT_TRUE(waitFor([&] { return boxes.count(kNoHandle) >= 3; }, 15000));
        EXPECT_EQ(currentLine(), QStringLiteral("kept"));
        ASSERT_EQ(game.command("unguard"), "ok");
    }
    std::cerr.rdbuf(standardError);

    EXPECT_TRUE(waitFor([&] { return currentLine() == QStringLiteral("new"); }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.mostOpenAtOnce, 1) << "boxes stacked up";
    EXPECT_EQ(boxes.count(kWindowNotFound), 0);
    EXPECT_NE(errors.str().find("/mem"), std::string::npos) << errors.str();
    EXPECT_NE(errors.str().find("wine glimmerchat.exe"), std::string::npos) << errors.str();
}

// Like a Windows process handle, the one the tool holds keeps the rights it was opened with.
TEST_F(Form1Ticks, AGameThatGuardsItsMemoryOnceOpenedIsStillReadAndWritten) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    ASSERT_TRUE(startOnLine(game, "hello"));
    NoPtraceCapability likeAnyUser;
    ASSERT_EQ(game.command("guard"), "ok");
    select(0);
    EXPECT_TRUE(waitFor([&] { return isAccentedHello(fromGame(game.line())); }))
        << "the game holds " << game.line();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Form1Ticks, AfterTheHandleBoxTheTicksRestSoTheToolCanBeClosed) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    NoPtraceCapability likeAnyUser;
    ASSERT_EQ(game.command("guard"), "ok");
    start();
    ASSERT_TRUE(waitFor([&] { return boxes.count(kNoHandle) == 1; }));
    // Well inside the rest: no second box yet, and the close box is there to be clicked.
    QTest::qWait(Form1::kHandleRetryPauseMs / 3);
    EXPECT_EQ(boxes.count(kNoHandle), 1);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(130, 6)); // the close box
    EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }, 300));
    EXPECT_EQ(boxes.count(kNoHandle), 1);
}

TEST_F(Form1Ticks, AGameThatEndsWhileABoxIsOpenEndsTheToolAfterIt) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    NoPtraceCapability likeAnyUser;
    ASSERT_EQ(game.command("guard"), "ok");
    boxes.whenShown = [&] {
        if (boxes.count(kNoHandle) == 2) {
            game.kill();
        }
    };
    start();
    ASSERT_TRUE(waitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(boxes.count(kNoHandle), 2);
    EXPECT_EQ(boxes.count(kWindowNotFound), 1);
    EXPECT_EQ(boxes.mostOpenAtOnce, 1);
}

#endif

} // namespace
