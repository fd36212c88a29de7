// The Wine backend against real Wine: a prefix made by wineboot, shared by the few slow cases.
#include "launcher/registry/GameRegistryCases.h"
#include "launcher/registry/wine/WinePrefixFixture.h"
#include "registry/wine/WineServer.h"
#include "support/WinePrograms.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <tuple>

namespace regtest {

// Runs the launcher's registry code against an installed Wine and compares what it reads and
// writes with what wine reg reports. One prefix is booted once for the suite, so keys left by one
// test are still there in the next. Tests that read or replace system.reg as a file first wait for
// the wineserver to end; those that keep a server up check that the file stays as it is while the
// server's memory changes. The shared header defines a parameterized suite that has no backend
// here, and without this line googletest would report that as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameRegistryCases);

namespace {

// Written as a 32-bit program names it. With /reg:32 on a 64-bit prefix it leads to
// Software\Wow6432Node in system.reg, which is how the tests spell the same key when they look
// into the file.
const QString kStandard =
    QStringLiteral("HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\List Servers");
// The version here stays 1.23 even when the game found is 1.22, as the test with the running
// server shows.
const QString kHolidayHare = QStringLiteral(
    "HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List Servers");

} // namespace

// The members are static because googletest builds a new fixture object for each test, while the
// prefix must outlive them. SetUpTestSuite fills them before the first test and TearDownTestSuite
// clears them after the last.
class RealWine : public ::testing::Test {
protected:
    // A pointer rather than an object, so that the folder is removed in TearDownTestSuite, once
    // the server has ended, and not at some point during static destruction.
    static inline QTemporaryDir* dir = nullptr;
    static inline QString prefix;
    // Becomes true when wineboot returned 0 and system.reg exists; SetUp turns false into a
    // failure of the test.
    static inline bool booted = false;

    using Result = WineResult;

    // Runs a Wine program for the test's prefix only.
    static Result run(const QString& program, const QStringList& args, int seconds = 240) {
        return runWine(prefix, program, args, seconds);
    }

    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        prefix = dir->filePath(QStringLiteral("prefix"));
        // The prefix path must be set before this call, since run() hands it to the program. The
        // exit code is kept rather than asserted, so that the server is waited for in either case.
        booted = run(QStringLiteral("wineboot"), {QStringLiteral("-i")}).code == 0;
        // Let the server end, so the prefix's files are the whole registry.
        run(QStringLiteral("wineserver"), {QStringLiteral("-w")});
        // Looked at after the wait and not before, because the server may write the file as late
        // as its own end.
        booted = booted && QFileInfo::exists(prefix + QStringLiteral("/system.reg"));
    }

    static void TearDownTestSuite() {
        // First the server is told to end, then waited for. Removing the folder while the server
        // still saves its files there could leave part of it behind.
        run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
        run(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 30);
        delete dir;
        dir = nullptr;
    }

    // A fatal failure in SetUp makes googletest skip the test's body, so no test works on a
    // half-made prefix.
    void SetUp() override { ASSERT_TRUE(booted) << "wineboot failed for " << prefix.toStdString(); }

    // The assertion returns from this helper and not from the calling test, which goes on with the
    // failure recorded.
    static void regAdd(const QString& key, const QString& name, const QString& data) {
        const Result r = wineRegAdd(prefix, key, name, data);
        ASSERT_EQ(r.code, 0) << r.output.toStdString();
    }

    // The data of a string value as "wine reg query" shows it.
    static QString regQuery(const QString& key, const QString& name) {
        // The 32-bit view is asked for, as the game is a 32-bit program. Without it a query on a
        // 64-bit prefix would look beside Wow6432Node and miss the keys.
        const Result r =
            run(QStringLiteral("wine"), {QStringLiteral("reg"), QStringLiteral("query"), key,
                                         QStringLiteral("/v"), name, QStringLiteral("/reg:32")});
        // Picks the data out of a line such as "    000    REG_SZ    list.example", which gives
        // "list.example". The lazy group leaves trailing blanks and a carriage return to the last
        // part, and the multiline option lets the anchors match at each line of the output. The
        // name is escaped so that its characters are taken literally.
        const QRegularExpression line(QStringLiteral("^\\s+") + QRegularExpression::escape(name) +
                                          QStringLiteral("\\s+REG_SZ\\s+(.*?)\\s*$"),
                                      QRegularExpression::MultilineOption);
        const auto m = line.match(r.output);
        // The marker keeps a value that was not found apart from one that is there but empty.
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
    }

