// The read and write-back ticks of Form1 with their real timers, against the real fake game.
#include "chattool/support/AnsweringBoxes.h"
#include "chattool/support/FakeChatGame.h"
#include "chattool/support/FormPicker.h"
#ifndef _WIN32
#include "chattool/support/NoPtraceCapability.h"
#include "chattool/support/ScopedLocale.h"
#endif
#include "accent/AccentedLine.h"
#include "chattool/support/OtherGames.h"
#include "chattool/support/WaitFor.h"
#include "codepage/CodePage.h"
#include "game/ChatLine.h"
#include "support/HexBytes.h"
#include "window/Form1.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

using glimmer::Form1;

namespace {

const QString kWindowNotFound = QStringLiteral("Window not found!");
const QString kNoHandle = QStringLiteral("Couldn't get a process handle!");

// The game's line as the tool shows it, in the tool's own code page.
QString fromGame(const std::string& bytes) {
    return glimmer::chatLineText(bytes, 0);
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

// Switched off, the write-back changes nothing the game holds: a line the game changed since
// the last read (typed over, emptied on sending) stays as the game has it.
TEST_F(Form1Ticks, SwitchedOffTheGamesLineIsNeverChanged) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.put(0, std::string("hello\0", 6));
    start();
    select(1);
    EXPECT_FALSE(form.glimmerIsOn());
    ASSERT_TRUE(waitFor([&] { return currentLine() == QStringLiteral("hello"); }));
    form.Timer1->stop();
    game.put(0, "HELLO");
    form.Effect_Timer();
    EXPECT_EQ(game.line(), "HELLO");
    game.put(0, std::string(1, '\0'));
    form.Effect_Timer();
    EXPECT_EQ(game.get(0, 6), std::string("\0ELLO\0", 6));
}

// A letter the player deleted, or the line the game emptied on sending, after the last read
// tick is not put back by the write-back, switched on or off.
TEST_F(Form1Ticks, ADeletionAfterTheLastReadIsNotUndone) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    start();
    form.Timer1->stop();
    form.Effect->stop();
    for (const int row : {0, 1}) {
        select(row);
        SCOPED_TRACE(row == 0 ? "on" : "off");
        game.put(0, std::string("hello you\0", 10));
        form.Timer1_Timer();
        game.put(8, std::string(1, '\0')); // "hello yo"
        form.Effect_Timer();
        EXPECT_EQ(game.line().size(), 8u) << game.line();
        form.Timer1_Timer();
        game.put(0, std::string(1, '\0')); // sent
        form.Effect_Timer();
        EXPECT_EQ(game.line(), "");
    }
}

// The player deletes letter after letter at random moments while both timers run: no write-back
// ever makes the game's line longer again.
TEST_F(Form1Ticks, LettersDeletedAtRandomMomentsAreNeverRestored) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    start();
    select(0);
    std::mt19937 random(21);
    int deletions = 0;
    int restored = 0;
    const QDeadlineTimer enough(6000);
    while (!enough.hasExpired()) {
        const std::string typed = "the quick brown fox jumps over the lazy dog, twice over!!";
        game.put(0, typed.substr(0, glimmer::ChatLineLength));
        for (std::size_t length = typed.size(); length-- > 0;) {
            game.put(long(length), std::string(1, '\0'));
            ++deletions;
            // A wait of up to a read tick and a half, ticks running meanwhile; the line is
            // watched all the while.
            const QDeadlineTimer next(std::uniform_int_distribution<int>(0, 15)(random));
            do {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                if (game.line().size() > length) {
                    ++restored;
                    game.put(long(length), std::string(1, '\0'));
                }
            } while (!next.hasExpired());
        }
    }
    EXPECT_EQ(restored, 0) << "of " << deletions << " deletions";
    EXPECT_GT(deletions, 200);
    EXPECT_TRUE(boxes.shown.empty());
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

