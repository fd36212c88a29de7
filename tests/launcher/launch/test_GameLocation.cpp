// Finding the game file: its name in any case of its letters, and the bounded search of a
// Wine prefix's drives over folder trees made here.
#include "support/LauncherFixture.h"

#include "launch/GameLocation.h"
#include "launch/GameStarter.h"
#include "ui/Controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

namespace {
// Makes the file (and its folders) below root; an empty file is enough to be found.
void touch(const QString& root, const QString& relative) {
    const QString path = root + QLatin1Char('/') + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QString below(const QString& root, const QString& path) {
    return path.isEmpty() ? QString() : QDir(root).relativeFilePath(path);
}

TEST(GameLocation, TheGameFileNameInAnyCase) {
    const struct {
        QStringList files;
        QString found;
    } cases[] = {
        {{"jazz2.exe"}, "jazz2.exe"},
        {{"Jazz2.exe"}, "Jazz2.exe"},
        {{"JAZZ2.EXE"}, "JAZZ2.EXE"},
        {{"Jazz2.exe", "jazz2.exe", "JAZZ2.EXE"}, "jazz2.exe"},
        {{"Jazz2.exe", "JAZZ2.EXE"}, "JAZZ2.EXE"},
        {{"jazz2.exe.bak", "jazz2.ex", "xjazz2.exe", "jazz2.exe~"}, ""},
        {{"Jazz2.EXE", "readme.txt"}, "Jazz2.EXE"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const QString& name : c.files)
            touch(folder.path(), name);
        EXPECT_EQ(below(folder.path(), gameFileIn(folder.path())), c.found);
    }
    // A folder named like the game is not the game.
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("jazz2.exe"));
    EXPECT_EQ(gameFileIn(folder.path()), QString());
    EXPECT_EQ(gameFileIn(folder.path() + "/missing"), QString());
}

TEST(GameLocation, TheSearchOfAPrefixTree) {
    const GameSearchLimits small{4, 50};
    const struct {
        const char* name;
        QStringList files;
        QString found;
    } cases[] = {
        {"at depth", {"drive_c/Games/Jazz2/Jazz2.exe"}, "drive_c/Games/Jazz2/Jazz2.exe"},
        {"at the depth limit", {"drive_c/a/b/c/d/JAZZ2.EXE"}, "drive_c/a/b/c/d/JAZZ2.EXE"},
        {"past the depth limit", {"drive_c/a/b/c/d/e/jazz2.exe"}, ""},
        {"in a system folder", {"drive_c/windows/Jazz2/jazz2.exe"}, ""},
        {"in a hidden folder", {"drive_c/.cache/jazz2.exe"}, ""},
        {"in a system folder in capitals", {"drive_c/WINDOWS/jazz2.exe"}, ""},
        {"the shallow one first",
         {"drive_c/a/b/c/jazz2.exe", "drive_c/z/Jazz2.exe"},
         "drive_c/z/Jazz2.exe"},
        {"drive_c before the others",
         {"drive_c/Games/Jazz2/Jazz2.exe", "drive_d/jazz2.exe"},
         "drive_c/Games/Jazz2/Jazz2.exe"},
        {"another drive", {"drive_d/Jazz2/Jazz2.exe"}, "drive_d/Jazz2/Jazz2.exe"},
        {"not a drive folder", {"dosdevices_copy/Jazz2.exe", "Jazz2.exe"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        ASSERT_TRUE(QDir(prefix.path()).mkdir("drive_c"));
        for (const QString& file : c.files)
            touch(prefix.path(), file);
        EXPECT_EQ(below(prefix.path(), findGameInPrefix(prefix.path(), small)), c.found);
    }
}

TEST(GameLocation, TheSearchStopsAtItsFolderLimit) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // 60 folders come before the game's in breadth-first, name order.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(
            QDir().mkpath(prefix.path() + QString("/drive_c/a%1").arg(i, 2, 10, QChar('0'))));
    touch(prefix.path(), "drive_c/b/c/Jazz2.exe");
    EXPECT_EQ(findGameInPrefix(prefix.path(), {6, 50}), QString());
    EXPECT_EQ(below(prefix.path(), findGameInPrefix(prefix.path(), {6, 200})),
              "drive_c/b/c/Jazz2.exe");
}

TEST(GameLocation, TheSearchStopsAtItsEntryLimit) {
    // Before the game's folder drive_c/b, the search reads drive_c (2 entries) and drive_c/a
    // (100 entries of one kind): the game is the 103rd entry read.
    const struct {
        const char* name;
        std::function<void(const QString& a, int i)> make;
    } fillers[] = {
        {"files", [](const QString& a, int i) { touch(a, QString("f%1.dat").arg(i)); }},
        {"hidden files", [](const QString& a, int i) { touch(a, QString(".f%1").arg(i)); }},
        {"links",
         [](const QString& a, int i) {
             ASSERT_TRUE(QFile::link("/nonexistent", a + QString("/l%1").arg(i)));
         }},
        {"folders",
         [](const QString& a, int i) { ASSERT_TRUE(QDir(a).mkdir(QString::number(i))); }},
    };
    for (const auto& filler : fillers) {
        SCOPED_TRACE(filler.name);
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        const QString a = prefix.path() + "/drive_c/a";
        ASSERT_TRUE(QDir().mkpath(a));
        for (int i = 0; i < 100; ++i)
            filler.make(a, i);
        touch(prefix.path(), "drive_c/b/Jazz2.exe");
        EXPECT_EQ(findGameInPrefix(prefix.path(), {6, 4000, 102}), QString());
        EXPECT_EQ(below(prefix.path(), findGameInPrefix(prefix.path(), {6, 4000, 103})),
                  "drive_c/b/Jazz2.exe");
    }
}

TEST(GameLocation, LinksInsideTheDrivesAreNotFollowed) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString c = prefix.path() + "/drive_c";
    ASSERT_TRUE(QDir().mkpath(c + "/users/me"));
    // A loop back to the drive's root, and a link to a folder outside that holds the game.
    ASSERT_TRUE(QFile::link(c, c + "/users/me/loop"));
    QTemporaryDir outside;
    touch(outside.path(), "Jazz2.exe");
    ASSERT_TRUE(QFile::link(outside.path(), c + "/elsewhere"));
    ASSERT_TRUE(QFile::link(outside.path() + "/Jazz2.exe", c + "/jazz2.exe"));
    EXPECT_EQ(findGameInPrefix(prefix.path()), QString());
    // With the game beside the loop, it is found.
    touch(c, "users/me/Games/Jazz2.exe");
    EXPECT_EQ(below(prefix.path(), findGameInPrefix(prefix.path())),
              "drive_c/users/me/Games/Jazz2.exe");
}