    // Needed before system.reg is read or replaced as a file: a server that is still up holds the
    // registry in memory and may save its own copy over the file later.
    static void waitForServerEnd() {
        run(QStringLiteral("wineserver"), {QStringLiteral("-w")}, 60);
    }
};

TEST_F(RealWine, RewriteShowsInRegQueryAndLeavesTheRestOfSystemRegAlone) {
    // Two hosts that differ from kPrimary and kSecondary, so that the check finds the entries
    // outdated.
    regAdd(kStandard, QStringLiteral("000"), QStringLiteral("old.list.example"));
    regAdd(kStandard, QStringLiteral("001"), QStringLiteral("older.list.example"));
    regAdd(QStringLiteral("HKCU\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\Game"),
           QStringLiteral("NetServerName"), QStringLiteral("Wine Bunny"));
    waitForServerEnd();
    ASSERT_FALSE(reg::wineServerRunning(prefix));
    // Taken once the server has ended, so it holds the values added above and nothing will be
    // saved over it before the update.
    const QByteArray before = readFile(prefix + QStringLiteral("/system.reg"));

    reg::WineRegistry wine(prefix);
    Alt alt(wine, kPrimary, kSecondary);
    EXPECT_EQ(alt.CheckGameRegistry(), "Wine Bunny");
    EXPECT_EQ(alt.gameVersion(), "1.23");
    EXPECT_EQ(alt.entries().standard000, "old.list.example");
    ASSERT_TRUE(alt.outdated());
    // Writes the file directly, as no server runs. The second host given to Alt goes to "000" and
    // the first to "001", for both editions.
    alt.UpdateListServerEntries();
    const QByteArray after = readFile(prefix + QStringLiteral("/system.reg"));

    // Only the two list server keys differ; every other byte is as it was.
    const QByteArray standardKey =
        "Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz Jackrabbit 2\\\\1.23\\\\List Servers";
    const QByteArray hhKey = "Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz Jackrabbit 2 "
                             "Holiday Hare '98\\\\1.23\\\\List Servers";
    // Guards the comparison below: with a misspelled key, without() would cut nothing and the test
    // would fail for the wrong reason.
    ASSERT_TRUE(before.contains("[" + standardKey + "]"));
    // The Holiday Hare key is cut from the new file alone, because the update is what creates it.
    EXPECT_EQ(without(after, {standardKey, hhKey}), without(before, {standardKey}));

    // Each query lets Wine load the rewritten file, so this shows that Wine accepts it and not
    // just that the launcher can read back its own output.
    EXPECT_EQ(regQuery(kStandard, QStringLiteral("000")), QString::fromStdString(kSecondary));
    EXPECT_EQ(regQuery(kStandard, QStringLiteral("001")), QString::fromStdString(kPrimary));
    EXPECT_EQ(regQuery(kHolidayHare, QStringLiteral("000")), QString::fromStdString(kSecondary));
    EXPECT_EQ(regQuery(kHolidayHare, QStringLiteral("001")), QString::fromStdString(kPrimary));
    waitForServerEnd();

    Alt next(wine, kPrimary, kSecondary);
    next.CheckGameRegistry();
    EXPECT_FALSE(next.outdated());
}

