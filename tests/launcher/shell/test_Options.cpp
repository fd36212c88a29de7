// The player's options: loaded at start-up, saved at shutdown, bad stored values passed over.
#include "support/Files.h"
#include "support/LauncherFixture.h"

#include "settings/LauncherSettings.h"
#include "settings/SettingsStore.h"
#include "shell/Options.h"
#include "shell/SingleInstance.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
// Checks how stored text becomes the state of the launcher's boxes and how that state is written
// back when the window closes. The mapping tests call the Options functions directly. The window
// tests fill the store, start a launcher, read or change its controls, close it and look at the
// store again, so the order of those steps matters. Others compare the bytes of a handwritten
// store before and after a run. The last test starts the real program with a store path that is
// not a regular file.
TEST(OptionsMapping, ToggleStates) {
    const struct {
        const char* text;
        // Empty means the text is refused. Only whole numbers from 0 to 2 are taken: " 1" passes
        // with its leading space, while "1.5" and a number too large for an int do not.
        std::optional<int> state;
    } cases[] = {{"0", 0},   {"1", 1},  {"2", 2}, {" 1", 1},   {"3", {}},
                 {"-1", {}}, {"x", {}}, {"", {}}, {"1.5", {}}, {"99999999999", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Options::toggleState(QLatin1String(c.text)), c.state);
    }
}

// Stored difficulties count from 0 and the buttons from 1, so "2" selects button 3, and
// difficultyText(3) gives "2" back. Text outside "0" to "2" falls to button 2, the same one a
// first start selects.
TEST(OptionsMapping, DifficultyAndSpy) {
    EXPECT_EQ(Options::difficultyButton("0"), 1);
    EXPECT_EQ(Options::difficultyButton("1"), 2);
    EXPECT_EQ(Options::difficultyButton("2"), 3);
    for (const char* other : {"7", "-1", "x", "", "3"})
        EXPECT_EQ(Options::difficultyButton(QLatin1String(other)), 2) << other;
    // Only "1" checks the box. Unlike the toggles, a "2" here counts as unchecked.
    EXPECT_TRUE(Options::spyChecked("1"));
    for (const char* other : {"0", "3", "2", "x", ""})
        EXPECT_FALSE(Options::spyChecked(QLatin1String(other))) << other;
    EXPECT_EQ(Options::difficultyText(1), "0");
    EXPECT_EQ(Options::difficultyText(3), "2");
}

// Values must be stored before launcher() is called, because the window takes its options from the
// store as it starts.
class OptionsTest : public LauncherFixture {};

TEST_F(OptionsTest, FirstStartGivesTheDefaults) {
    frmBGATE& w = launcher();
    EXPECT_TRUE(w.wiz2->chkList->isPressed());
    EXPECT_TRUE(w.wiz3->chkOpen->isPressed());
    EXPECT_FALSE(w.wiz3->chkTSF->isPressed());
    EXPECT_EQ(w.wiz2->txtMaxPlayers->text(), "16");
    EXPECT_EQ(w.wiz2->txtLocalPlayers->text(), "1");
    EXPECT_TRUE(w.wiz2->optDifficulty[2]->isChecked());
    EXPECT_FALSE(w.chkSpy->isChecked());
    EXPECT_TRUE(messages.boxes.empty());
}

// A bad value is not the same as a missing one. With no Exit stored, chkOpen starts pressed, as
// the first start shows; with "x" stored it keeps its designed state, released.
TEST_F(OptionsTest, BadStoredValuesArePassedOver) {
    store("Options/Public", "x");
    store("Options/Exit", "x");
    store("Options/TSF", "5");
    store("Options/Coop", "7");
    store("Options/Spy", "3");
    store("Options/MaxPlayers", "99");
    store("Options/LocalPlayers", "ab");
    store("Options/ServerName", "A name far longer than twenty-one characters");
    frmBGATE& w = launcher();
    EXPECT_TRUE(w.wiz2->chkList->isPressed());  // designed: pressed
    EXPECT_FALSE(w.wiz3->chkOpen->isPressed()); // designed: released
    EXPECT_FALSE(w.wiz3->chkTSF->isPressed());
    EXPECT_TRUE(w.wiz2->optDifficulty[2]->isChecked());
    EXPECT_FALSE(w.chkSpy->isChecked());
    EXPECT_EQ(w.wiz2->txtMaxPlayers->text(), "99"); // limited only when the box loses the focus
    EXPECT_EQ(w.wiz2->txtLocalPlayers->text(), "ab");
    // The name is cut to its first 21 characters, so the text ends inside the word "than".
    EXPECT_EQ(w.wiz2->txtServerName->text(), "A name far longer tha");
}

