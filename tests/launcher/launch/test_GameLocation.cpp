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

TEST(GameLocation, LinksAreNotFollowed) {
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
    // A drive folder that is itself a link is not searched either.
    ASSERT_TRUE(QFile::link(outside.path(), prefix.path() + "/drive_e"));
    EXPECT_EQ(findGameInPrefix(prefix.path()), QString());
    // With the game beside the loop, it is found.
    touch(c, "users/me/Games/Jazz2.exe");
    EXPECT_EQ(below(prefix.path(), findGameInPrefix(prefix.path())),
              "drive_c/users/me/Games/Jazz2.exe");
}

TEST(GameLocation, AMissingPrefixHasNoGame) {
    EXPECT_EQ(findGameInPrefix("/nonexistent/prefix"), QString());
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