TEST_F(RealWine, WhileTheWineserverRunsReadsAndWritesGoThroughIt) {
    // A persistent server for the prefix, as while the game runs.
    ASSERT_EQ(run(QStringLiteral("wineserver"), {QStringLiteral("-p")}).code, 0);
    // The server may not yet show up when the command returns, so it is polled for at 50 ms steps
    // for up to 20 seconds.
    QDeadlineTimer deadline(20000);
    while (!reg::wineServerRunning(prefix) && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(reg::wineServerRunning(prefix));
    // A name the game set a moment ago is in the server's memory, not yet in the file.
    regAdd(QStringLiteral("HKCU\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.22\\Game"),
           QStringLiteral("NetServerName"), QString::fromUtf16(u"Fresh \u00c9dition"));
    // The name under 1.23 is emptied so that this version does not count as the game found; the
    // check is then expected to settle on 1.22.
    regAdd(QStringLiteral("HKCU\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\Game"),
           QStringLiteral("NetServerName"), QString());
    const QByteArray before = readFile(prefix + QStringLiteral("/system.reg"));

    reg::WineRegistry wine(prefix);
    // Wine's own tool, through a runner that notes each call.
    const QString calls = dir->filePath(QStringLiteral("calls"));
    const QString runner = dir->filePath(QStringLiteral("noting-wine"));
    // The script appends its arguments as one line to the file and then becomes wine through exec,
    // so the number of lines is the number of wine processes started.
    ASSERT_TRUE(writeFile(runner, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n"
                                                 "exec wine \"$@\"\n")
                                      .arg(calls)
                                      .toUtf8()));
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    wine.setWineProgram(runner);
    // Hosts of this test's own, so that entries written by an earlier test with kPrimary and
    // kSecondary still count as outdated.
    Alt alt(wine, "a.list.example", "b.list.example");
    // U+00C9 arrives as the single byte 0xC9. The literal is split because the "d" that follows is
    // a hex digit and would be taken into the escape.
    EXPECT_EQ(alt.CheckGameRegistry(), "Fresh \xc9"
                                       "dition");
    EXPECT_EQ(alt.gameVersion(), "1.22");
    ASSERT_TRUE(alt.outdated());
    // Trimming drops the last line break, which would otherwise add an empty entry to the count.
    const QList<QByteArray> reads = readFile(calls).trimmed().split('\n');
    EXPECT_EQ(reads.size(), 2) << "one export of each root";
    alt.UpdateListServerEntries();
    // Comes before the log is read, so that the import is among the noted calls.
    wine.finishWrites();
    // The four values in one process, and nothing read back.
    const QList<QByteArray> all = readFile(calls).trimmed().split('\n');
    // Two exports and one import make three lines; a process for each value would make six.
    ASSERT_EQ(all.size(), reads.size() + 1);
    EXPECT_TRUE(all.last().startsWith("reg import ")) << all.last().constData();
    EXPECT_EQ(readFile(prefix + QStringLiteral("/system.reg")), before)
        << "the file is the server's to write";
    const QString standard122 =
        QStringLiteral("HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.22\\List Servers");
    EXPECT_EQ(regQuery(standard122, QStringLiteral("000")), QStringLiteral("b.list.example"));
    EXPECT_EQ(regQuery(kHolidayHare, QStringLiteral("001")), QStringLiteral("a.list.example"));

    // The next start, while the server still runs, reads its memory and asks nothing.
    reg::WineRegistry again(prefix);
    // A new WineRegistry has nothing kept from the first, so the hosts it finds must come from the
    // running server.
    Alt running(again, "a.list.example", "b.list.example");
    running.CheckGameRegistry();
    EXPECT_FALSE(running.outdated());

    // When the server ends it saves what it was told, and the files have it.
    run(QStringLiteral("wineserver"), {QStringLiteral("-k")}, 30);
    waitForServerEnd();
    EXPECT_FALSE(reg::wineServerRunning(prefix));
    // The object used while the server ran is used again here, so it must notice that the server
    // is gone and turn to the files.
    Alt next(wine, "a.list.example", "b.list.example");
    EXPECT_EQ(next.CheckGameRegistry(), "Fresh \xc9"
                                        "dition");
    EXPECT_FALSE(next.outdated());
}