// Switched off, every byte of the game's line stays as it is, those after its zero too.
TEST_F(Form1Ticks, SwitchedOffEveryByteOfTheGamesLineStaysAsItIs) {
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
        game.fill(0xEE);
        game.put(0, bytes + std::string(1, '\0'));
        const std::string before = game.get(-1, 60);
        ASSERT_TRUE(waitFor([&] { return currentLine() == fromGame(bytes); }));
        form.Effect_Timer();
        EXPECT_EQ(game.get(-1, 60), before);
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

// The player, switched off, types the chat line while the tool's list still has the keyboard
// (the last click went to the tool), a letter now and then. Both items begin "Set Glimmer to O",
// so a letter could only flip the list between them: typed text leaves the switch and the
// game's line alone.
TEST_F(Form1Ticks, LettersTypedIntoTheListLeaveTheSwitchAsThePlayerSetIt) {
    FakeChatGame game;
    ASSERT_TRUE(game.running());
    game.put(0, std::string("asot\0", 5));
    start();
    form.Timer1->stop();
    form.Effect->stop();
    // Keys further apart than this each start a search of their own, as a player's do.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(20);
    struct Case {
        const char* name;
        int row; // the player's click; -1 none
        bool on;
    };
    for (const Case& c :
         {Case{"never chosen", -1, false}, Case{"off", 1, false}, Case{"on", 0, true}}) {
        SCOPED_TRACE(c.name);
        form.List1->clearSelection();
        if (c.row >= 0)
            select(c.row);
        form.List1->setFocus();
        for (const QChar typed : QStringLiteral("asot sS O")) {
            SCOPED_TRACE(QString(typed).toStdString());
            QTest::qWait(40);
            QTest::keyClick(form.List1, typed.toLatin1());
            EXPECT_EQ(form.glimmerIsOn(), c.on);
            form.Timer1_Timer();
            form.Effect_Timer();
            if (!c.on) {
                EXPECT_EQ(game.line(), "asot");
            }
        }
        game.put(0, std::string("asot\0", 5));
    }
    QApplication::setKeyboardInputInterval(interval);
    // The keys that move the selection still choose, as they always did.
    select(1);
    QTest::keyClick(form.List1, Qt::Key_Up);
    EXPECT_TRUE(form.glimmerIsOn());
}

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
// A game started in a Polish or a Russian locale has its code page from Wine, whatever the tool's
// own: read in it, the game's line holds each accented form where the code page has it, else its
// best fit, else the letter as typed, and never a "?" that was not typed.
TEST_F(Form1Accents, AGameInAnotherCodePageSeesItsFormsBestFitsOrTheLetters) {
    SKIP_IF_OTHER_GAME_RUNNING();
    ASSERT_EQ(codepage::encode(u"å"), "\xE5") << "the tool's own code page is 1252";
    const struct {
        const char* locale;
        unsigned codePage;
        std::u32string seen[6];
    } players[] = {
        {"pl_PL.UTF-8",
         1250,
         {U"AäEeIiOoUuýÇçDdNnÝßPp$?!Š", U"ÁaÉeÍîÓóÚúyÇçDdNnÝßPp$?!Š", U"ÂâEëÎíÔôUuyÇçDdNnÝßPp$?!Š",
          U"AaËéIiOoÜüyÇçDdNnÝßPp$?!Š", U"ÄáËéIiÖöÜüyÇçDdNnÝßPp$?!Š",
          U"AaËéIiOoÜüyÇçDdNnÝßPp$?!Š"}},
        {"ru_RU.UTF-8",
         1251,
         {U"AaEeIiOoUuyCcDdNnYBPp$?!S", U"AaEeIiOoUuyCcDdNnYBPp$?!S", U"AaEeIiOoUuyCcDdNnYBPp$?!S",
          U"AaEeIiOoUuyCcDdNnYBPp$?!S", U"AaEeIiOoUuyCcDdNnYBPp$?!S",
          U"AaEeIiOoUuyCcDdNnYBPp$?!S"}},
    };
    for (const auto& player : players) {
        SCOPED_TRACE(player.locale);
        std::unique_ptr<FakeChatGame> started;
        {
            ScopedLocale locale(player.locale, "");
            started = std::make_unique<FakeChatGame>();
        }
        FakeChatGame& game = *started;
        ASSERT_TRUE(game.running());
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(n);
            accentInGame(game, n);
            const std::string line = game.get(0, static_cast<long>(typed.size()) + 1);
            EXPECT_EQ(line.back(), '\0') << "the line kept its length";
            const std::u16string text =
                codepage::decode(line.substr(0, typed.size()), player.codePage);
            EXPECT_EQ(QString::fromStdU16String(text).toStdU32String(), player.seen[n - 1]);
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// Draws that pick one form for the first line's worth of characters and another after it.
class TwoFormPicker : public glimmer::UniformSource {
public:
    TwoFormPicker(int first, int then, long firstDraws)
        : m_first(first), m_then(then), m_firstDraws(firstDraws) {}
    double next() override {
        FormPicker& picker = m_draws++ < m_firstDraws ? m_first : m_then;
        return picker.next();
    }

private:
    FormPicker m_first;
    FormPicker m_then;
    long m_firstDraws;
    long m_draws = 0;
};

// In Polish 1250 the second form of "a", "å", is not there and its best fit is "a" again: the
// line looks as typed after that tick, yet a later tick still draws for its letters.
TEST_F(Form1Accents, ALetterWhoseDrawnFormFellBackIsDrawnAgainOnLaterTicks) {
    SKIP_IF_OTHER_GAME_RUNNING();
    std::unique_ptr<FakeChatGame> started;
    {
        ScopedLocale locale("pl_PL.UTF-8", "");
        started = std::make_unique<FakeChatGame>();
    }
    FakeChatGame& game = *started;
    ASSERT_TRUE(game.running());
    const std::string typed = "aaaa";
    TwoFormPicker picker(2, 1, 6 * static_cast<long>(typed.size()));
    Form1 form(*access, boxes, picker, directory.path());
    form.List1->setCurrentRow(0); // on
    game.put(0, typed + std::string(1, '\0'));
    form.Timer1_Timer();
    form.Effect_Timer();
    ASSERT_EQ(game.get(0, 5), typed + std::string(1, '\0')) << "å falls back to a in 1250";
    form.Timer1_Timer();
    form.Effect_Timer();
    EXPECT_EQ(game.get(0, 5), std::string("\xE4\xE4\xE4\xE4\0", 5)) << "ä is in 1250";
}

// A line whose bytes no draw could make otherwise settles: the tick after the one that made it
// finds the same bytes and makes nothing anew (it takes no draw), as where every drawn form falls
// back to the letter typed. A line that a draw can change is made again on every tick, and what a
// line settles on still reaches the game.
TEST_F(Form1Accents, ALineNoDrawCouldChangeSettles) {
    SKIP_IF_OTHER_GAME_RUNNING();
    const std::string typed = "Quick Brown Fox? Hey! Pi";
    const struct {
        const char* locale;
        std::string line;
        bool settles;
        std::string written; // the game's line after the write-back
    } cases[] = {
        {"ru_RU.UTF-8", typed, true, typed},                // 1251
        {"el_GR.UTF-8", typed, true, typed},                // 1253
        {"th_TH.UTF-8", typed, true, typed},                // 874
        {"hi_IN.UTF-8", typed, true, typed},                // UTF-8
        {"ru_RU.UTF-8", "so is", true, "$o i$"},            // one form of its own: "$"
        {"pl_PL.UTF-8", "aaaa", false, "\xE4\xE4\xE4\xE4"}, // "ä", "å" as "a", "â", ...
        {"en_US.UTF-8", "Hey", false, "H\xEA\xFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + (" " + c.line));
        std::unique_ptr<FakeChatGame> started;
        {
            ScopedLocale locale(c.locale, "");
            started = std::make_unique<FakeChatGame>();
        }
        FakeChatGame& game = *started;
        ASSERT_TRUE(game.running());
        FormPicker picker(1);
        Form1 form(*access, boxes, picker, directory.path());
        form.List1->setCurrentRow(0); // on
        game.put(0, c.line + std::string(1, '\0'));
        const long draws = 6 * static_cast<long>(c.line.size());
        form.Timer1_Timer();
        ASSERT_EQ(picker.draws(), draws);
        form.Timer1_Timer();
        form.Timer1_Timer();
        EXPECT_EQ(picker.draws(), c.settles ? draws : 3 * draws);
        form.Effect_Timer();
        const auto size = static_cast<long>(c.line.size());
        EXPECT_EQ(hexBytes(game.get(0, size + 1)), hexBytes(c.written + std::string(1, '\0')));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

#endif

// Switched off, the line of a game in a code page whose conversions are no plain byte table
// comes back byte for byte, bytes that are no character of it included; switched on in UTF-8,
// the accented line keeps the game's zero and its length. On Linux the game is started in each
// locale; on Windows the game has the system's code page, so ctest runs this once in each.
TEST_F(Form1Accents, AGamesBytesStayInEveryCodePage) {
    SKIP_IF_OTHER_GAME_RUNNING();
    const struct {
        unsigned codePage;
        const char* locale;
        std::string line;
        bool on;
        std::string after; // the game's bytes after the tool's read and write-back
    } cases[] = {
        {1258, "vi_VN.UTF-8", "\x78\x61\xEC ho\xD2 a\xDE", false, ""},
        {932, "ja_JP.UTF-8",
         "\x87\x90\xED\x40 \x83"
         "a \xFA\x5C\x81",
         false, ""},
        {65001, "hi_IN.UTF-8", "\xFF\xC3 \xE2\x82 \xED\xA0\x80 \xC3\xA9", false, ""},
        {65001, "hi_IN.UTF-8", "Hay you", true, "Hay you"},
        {65001, "hi_IN.UTF-8", "sassy \xC3\xA9", true, "$a$$y \xC3\xA9"},
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + (" " + c.line));
        std::unique_ptr<FakeChatGame> started;
#ifdef _WIN32
        if (GetACP() != c.codePage)
            continue;
        started = std::make_unique<FakeChatGame>();
#else
        {
            ScopedLocale locale(c.locale, "");
            started = std::make_unique<FakeChatGame>();
        }
#endif
        ++ran;
        FakeChatGame& game = *started;
        ASSERT_TRUE(game.running());
        game.fill(0xEE);
        game.put(0, c.line + std::string(1, '\0'));
        const std::string before = game.get(-1, 60);
        glimmer::RunGenerator random;
        Form1 form(*access, boxes, random, directory.path());
        form.List1->setCurrentRow(c.on ? 0 : 1);
        form.Timer1_Timer();
        form.Effect_Timer();
        if (c.on) {
            EXPECT_EQ(game.get(0, long(c.after.size()) + 1), c.after + std::string(1, '\0'));
            EXPECT_EQ(game.get(long(c.after.size()) + 1, 10),
                      before.substr(c.after.size() + 2, 10));
        } else {
            EXPECT_EQ(game.get(-1, 60), before);
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
    if (ran == 0)
        GTEST_SKIP() << "no case is in this system's code page, " << codepage::systemCodePage();
}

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
    EXPECT_NE(errors.str().find("process_vm_readv"), std::string::npos) << errors.str();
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
    // When each box was answered: the rest is measured from there, as late as a busy
    // machine makes it.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> answered;
    boxes.whenShown = [&] { answered.push_back(clock.elapsed()); };
    start();
    ASSERT_TRUE(waitFor([&] { return answered.size() == 1; }));
    // Inside the rest the close box is there to be clicked.
    QTest::qWait(Form1::kHandleRetryPauseMs / 3);
    const qint64 clicked = clock.elapsed();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(130, 6)); // the close box
    EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }));
    for (size_t i = 1; i < answered.size(); ++i)
        EXPECT_GE(answered[i] - answered[i - 1], Form1::kHandleRetryPauseMs) << "box " << i;
    if (clicked - answered[0] < Form1::kHandleRetryPauseMs) {
        EXPECT_EQ(boxes.count(kNoHandle), 1) << "a box came before the click, inside the rest";
    }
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
