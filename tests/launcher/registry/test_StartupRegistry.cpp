// The launcher's start-up with the game's registry: the server name, the question and the
// rewrite, over the in-memory registry and over a Wine prefix made by the test.
#include "GameRegistryCases.h"
#include "launcher/registry/wine/WinePrefixFixture.h"
#include "support/LauncherFixture.h"
#include "support/MemoryRegistry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>

namespace regtest {

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameRegistryCases);

const QString kQuestion = QStringLiteral(
    "Brindlegate has determined that your list server settings are outdated.  Updating them will "
    "allow you access to more online games when you are playing Jazz 2.  Saying yes would be in "
    "your best interest.  Shall I update them?");

class StartupRegistry : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        store(QStringLiteral("Settings/PrimaryListServer"), QString::fromStdString(kPrimary));
        store(QStringLiteral("Settings/SecondaryListServer"), QString::fromStdString(kSecondary));
        services.registry = &memory;
        memory.putString(Root::CurrentUser, Alt::gameKey("1.21"), "NetServerName",
                         "  Caf\xe9 Rabbit   and far too long a name");
        memory.putString(Root::LocalMachine, Alt::standardEditionKey("1.21"), "000", "old.example");
        memory.putString(Root::LocalMachine, Alt::standardEditionKey("1.21"), "001",
                         "older.example");
    }
    reg::MemoryRegistry memory;
};

// A game without a server name of its own leaves the box empty on the first start, not with
// the box's designed "Untitled".
TEST_F(StartupRegistry, AGameWithoutANameLeavesTheServerNameBoxEmptyOnTheFirstStart) {
    reg::MemoryRegistry nameless;
    nameless.putString(Root::CurrentUser, Alt::gameKey("1.21"), "Other", "x");
    services.registry = &nameless;
    frmBGATE& w = launcher();
    EXPECT_EQ(w.wiz2->txtServerName->text(), "");
    w.btnCancel->click();
    EXPECT_EQ(stored("Options/ServerName"), "");
    EXPECT_EQ(launcher().wiz2->txtServerName->text(), ""); // and stays so on the next start
}

TEST_F(StartupRegistry, OutdatedEntriesAskAndYesRewritesThemSoTheNextStartAsksNothing) {
    messages.answer = MessageBoxes::Answer::Yes;
    frmBGATE& w = launcher();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].icon, MessageBoxes::Icon::Question);
    EXPECT_EQ(messages.boxes[0].buttons, MessageBoxes::Buttons::YesNo);
    EXPECT_EQ(messages.boxes[0].title, QStringLiteral("IMPORTANT! Please read this!"));
    EXPECT_EQ(messages.boxes[0].text, kQuestion);
    // Cut to 21 characters, trimmed, and shown from the game's code page.
    EXPECT_EQ(w.wiz2->txtServerName->text(), QString::fromUtf16(u"Caf\u00e9 Rabbit   and f"));
    EXPECT_EQ(memory.text(Root::LocalMachine, Alt::standardEditionKey("1.21"), "000"), kSecondary);
    EXPECT_EQ(memory.text(Root::LocalMachine, Alt::kHolidayHareKey, "001"), kPrimary);

    messages.boxes.clear();
    launcher();
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(StartupRegistry, NoLeavesEverythingAndAsksAgain) {
    messages.answer = MessageBoxes::Answer::No;
    frmBGATE& w = launcher();
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(memory.writes().empty());
    EXPECT_EQ(w.wiz1->pos(), QPoint(140, 8)) << "start-up went on";
    messages.boxes.clear();
    launcher();
    EXPECT_EQ(messages.boxes.size(), 1u);
}