// Debian's Wine makes the server's folder below the TMPDIR of what started it (the game's
// manager, say): the launcher, with a TMPDIR of its own, still reads and writes through that
// server rather than starting a second one beside it, whose save would undo the first's.
TEST_F(RealWine, AWineserverStartedWithAnotherTmpdirIsSeenAndYesGoesThroughIt) {
    // A server left from an earlier test would be a second one beside the server started below.
    waitForServerEnd();
    const QString otherTmp = dir->filePath(QStringLiteral("manager-tmp"));
    ASSERT_TRUE(QDir().mkpath(otherTmp));
    // Runs a program, named by the first argument, with the other TMPDIR. Wine's tools look for
    // the server below their own TMPDIR, so the calls meant for this server have to go through
    // here and not through run(). Output and errors are merged, so a failed check can show both.
    const auto inOtherTmp = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = wineEnvironment(prefix);
        env.insert(QStringLiteral("TMPDIR"), otherTmp);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(args.first(), args.mid(1));
        p.waitForFinished(120000);
        return QString::fromLocal8Bit(p.readAll());
    };
    inOtherTmp({QStringLiteral("wineserver"), QStringLiteral("-p")});
    reg::WineServerFind found = reg::findWineServer(prefix);
    for (QDeadlineTimer deadline(20000);
         found.reach != reg::WineServerFind::Reach::Reachable && !deadline.hasExpired();
         found = reg::findWineServer(prefix))
        QThread::msleep(50);
    ASSERT_EQ(found.reach, reg::WineServerFind::Reach::Reachable);
    // The path is compared in canonical form, as a temporary folder may lie behind a link. The
    // slash at the end keeps a folder whose name merely starts with "manager-tmp" from matching.
    EXPECT_TRUE(found.dir.startsWith(QDir(otherTmp).canonicalPath() + u'/'))
        << found.dir.toStdString();
    // The game of 1.23, its entry only in the server's memory as yet.
    for (const auto& [key, name, data] :
         {std::tuple{
              QStringLiteral("HKCU\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\1.23\\Game"),
              QStringLiteral("NetServerName"), QStringLiteral("Tmp Bunny")},
          std::tuple{kStandard, QStringLiteral("000"), QStringLiteral("in.memory.example")}})
        inOtherTmp({QStringLiteral("wine"), QStringLiteral("reg"), QStringLiteral("add"), key,
                    QStringLiteral("/v"), name, QStringLiteral("/d"), data, QStringLiteral("/f"),
                    QStringLiteral("/reg:32")});
    const QByteArray before = readFile(prefix + QStringLiteral("/system.reg"));

    reg::WineRegistry wine(prefix);
    Alt alt(wine, "tmp.list.example", "tmpdir.list.example");
    EXPECT_EQ(alt.CheckGameRegistry(), "Tmp Bunny");
    EXPECT_EQ(alt.entries().standard000, "in.memory.example") << "read from the server's memory";
    ASSERT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    wine.finishWrites();
    EXPECT_EQ(readFile(prefix + QStringLiteral("/system.reg")), before)
        << "the file is the server's to write";
    const reg::WineServerFind after = reg::findWineServer(prefix);
    EXPECT_EQ(after.reach, reg::WineServerFind::Reach::Reachable)
        << "a second server was started for the prefix";
    // The same process id shows that the server was neither replaced nor restarted by the
    // launcher's reads and writes.
    EXPECT_EQ(after.pid, found.pid);
    const QString held = inOtherTmp({QStringLiteral("wine"), QStringLiteral("reg"),
                                     QStringLiteral("query"), kHolidayHare, QStringLiteral("/v"),
                                     QStringLiteral("001"), QStringLiteral("/reg:32")});
    // The first host is expected under "001" and the second under "000". Neither name contains the
    // other, so a search in the whole output cannot mix them up.
    EXPECT_TRUE(held.contains(QStringLiteral("tmp.list.example"))) << held.toStdString();
    const QString standard = inOtherTmp({QStringLiteral("wine"), QStringLiteral("reg"),
                                         QStringLiteral("query"), kStandard, QStringLiteral("/v"),
                                         QStringLiteral("000"), QStringLiteral("/reg:32")});
    EXPECT_TRUE(standard.contains(QStringLiteral("tmpdir.list.example"))) << standard.toStdString();
    // Sent with the same TMPDIR so that it reaches this server, which must be gone before the next
    // test touches the files.
    inOtherTmp({QStringLiteral("wineserver"), QStringLiteral("-k")});
    inOtherTmp({QStringLiteral("wineserver"), QStringLiteral("-w")});
}