// Coop "2" selects button 3 even while the difficulty buttons are disabled. Choosing optMode[1]
// enables them and goes back to button 2, so the stored choice does not outlast that click.
TEST_F(OptionsTest, StoredHardShowsOnDisabledButtonsUntilCooperative) {
    store("Options/Coop", "2");
    frmBGATE& w = launcher();
    EXPECT_TRUE(w.wiz2->optDifficulty[3]->isChecked());
    EXPECT_FALSE(w.wiz2->optDifficulty[3]->isEnabled());
    w.btnNext->click();
    w.wiz2->optMode[1]->click();
    EXPECT_TRUE(w.wiz2->optDifficulty[2]->isChecked());
    EXPECT_TRUE(w.wiz2->optDifficulty[3]->isEnabled());
}

// An empty name that is present in the store counts as a value and is shown as it is.
TEST_F(OptionsTest, AnEmptyStoredNameStaysEmpty) {
    store("Options/ServerName", "");
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz2->txtServerName->text(), "");
}

TEST_F(OptionsTest, ChoicesSurviveARestart) {
    // Put there to be overwritten: the save must replace it with the address of the list server in
    // use.
    store("Options/WhichServer", "elsewhere.example");
    // A key outside the Options section, to show that saving the options leaves the other settings
    // alone.
    store("Settings/GameRunner", "keep-me");
    {
        frmBGATE& w = launcher();
        w.btnNext->click();
        w.wiz2->optMode[1]->click();
        // Must follow the click on optMode[1], which selects button 2 and would undo an earlier
        // choice.
        w.wiz2->optDifficulty[3]->setChecked(true);
        // Both toggles start pressed, so one click each releases them and "0" is saved for Public
        // and Exit.
        w.wiz2->chkList->click();
        w.wiz3->chkOpen->click();
        w.chkSpy->setChecked(true);
        w.wiz2->txtServerName->setText("Rabbit Hole");
        w.wiz2->txtMaxPlayers->setText("8");
        w.wiz2->txtLocalPlayers->setText("3");
        w.btnCancel->click();
    }
    EXPECT_EQ(stored("Options/Coop"), "2");
    EXPECT_EQ(stored("Options/Public"), "0");
    EXPECT_EQ(stored("Options/Exit"), "0");
    EXPECT_EQ(stored("Options/TSF"), "0");
    EXPECT_EQ(stored("Options/Spy"), "1");
    EXPECT_EQ(stored("Options/ServerName"), "Rabbit Hole");
    EXPECT_EQ(stored("Options/MaxPlayers"), "8");
    EXPECT_EQ(stored("Options/LocalPlayers"), "3");
    EXPECT_EQ(stored("Options/WhichServer"), "127.255.255.254"); // always the list server in use
    EXPECT_EQ(stored("Settings/GameRunner"), "keep-me");

    // The second start reads what the first one saved, so this half checks loading against saving.
    frmBGATE& again = launcher();
    EXPECT_TRUE(again.wiz2->optDifficulty[3]->isChecked());
    EXPECT_FALSE(again.wiz2->chkList->isPressed());
    EXPECT_FALSE(again.wiz3->chkOpen->isPressed());
    EXPECT_TRUE(again.chkSpy->isChecked());
    EXPECT_EQ(again.wiz2->txtServerName->text(), "Rabbit Hole");
    EXPECT_EQ(again.wiz2->txtMaxPlayers->text(), "8");
    EXPECT_EQ(again.wiz2->txtLocalPlayers->text(), "3");
}