TEST_F(StartupRegistry, AWinePrefixWithOldEntriesIsRewrittenWithTheSettingsHosts) {
    WinePrefix prefix;
    services.registry = &prefix.wine;
    putText(prefix.wine, Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "Wine Hut");
    putEntries(prefix.wine, Alt::standardEditionKey("1.23"), "old.example", "older.example");
    putEntries(prefix.wine, Alt::kHolidayHareKey, "old.example", "older.example");
    store(QStringLiteral("Settings/PrimaryListServer"), QStringLiteral("Mine.Example"));
    messages.answer = MessageBoxes::Answer::Yes;
    frmBGATE& w = launcher();
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(w.wiz2->txtServerName->text(), QStringLiteral("Wine Hut"));
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, Alt::kHolidayHareKey, "001"),
              "Mine.Example");
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, Alt::standardEditionKey("1.23"), "000"),
              kSecondary);
    messages.boxes.clear();
    launcher();
    EXPECT_TRUE(messages.boxes.empty());
}

// A folder that Wine never made into a prefix, missing or holding no registry file, has no game
// to fix: start-up asks nothing and leaves the folder as it was, every time.
TEST_F(StartupRegistry, NoWinePrefixAsksNothingAndWritesNothing) {
    const struct {
        const char* name;
        QStringList folders; // made inside the prefix folder; none: no folder at all
        QStringList files;
        bool relative = false;
    } cases[] = {
        {"no folder", {}, {}},
        {"an empty folder", {""}, {}},
        {"drives but no registry", {"drive_c/windows", "dosdevices"}, {}},
        {"other files only", {""}, {"userdef.reg", ".update-timestamp", "system.reg.bak"}},
        {"registry names that are folders", {"system.reg", "user.reg"}, {}},
        // A whole prefix, but named by a relative path, which Wine refuses.
        {"a relative path", {""}, {"system.reg", "user.reg"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tree;
        const QString folder = tree.filePath(QStringLiteral("never-made"));
        for (const QString& sub : c.folders)
            ASSERT_TRUE(QDir().mkpath(folder + u'/' + sub));
        for (const QString& file : c.files)
            ASSERT_TRUE(writeFile(folder + u'/' + file, "WINE REGISTRY Version 2\n"));
        const auto contents = [&] {
            QStringList all;
            QDirIterator it(tree.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                all << it.next() + u' ' + QString::number(it.fileInfo().size());
            all.sort();
            return all;
        };
        const QStringList before = contents();
        const QString current = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(tree.path()));
        reg::WineRegistry wine(c.relative ? QStringLiteral("never-made") : folder);
        wine.setServerCheck([](const QString&) { return false; });
        services.registry = &wine;
        messages.answer = MessageBoxes::Answer::Yes;
        messages.boxes.clear();
        for (int start = 0; start < 2; ++start) {
            frmBGATE& w = launcher();
            EXPECT_TRUE(messages.boxes.empty());
            EXPECT_EQ(w.wiz2->txtServerName->text(), QString());
            EXPECT_EQ(w.wiz1->pos(), QPoint(140, 8)) << "start-up went on";
        }
        EXPECT_EQ(contents(), before);
        QDir::setCurrent(current);
    }
}

// Either registry file makes a prefix: one whose HKLM file is there is asked, and Yes fixes it.
TEST_F(StartupRegistry, APrefixWithOnlyItsMachineFileIsAskedAndFixed) {
    WinePrefix prefix;
    ASSERT_TRUE(QFile::remove(prefix.user()));
    services.registry = &prefix.wine;
    messages.answer = MessageBoxes::Answer::Yes;
    launcher();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, Alt::kHolidayHareKey, "001"), kPrimary);
    messages.boxes.clear();
    launcher();
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(StartupRegistry, APrefixWithoutTheGameKeysIsAskedAndYesWritesThem) {
    WinePrefix prefix;
    services.registry = &prefix.wine;
    messages.answer = MessageBoxes::Answer::Yes;
    launcher();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, kQuestion);
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, Alt::standardEditionKey("1.20"), "001"),
              kPrimary);
    EXPECT_EQ(readText(prefix.wine, Root::LocalMachine, Alt::kHolidayHareKey, "000"), kSecondary);
    messages.boxes.clear();
    launcher();
    EXPECT_TRUE(messages.boxes.empty());
}