// A system.reg changed by hand or by another tool: a second copy of the game's key, a value
// line twice, and a key with CRLF lines and words after its header. The launcher reads what
// Wine itself reads, and after Yes Wine reads the new hosts.
TEST_F(RealWine, DuplicatesAndCrlfLinesAreReadAsWineReadsThemAndYesReachesWhatWineKeeps) {
    waitForServerEnd();
    const QString systemReg = prefix + QStringLiteral("/system.reg");
    reg::WineRegistry wine(prefix);
    // Which version counts as the game depends on the names that earlier tests left, so the key is
    // built from the version found.
    Alt probe(wine, kPrimary, kSecondary);
    probe.CheckGameRegistry();
    const std::string version = probe.gameVersion();
    const QByteArray game = "Software\\\\Wow6432Node\\\\Epic MegaGames\\\\Jazz Jackrabbit 2";
    const QByteArray standardKey =
        game + "\\\\" + QByteArray::fromStdString(version) + "\\\\List Servers";
    const QByteArray hhKey = game + " Holiday Hare '98\\\\1.23\\\\List Servers";
    // The keys are appended, so they come after copies already in the file. For the standard key
    // the second copy wins with "later.example", and within it the second "001" line wins with
    // "two.example".
    const QByteArray fixture =
        readFile(systemReg) + "\n[" + standardKey + "] 1700000000\n#time=1da0a6f1e0b3c00\n" +
        "\"000\"=\"first.example\"\n\"001\"=\"first.example\"\n\n[" + standardKey +
        "] 1700000000\n\"000\"=\"later.example\"\n\"001\"=\"one.example\"\n" +
        "\"001\"=\"two.example\"\n\r\n[" + hhKey +
        "] 1700000000 kept as it was\r\n#time=1da0a6f1e0b3c00\r\n\"000\"=\"crlf.example\"\r\n\r\n";
    ASSERT_TRUE(writeFile(systemReg, fixture));

    // What Wine's loader makes of it. Wine may save its registry when its server ends, so the
    // file is put back after.
    const QString standard =
        QStringLiteral("HKLM\\Software\\Epic MegaGames\\Jazz Jackrabbit 2\\%1\\List Servers")
            .arg(QString::fromStdString(version));
    const QString wine000 = regQuery(standard, QStringLiteral("000"));
    const QString wine001 = regQuery(standard, QStringLiteral("001"));
    const QString wineHh000 = regQuery(kHolidayHare, QStringLiteral("000"));
    EXPECT_EQ(wine000, QStringLiteral("later.example"));
    EXPECT_EQ(wine001, QStringLiteral("two.example"));
    EXPECT_EQ(wineHh000, QStringLiteral("crlf.example"));
    waitForServerEnd();
    ASSERT_TRUE(writeFile(systemReg, fixture));

    // The hosts come from the same bytes that Wine was given, so the comparison with Wine's
    // answers below is a fair one.
    Alt alt(wine, kPrimary, kSecondary);
    alt.CheckGameRegistry();
    EXPECT_EQ(QString::fromStdString(alt.entries().standard000), wine000);
    EXPECT_EQ(QString::fromStdString(alt.entries().standard001), wine001);
    EXPECT_EQ(QString::fromStdString(alt.entries().holidayHare000), wineHh000);
    ASSERT_TRUE(alt.outdated());
    alt.UpdateListServerEntries();
    const QByteArray after = readFile(systemReg);
    // The search runs from the line break before the header to the start of the time line, so a
    // lost word or a changed line end would show. The time itself is left out because the write
    // renews it.
    EXPECT_TRUE(after.contains("\r\n[" + hhKey + "] 1700000000 kept as it was\r\n#time="))
        << "the header line is whole";
    EXPECT_TRUE(after.contains("\"000\"=\"" + QByteArray::fromStdString(kSecondary) + "\"\r\n"))
        << "the CRLF line keeps its line end";

    // Had the update changed just the first copy of the key, Wine would still answer
    // "later.example" here.
    EXPECT_EQ(regQuery(standard, QStringLiteral("000")), QString::fromStdString(kSecondary));
    EXPECT_EQ(regQuery(standard, QStringLiteral("001")), QString::fromStdString(kPrimary));
    EXPECT_EQ(regQuery(kHolidayHare, QStringLiteral("000")), QString::fromStdString(kSecondary));
    EXPECT_EQ(regQuery(kHolidayHare, QStringLiteral("001")), QString::fromStdString(kPrimary));
    waitForServerEnd();
    Alt next(wine, kPrimary, kSecondary);
    next.CheckGameRegistry();
    EXPECT_FALSE(next.outdated()) << "the next start asks nothing";
}

} // namespace regtest