// Wine follows a drive folder that is a link (a drive_c kept on another disc), so the search
// does too, and finds the game under the prefix's own path; links below it stay unfollowed.
TEST(GameLocation, DriveFoldersThatAreLinksAreFollowed) {
    const GameSearchLimits limits{6, 40, 60000};
    const struct {
        const char* name;
        // Links to make: where (in the prefix, or in "outside/...") and to what (a path in the
        // tree, or after "=" a target written as it is, relative to the link).
        std::vector<std::pair<QString, QString>> links;
        QStringList files; // below the prefix ("prefix/...") or outside ("outside/...")
        QString found;
        int foldersInDriveC = 0;
    } cases[] = {
        {"drive_c on another disc",
         {{"drive_c", "outside/disc"}},
         {"outside/disc/Games/Jazz2/Jazz2.exe"},
         "drive_c/Games/Jazz2/Jazz2.exe"},
        {"a relative link",
         {{"drive_c", "=../outside/disc"}},
         {"outside/disc/jazz2.exe"},
         "drive_c/jazz2.exe"},
        {"another drive",
         {{"drive_d", "outside/disc"}},
         {"prefix/drive_c/readme.txt", "outside/disc/JJ2/JAZZ2.EXE"},
         "drive_d/JJ2/JAZZ2.EXE"},
        {"a link inside a linked drive",
         {{"drive_c", "outside/disc"}, {"outside/disc/games", "outside/other"}},
         {"outside/other/Jazz2.exe"},
         ""},
        {"a drive linked to nothing is passed over",
         {{"drive_d", "outside/missing"}},
         {"prefix/drive_e/jazz2.exe"},
         "drive_e/jazz2.exe"},
        // 30 folders in drive_c, read once though drive_d leads there too: the game in drive_e
        // is within 40 folders.
        {"two drives to one place are searched once",
         {{"drive_d", "=drive_c"}},
         {"prefix/drive_e/jazz2.exe"},
         "drive_e/jazz2.exe",
         29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tree;
        ASSERT_TRUE(tree.isValid());
        const QString prefix = tree.filePath("prefix");
        const QString outside = tree.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(prefix) && QDir().mkpath(outside + "/disc"));
        for (int i = 0; i < c.foldersInDriveC; ++i)
            ASSERT_TRUE(QDir().mkpath(prefix + QString("/drive_c/f%1").arg(i)));
        for (const auto& [link, target] : c.links) {
            const QString at =
                link.startsWith("outside/") ? tree.filePath(link) : prefix + '/' + link;
            const QString to = target.startsWith('=') ? target.mid(1) : tree.filePath(target);
            ASSERT_TRUE(QFile::link(to, at)) << link.toStdString();
        }
        for (const QString& file : c.files)
            touch(tree.path(), file);
        EXPECT_EQ(below(prefix, findGameInPrefix(prefix, limits)), c.found);
    }
}