TEST_F(OptionsTest, EveryWayOfClosingSaves) {
    const struct {
        const char* name;
        void (*close)(frmBGATE&);
    } ways[] = {
        {"cancel", [](frmBGATE& w) { w.btnCancel->click(); }},
        {"close box", [](frmBGATE& w) { w.close(); }},
        {"escape", [](frmBGATE& w) { w.reject(); }},
        {"client start",
         [](frmBGATE& w) {
             w.wiz3->chkOpen->setValue(0);
             w.optLikeToDo[1]->click();
             w.btnNext->click();
             // The first click opens the connect page, the second starts the client from it.
             w.btnNext->click();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A fresh store for each way, so that a name saved by the way before cannot pass for this
        // one's. The list server address goes with the file and has to be put back.
        QFile::remove(storePath());
        store("Settings/PrimaryListServer", "127.255.255.254");
        frmBGATE& w = launcher();
        // Each way saves its own name, which shows that the value found came from this close.
        w.wiz2->txtServerName->setText(QLatin1String(way.name));
        way.close(w);
        EXPECT_EQ(stored("Options/ServerName"), QLatin1String(way.name));
    }
}

TEST_F(OptionsTest, AnUnreadableLineCostsOnlyItself) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the store is the registry there, with no file to write by hand";
#endif
    // Options is split in two around the damage. MaxPlayers comes from the first part and Coop
    // from the second, so reading has to go on past the bad lines and join sections of the same
    // name.
    const QByteArray garbage("[Options]\nMaxPlayers=7\n[Settings\n\x01\x02\xff=\nSpy=1\n"
                             "just words\n[Settings]\nGameRunner=keep-me\n[Options]\nCoop=2\n");
    ASSERT_TRUE(writeFile(storePath(), garbage));
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz2->txtMaxPlayers->text(), "7");
    EXPECT_TRUE(w.wiz2->optDifficulty[3]->isChecked());
    EXPECT_FALSE(w.chkSpy->isChecked()); // under the header "[Settings", as the library reads it
    EXPECT_EQ(LauncherSettings::gameRunner(), "keep-me");
    w.btnCancel->click();
    // The unreadable lines stay where they were, so that every line keeps its section, and are
    // kept aside as well.
    const QByteArray after = readFile(storePath());
    // Keys that were missing are added at the end of the first [Options] part, before the broken
    // header. Added after it, they would belong to another section.
    EXPECT_TRUE(after.startsWith("[Options]\nMaxPlayers=7\nTSF=0\nExit=1\n")) << after.constData();
    // The search text has no closing bracket, so it finds the broken header and not the later
    // [Settings]. Everything from there on must be unchanged, byte for byte.
    EXPECT_TRUE(after.endsWith(garbage.mid(garbage.indexOf("[Settings\n")))) << after.constData();
    // Only lines that are neither a header nor a key with "=" are copied. The line of control
    // bytes has an "=" and is left out.
    EXPECT_EQ(readFile(SettingsStore::unreadableCopyName(storePath())), "[Settings\njust words\n");
    EXPECT_TRUE(SettingsStore().malformed());
}