namespace {

// A Wine runner whose reg tool takes the given time for an export and for an import: each call
// notes what it was asked ("export HKCU\...", "import ...") in "calls", then its pid and that of a
// child it waits for in "pids", as a Wine that hangs in a child would.
QString slowRunner(const QTemporaryDir& dir, int exportSeconds, int importSeconds) {
    const QString script = dir.filePath(QStringLiteral("slow-wine"));
    const QString pids = dir.filePath(QStringLiteral("pids"));
    EXPECT_TRUE(writeFile(script, QStringLiteral("#!/bin/sh\ns=%2\n[ \"$2\" = import ] && s=%3\n"
                                                 "echo \"$2 $3\" >> '%4'\n"
                                                 "echo $$ >> '%1'\nsleep $s &\n"
                                                 "echo $! >> '%1'\nwait\n")
                                      .arg(pids)
                                      .arg(exportSeconds)
                                      .arg(importSeconds)
                                      .arg(dir.filePath(QStringLiteral("calls")))
                                      .toUtf8()));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

QList<qint64> pidsIn(const QTemporaryDir& dir) {
    QList<qint64> pids;
    for (const QByteArray& line : readFile(dir.filePath(QStringLiteral("pids"))).split('\n'))
        if (!line.isEmpty())
            pids.append(line.toLongLong());
    return pids;
}

// What each call of the tool was asked, in order: "export" and the root of its key, or "import".
QStringList callsIn(const QTemporaryDir& dir) {
    QStringList calls;
    for (const QByteArray& line : readFile(dir.filePath(QStringLiteral("calls"))).split('\n'))
        if (!line.isEmpty())
            calls.append(QString::fromUtf8(line)
                             .section(u'\\', 0, 0)
                             .section(u' ', 0, line.startsWith("export") ? 1 : 0));
    return calls;
}

// Gone, or ended and waiting only to be reaped by whoever took it over.
bool ended(qint64 pid) {
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// With the game's wineserver up and a Wine whose reg tool hangs or is slow, start-up takes no
// more than the tools' one shared time limit, goes on as with a registry that cannot be read,
// and leaves no process of the tool behind.
TEST_F(StartupRegistry, WineToolsThatHangShareOneShortTimeLimitAndLeaveNothingBehind) {
    struct Case {
        int exportSeconds, importSeconds; // that each call of the tool takes
        int calls;                        // started within the limit
        bool windowWaits;                 // for the limit, or only for the exports
    } cases[] = {{600, 600, 1, true}, {3, 3, 2, true}, {0, 600, 3, false}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.exportSeconds) + " s a read, " +
                                 std::to_string(c.importSeconds) + " s a write";
        QTemporaryDir runner;
        WinePrefix prefix;
        putText(prefix.wine, Root::CurrentUser, Alt::gameKey("1.23"), "NetServerName", "In File");
        prefix.wine.setServerCheck([](const QString&) { return true; });
        prefix.wine.setWineProgram(slowRunner(runner, c.exportSeconds, c.importSeconds));
        const QByteArray systemBefore = readFile(prefix.system());
        services.registry = &prefix.wine;
        messages.boxes.clear();
        messages.answer = MessageBoxes::Answer::Yes;

        QElapsedTimer clock;
        clock.start();
        frmBGATE& w = launcher();
        const qint64 window = clock.elapsed();
        // The import of Yes goes on behind the window; the registry's end waits for it.
        prefix.wine.finishWrites();
        const qint64 ms = clock.elapsed();
        if (c.windowWaits)
            EXPECT_GE(window, reg::WineRegistry::kToolTimeLimitMs - 100) << what;
        else
            EXPECT_LT(window, reg::WineRegistry::kToolTimeLimitMs - 100) << what;
        EXPECT_GE(ms, reg::WineRegistry::kToolTimeLimitMs - 100) << what;
        // Bounded by the limit, not by the tool's 600 s; the slack is for a busy machine.
        EXPECT_LT(ms, reg::WineRegistry::kToolTimeLimitMs + 4000) << what;
        // As a registry that cannot be read: no name (the file's is not the server's), the
        // question, and nothing written to the file.
        EXPECT_EQ(w.wiz2->txtServerName->text(), QString());
        EXPECT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(w.wiz1->pos(), QPoint(140, 8)) << "start-up went on";
        EXPECT_EQ(readFile(prefix.system()), systemBefore);

        const QList<qint64> pids = pidsIn(runner);
        EXPECT_EQ(pids.size(), 2 * c.calls) << what;
        QDeadlineTimer deadline(3000);
        for (const qint64 pid : pids) {
            while (!ended(pid) && !deadline.hasExpired())
                QThread::msleep(20);
            EXPECT_TRUE(ended(pid)) << "process " << pid << " of the tool is left behind";
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
}

namespace {

// Notes, at the moment the game is started, whether every process of the reg tool has ended.
class StarterAfterTools : public GameStarter {
public:
    explicit StarterAfterTools(const QTemporaryDir& runner) : m_runner(runner) {}
    bool start(const QString&, const QString&) override {
        const QList<qint64> pids = pidsIn(m_runner);
        toolsRunning = static_cast<int>(
            std::count_if(pids.begin(), pids.end(), [](qint64 pid) { return !ended(pid); }));
        ++starts;
        return true;
    }
    int starts = 0;
    int toolsRunning = -1;

private:
    const QTemporaryDir& m_runner;
};

} // namespace

// Yes's import into the running server goes on behind the window, but the game, which reads
// its list servers from that registry, starts only once it has ended.
TEST_F(StartupRegistry, TheGameStartsOnlyOnceTheImportOfYesHasEnded) {
    QTemporaryDir runner;
    WinePrefix prefix;
    prefix.wine.setServerCheck([](const QString&) { return true; });
    prefix.wine.setWineProgram(slowRunner(runner, 0, 2));
    services.registry = &prefix.wine;
    StarterAfterTools starter(runner);
    services.starter = &starter;
    messages.answer = MessageBoxes::Answer::Yes;

    frmBGATE& w = launcher();
    ASSERT_EQ(messages.boxes.size(), 1u);
    // The import goes on behind the window: its shell notes its ids in its own time. Only once
    // they are there can the game's start tell whether it still runs.
    const auto calls = QStringList{QStringLiteral("export HKCU"), QStringLiteral("export HKLM"),
                                   QStringLiteral("import")};
    QDeadlineTimer noted(20000);
    while ((callsIn(runner) != calls || pidsIn(runner).size() < 6) && !noted.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(callsIn(runner), calls) << "one export of each root to read, one import to write";
    ASSERT_EQ(pidsIn(runner).size(), 6) << "each call and the child it waits for";
    w.wiz3->txtAddress->setText(QStringLiteral("192.0.2.5"));
    w.LaunchClient();
    EXPECT_EQ(starter.starts, 1);
    EXPECT_EQ(starter.toolsRunning, 0) << "the game started while the import still ran";
}

TEST_F(StartupRegistry, TheLevelButtonOpensAModalPickerThatFillsTheLevelBox) {
    frmBGATE& w = launcher();
    QTemporaryDir tree;
    ASSERT_TRUE(QDir(tree.path()).mkpath("prefix/dosdevices"));
    ASSERT_TRUE(QFile::link(tree.path(), tree.filePath("prefix/dosdevices/z:")));
    store(QStringLiteral("Settings/WinePrefix"), tree.filePath("prefix"));
    const QString old = QDir::currentPath();
    QDir::setCurrent(tree.path());
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal picker";
            // Close whatever dialog opened, so that a failure cannot leave the test waiting.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog != &w)
                    dialog->reject();
            return;
        }
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    w.wiz2->txtLevelFile->setText(QStringLiteral("before.j2l"));
    QTest::mouseClick(w.wiz2->btnLevel, Qt::LeftButton);
    QDir::setCurrent(old);
    EXPECT_EQ(title, QStringLiteral("Browse For Levels"));
    EXPECT_EQ(w.wiz2->txtLevelFile->text(), QStringLiteral("Z:\\\\"));
}

} // namespace regtest