TEST(GameLocation, AMissingPrefixHasNoGame) {
    EXPECT_EQ(findGameInPrefix("/nonexistent/prefix"), QString());
}

TEST(GameLocation, TheLaunchersSearchKeepsItsOutcomeForTheRun) {
    QTemporaryDir a, b;
    ASSERT_TRUE(a.isValid() && b.isValid());
    ASSERT_TRUE(QDir(a.path()).mkdir("drive_c") && QDir(b.path()).mkdir("drive_c"));
    RememberedGameSearch search;
    EXPECT_EQ(search.find(QString()), QString());
    EXPECT_EQ(search.find(a.path()), QString());
    touch(a.path(), "drive_c/Games/Jazz2.exe");
    EXPECT_EQ(search.find(a.path()), QString()) << "a miss is not searched again";
    touch(b.path(), "drive_c/jazz2.exe");
    EXPECT_EQ(below(b.path(), search.find(b.path())), "drive_c/jazz2.exe");
    EXPECT_EQ(below(a.path(), search.find(a.path())), "drive_c/Games/Jazz2.exe")
        << "a change of prefix searches again";
    ASSERT_TRUE(QDir(a.path()).rename("drive_c/Games", "drive_c/Spiele"));
    EXPECT_EQ(below(a.path(), search.find(a.path())), "drive_c/Spiele/Jazz2.exe")
        << "a find whose file is gone is searched for again";
}

// The launcher's own lookup, through a start it records.
class GamePathTest : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        ASSERT_TRUE(prefix.isValid());
        ASSERT_TRUE(QDir(prefix.path()).mkdir("drive_c"));
        store("Settings/WinePrefix", prefix.path());
    }
    // Serves Race and gives the program the launcher started.
    QString servedProgram(frmBGATE& w) {
        starter.starts.clear();
        w.wiz2->chkList->setValue(0);
        w.btnNext->click();
        w.wiz2->optMode[0]->click();
        w.btnNext->click();
        w.btnBack->click();
        return starter.starts.empty() ? QString() : starter.starts.back().program;
    }
    QTemporaryDir prefix;
};

TEST_F(GamePathTest, WithoutAGameDirectoryThePrefixIsSearchedWhenTheGameIsNeeded) {
    frmBGATE& w = launcher();
    // The game comes after start-up and is still found: nothing was settled at start-up.
    touch(prefix.path(), "drive_c/Games/Jazz2/Jazz2.exe");
    const QByteArray storeBefore = [&] {
        QFile f(storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(servedProgram(w), prefix.path() + "/drive_c/Games/Jazz2/Jazz2.exe");
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), storeBefore) << "the launcher never writes [Settings]";

    // Moved elsewhere in the prefix: found again at the next start.
    ASSERT_TRUE(QDir(prefix.path()).rename("drive_c/Games", "drive_c/Spiele"));
    EXPECT_EQ(servedProgram(w), prefix.path() + "/drive_c/Spiele/Jazz2/Jazz2.exe");
}

TEST_F(GamePathTest, AMissIsNotSearchedAgainAtEveryFinish) {
    frmBGATE& w = launcher();
    const QString own = QCoreApplication::applicationDirPath() + "/jazz2.exe";
    EXPECT_EQ(servedProgram(w), own);
    touch(prefix.path(), "drive_c/Games/Jazz2/Jazz2.exe");
    EXPECT_EQ(servedProgram(w), own);
    // Another prefix named in the settings is searched at the next Finish.
    QTemporaryDir other;
    touch(other.path(), "drive_c/JJ2/jazz2.exe");
    store("Settings/WinePrefix", other.path());
    EXPECT_EQ(servedProgram(w), other.path() + "/drive_c/JJ2/jazz2.exe");
}

TEST_F(GamePathTest, ASetGameDirectoryIsUsedAsItIs) {
    touch(prefix.path(), "drive_c/Games/Jazz2/Jazz2.exe");
    QTemporaryDir chosen;
    store("Settings/GameDirectory", chosen.path());
    frmBGATE& w = launcher();
    // Not there: the start goes to that folder's jazz2.exe, which fails, not to the prefix's.
    EXPECT_EQ(servedProgram(w), chosen.path() + "/jazz2.exe");
    touch(chosen.path(), "JAZZ2.EXE");
    EXPECT_EQ(servedProgram(w), chosen.path() + "/JAZZ2.EXE");
}

TEST_F(GamePathTest, NoGameAnywhereIsTheOwnFoldersJazz2Exe) {
    frmBGATE& w = launcher();
    EXPECT_EQ(servedProgram(w), QCoreApplication::applicationDirPath() + "/jazz2.exe");
}
} // namespace