TEST_F(OptionsTest, ShutdownLeavesTheSettingsAndCommentsAsWritten) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the store is the registry there, with no file to write by hand";
#endif
    // Comments, CRLF line ends, spaces around "=", quotes and doubled backslashes are mixed here,
    // because a store rewritten from its parsed values would lose them.
    const QByteArray settings("; my launcher\r\n[Settings]\r\nPrimaryListServer=127.255.255.254\r\n"
                              "GameDirectory=/games/Jazz,2\r\n"
                              "# the runner\r\nGameRunner = wine , --debug\r\n"
                              "WebSite=\"quoted, value\"\r\nWinePrefix=C:\\\\odd\\\\path\r\n\r\n");
    ASSERT_TRUE(
        writeFile(storePath(), settings + "[Options]\r\nServerName=Tom, Jerry\r\n; keep\r\n"));
    // A comma does not split a value into a list, quoted or not.
    EXPECT_EQ(LauncherSettings::gameDirectory(), "/games/Jazz,2");
    // Spaces around the "=" are dropped, those inside the value are kept.
    EXPECT_EQ(LauncherSettings::gameRunner(), "wine , --debug");
    EXPECT_EQ(LauncherSettings::webSite(), "quoted, value");
    // Read as written, though no Wine prefix can be named so.
    EXPECT_EQ(SettingsStore().value("Settings", "WinePrefix"), "C:\\odd\\path");
    EXPECT_EQ(LauncherSettings::winePrefix(), QString());
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz2->txtServerName->text(), "Tom, Jerry");
    // The outer spaces, the semicolon and the quotes cannot be written bare, so the saved line
    // must be quoted, with each inner quote escaped by a backslash.
    w.wiz2->txtServerName->setText(" Tom; \"Jerry\" ");
    w.btnCancel->click();
    const QByteArray after = readFile(storePath());
    // The changed name is replaced on its own line, above the comment that followed it. New keys
    // come after that comment and use the file's CRLF line ends.
    EXPECT_TRUE(after.startsWith(settings + "[Options]\r\nServerName=\" Tom; \\\"Jerry\\\" \"\r\n"
                                            "; keep\r\nTSF=0\r\n"))
        << after.constData();
    EXPECT_TRUE(after.endsWith("Spy=0\r\n")) << after.constData();
    EXPECT_EQ(stored("Options/ServerName"), " Tom; \"Jerry\" "); // the library reads it too
    EXPECT_EQ(launcher().wiz2->txtServerName->text(), " Tom; \"Jerry\" ");
}

// The number at the start of the text decides. "4e1" is 40 and becomes "32"; "-" has no number and
// becomes "2". Text within the limits is kept as typed, words and fraction included, so "1.5"
// stays while "1.0" is raised to "2".
TEST(OptionsMapping, MaxPlayersReadsTheLeadingNumber) {
    const struct {
        const char* text;
        const char* after;
    } cases[] = {{"4e1", "32"},  {"12 players", "12 players"},
                 {"-", "2"},     {"1.5", "1.5"},
                 {"1.0", "2"},   {"32.0", "32.0"},
                 {"32.5", "32"}, {"\t7", "\t7"}};
    for (const auto& c : cases)
        EXPECT_EQ(Options::checkedMaxPlayers(QLatin1String(c.text)), QLatin1String(c.after))
            << c.text;
}

TEST_F(OptionsTest, MalformedStores) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the store is the registry there, with no file to write by hand";
#endif
    // A header without its closing bracket or a line without "=" makes a store malformed. An empty
    // file, comments, blank lines and a leading byte order mark do not.
    const struct {
        const char* text;
        bool malformed;
    } cases[] = {{"", false},
                 {"[Options]\nMaxPlayers=7\n; note\n\n[Settings]\nWebSite=x\n", false},
                 {"[Options\nMaxPlayers=7\n", true},
                 {"[Options]\njust words\n", true},
                 {"[Options]\nName=a\x01b\n", false}, // read as the library reads it
                 {"\xEF\xBB\xBF[Options]\nMaxPlayers=7\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(writeFile(storePath(), c.text));
        EXPECT_EQ(SettingsStore().malformed(), c.malformed);
    }
    ASSERT_TRUE(QFile::remove(storePath()));
    EXPECT_FALSE(SettingsStore().malformed()); // a missing store is not a malformed one
}

TEST_F(OptionsTest, StoredEditionFilterFetchesAtStartUp) {
    store("Options/TSF", "1");
    // Built by hand instead of through launcher(), because the list needs an entry before
    // Form_Load runs.
    frmBGATE w(services);
    w.wiz3->lstServerList[0]->addItem("stale");
    ASSERT_TRUE(w.Form_Load());
    EXPECT_TRUE(w.wiz3->chkTSF->isPressed());
    EXPECT_EQ(w.wiz3->lstServerList[0]->count(), 0); // the fetch emptied the list
}
} // namespace

namespace {
// Options as the earlier builds saved them, through the settings library, come back unchanged
// in the boxes after a start and a shutdown of this one, and the library still reads them so.
TEST_F(OptionsTest, OptionsTheEarlierBuildsSavedSurviveAnUpgrade) {
    // Each name holds something the settings format treats specially: backslashes, quotes, a
    // leading "@", a tab, commas, semicolons, outer spaces, "=" or letters beyond ASCII.
    for (const char* name : {"C:\\Games", "Bob \"the\" Rabbit", "@home", "@@twice", "tab\there",
                             "Tom, Jerry", " lead; trail ", "=eq\\\"x", "Kr\xC3\xB3lik"}) {
        SCOPED_TRACE(name);
        QFile::remove(storePath());
        store("Settings/PrimaryListServer", "127.255.255.254");
        store("Settings/WebSite", "http://a.example/, b");
        const QString text = QString::fromUtf8(name);
        store("Options/ServerName", text);
        store("Options/Public", "0");
        store("Options/Exit", "0");
        store("Options/MaxPlayers", "8");
        store("Options/LocalPlayers", "3");
        store("Options/Coop", "2");
        store("Options/Spy", "1");
        // The first run reads what the settings library wrote, the second what the first run's
        // shutdown left, so a fault in either reading or saving shows.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            frmBGATE& w = launcher();
            EXPECT_EQ(w.wiz2->txtServerName->text(), text);
            EXPECT_FALSE(w.wiz2->chkList->isPressed());
            EXPECT_FALSE(w.wiz3->chkOpen->isPressed());
            EXPECT_EQ(w.wiz2->txtMaxPlayers->text(), "8");
            EXPECT_EQ(w.wiz2->txtLocalPlayers->text(), "3");
            EXPECT_TRUE(w.wiz2->optDifficulty[3]->isChecked());
            EXPECT_TRUE(w.chkSpy->isChecked());
            w.btnCancel->click();
            EXPECT_EQ(stored("Options/ServerName"), text);
        }
        QSettings library(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
        // If the comma lost its quoting, the library would read a list here and toString() would
        // give an empty string.
        EXPECT_EQ(library.value("Settings/WebSite").toString(), "http://a.example/, b");
        EXPECT_EQ(library.value("Options/Coop").toString(), "2");
    }
}
} // namespace

#ifndef Q_OS_WIN
namespace {
// The program itself, with a FIFO or a link to /dev/zero as its store: it neither waits on the
// file nor reads it without end, and leaves it as it was.
TEST(OptionsProgram, StartsPastAStoreThatIsNoFile) {
    const struct {
        const char* name;
        bool (*make)(const QString& path);
    } cases[] = {
        {"fifo", [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; }},
        {"link to /dev/zero",
         [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        QTemporaryDir runtime;
        // Qt expects the runtime folder to be open to its owner alone.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Must be the path the program works out from XDG_CONFIG_HOME, otherwise it would start
        // with no store and the test would prove nothing.
        const QString store = config.filePath(QStringLiteral("BGATE/BGATE.conf"));
        ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("BGATE"))));
        ASSERT_TRUE(c.make(store));
        QProcess bgate;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("BGATE_UNATTENDED", "no");
        // Names a folder that the test does not create, which keeps the Wine prefix of whoever
        // runs the test out of it.
        env.insert("WINEPREFIX", config.filePath(QStringLiteral("no-prefix")));
        bgate.setProcessEnvironment(env);
        bgate.start(QStringLiteral(BGATE_PROGRAM), {});
        // The guard comes after the store's first read, in the middle of start-up.
        const QString socket = SingleInstance(runtime.path()).socketPath();
        // Waits up to 500 times 20 ms, ten seconds, and stops as soon as the socket appears. A
        // program stuck on its store would never make one.
        for (int i = 0; i < 500 && !QFile::exists(socket); ++i)
            QTest::qWait(20);
        EXPECT_TRUE(QFile::exists(socket));
        EXPECT_EQ(bgate.state(), QProcess::Running);
        bgate.terminate();
        EXPECT_TRUE(bgate.waitForFinished(10000));
        const QFileInfo after(store);
        // A link must still be a link, and the FIFO must exist without being a regular file. A
        // plain file here would mean that saving had replaced the store.
        EXPECT_TRUE(after.isSymLink() || (!after.isFile() && after.exists()));
    }
}
} // namespace
#endif
