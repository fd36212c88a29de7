// The level picker over a temporary folder tree seen as a Wine prefix's drives.
#include "BrowseFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Picker = BrowseFixture;

// A double-click as the platform delivers one: a click, then the second press as a double-click,
// apart from any earlier click by more than the double-click time.
void doubleClick(QListWidget* list, const QString& name) {
    // The name is matched at the end of the row's text because folder rows may have blanks in
    // front. The point is in viewport coordinates, so the mouse events go to the viewport and not
    // to the list itself.
    const QPoint at =
        list->visualItemRect(list->findItems(name, Qt::MatchEndsWith).value(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at,
                      QApplication::doubleClickInterval() + 20);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

TEST_F(Picker, OpensOnTheProcessFolderWithOnlyLevelFiles) {
    frmBrowse& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Browse For Levels"));
    // With neither a close nor a minimise or maximise button in the title bar, the dialog is left
    // through its own buttons or the keyboard.
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("&Folders:"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("File&name:"));
    EXPECT_EQ(w.btnOpen->text(), QStringLiteral("P&ick Level"));
    EXPECT_EQ(w.btnRefresh->text(), QStringLiteral("R&efresh"));
    EXPECT_EQ(w.btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(w.btnOpen->isDefault());
    EXPECT_EQ(w.Drive1->geometry(), QRect(8, 24, 145, 22));
    EXPECT_EQ(w.Dir1->geometry(), QRect(8, 48, 145, 150));
    EXPECT_EQ(w.File1->geometry(), QRect(160, 24, 169, 174));
    EXPECT_EQ(w.btnCancel->geometry(), QRect(248, 208, 81, 25));

    // The drive box names drives in lower case, while paths carry the capital letter.
    EXPECT_EQ(w.Drive1->drive(), QStringLiteral("z:"));
    EXPECT_EQ(w.Dir1->path(), QStringLiteral("Z:\\games\\jazz2"));
    // The list holds the way down from the root to the open folder, followed by that folder's
    // subfolders.
    EXPECT_EQ(items(w.Dir1), (QStringList{"z:\\", "games", "jazz2", "Sub Folder"}));
    // The filter and the order both ignore case: "Other.J2L" is accepted, and it comes after
    // "mylevel.j2l" although a capital O sorts before a small m by character code.
    EXPECT_EQ(items(w.File1), (QStringList{"mylevel.j2l", "Other.J2L"}));
    EXPECT_EQ(w.File1->path(), w.Dir1->path());
}

TEST_F(Picker, PickJoinsTheFolderAndTheFileName) {
    frmBrowse& w = open();
    select(w.File1, QStringLiteral("mylevel.j2l"));
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    EXPECT_EQ(levelFile.text(), QStringLiteral("Z:\\games\\jazz2\\mylevel.j2l"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Picker, PickWithNoFileGivesTheFolderAndASeparator) {
    frmBrowse& w = open();
    // Nothing is selected, so the file name is empty and the result is the folder, a separator and
    // nothing more.
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    EXPECT_EQ(levelFile.text(), QStringLiteral("Z:\\games\\jazz2\\"));
}

TEST_F(Picker, PickAtARootDoublesTheSeparator) {
    frmBrowse& w = open();
    // Changing the drive updates both lists before the call returns, so they can be read straight
    // away.
    w.Drive1->setDrive(QStringLiteral("c:"));
    EXPECT_EQ(w.Dir1->path(), QStringLiteral("C:\\"));
    EXPECT_EQ(items(w.Dir1), (QStringList{"c:\\", "Games"}));
    EXPECT_EQ(items(w.File1), QStringList{"top.j2l"});
    select(w.File1, QStringLiteral("top.j2l"));
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    EXPECT_EQ(levelFile.text(), QStringLiteral("C:\\\\top.j2l"));
}

TEST_F(Picker, ADoubleClickOpensAFolderAndTheFilesFollow) {
    frmBrowse& w = open();
    doubleClick(w.Dir1, QStringLiteral("Sub Folder"));
    // Waits with the event loop running, so the test holds whether the folder opens within the
    // event or shortly after it.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return w.Dir1->path() == QStringLiteral("Z:\\games\\jazz2\\Sub Folder");
    })) << w.Dir1->path().toStdString();
    EXPECT_EQ(items(w.File1), QStringList{"deep.j2l"});
}

TEST_F(Picker, ADoubleClickOnAFolderAboveOpensItAndASingleClickOnlySelects) {
    frmBrowse& w = open();
    doubleClick(w.Dir1, QStringLiteral("games"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Dir1->path() == QStringLiteral("Z:\\games"); }))
        << w.Dir1->path().toStdString();
    // Opening the parent cuts the way down at "games", and "jazz2" is now listed as its subfolder.
    EXPECT_EQ(items(w.Dir1), (QStringList{"z:\\", "games", "jazz2"}));
    EXPECT_TRUE(items(w.File1).isEmpty());

    frmBrowse& again = open();
    const QPoint sub =
        again.Dir1
            ->visualItemRect(
                again.Dir1->findItems(QStringLiteral("Sub Folder"), Qt::MatchEndsWith).value(0))
            .center();
    // The pause keeps this click from pairing with the double-click above, which would open the
    // folder instead of selecting it.
    QTest::mouseClick(again.Dir1->viewport(), Qt::LeftButton, {}, sub,
                      QApplication::doubleClickInterval() + 50);
    // Lets any queued change of folder take place, so that a single click which wrongly opened one
    // would be noticed below.
    QApplication::processEvents();
    EXPECT_EQ(again.Dir1->path(), QStringLiteral("Z:\\games\\jazz2"));
    EXPECT_EQ(again.Dir1->currentItem()->text().trimmed(), QStringLiteral("Sub Folder"));
}

TEST_F(Picker, RefreshListsANewLevelFile) {
    frmBrowse& w = open();
    touch(tmp.filePath("root/games/jazz2/new.j2l"));
    // The list does not follow the disk by itself; a new file appears only after a refresh.
    EXPECT_FALSE(items(w.File1).contains("new.j2l"));
    QTest::mouseClick(w.btnRefresh, Qt::LeftButton);
    EXPECT_EQ(items(w.File1), (QStringList{"mylevel.j2l", "new.j2l", "Other.J2L"}));
    EXPECT_EQ(w.File1->path(), QStringLiteral("Z:\\games\\jazz2"));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Picker, AFolderThatIsGoneListsNothing) {
    frmBrowse& w = open();
    ASSERT_TRUE(QDir(tmp.filePath("root/games/jazz2")).removeRecursively());
    QTest::mouseClick(w.btnRefresh, Qt::LeftButton);
    EXPECT_TRUE(items(w.File1).isEmpty());
    // The path is kept although the folder is gone; only the list becomes empty.
    EXPECT_EQ(w.File1->path(), QStringLiteral("Z:\\games\\jazz2"));
}

TEST_F(Picker, ADriveThatIsNotReadyPutsTheListsBack) {
    frmBrowse& w = open();
    // Kept from before the failed change, to show that both lists come back row for row.
    const QStringList folders = items(w.Dir1);
    const QStringList files = items(w.File1);
    w.Drive1->setDrive(QStringLiteral("d:"));
    EXPECT_EQ(w.Drive1->drive(), QStringLiteral("z:"));
    EXPECT_EQ(w.Dir1->path(), QStringLiteral("Z:\\games\\jazz2"));
    EXPECT_EQ(items(w.Dir1), folders);
    EXPECT_EQ(items(w.File1), files);

    // Away from the opening folder, the fallback lands on the drive's current folder.
    w.Drive1->setDrive(QStringLiteral("c:"));
    w.Drive1->setDrive(QStringLiteral("d:"));
    // The fallback is the drive chosen last, c:, and not the z: that the picker opened on.
    EXPECT_EQ(w.Drive1->drive(), QStringLiteral("c:"));
    EXPECT_EQ(w.Dir1->path(), QStringLiteral("C:\\"));
}

TEST_F(Picker, EnterPicksEscapeCancelsAndEveryOpeningStartsAfresh) {
    frmBrowse& w = open();
    select(w.File1, QStringLiteral("Other.J2L"));
    w.File1->setFocus();
    // Return in the file list has the effect of btnOpen, the dialog's default button.
    QTest::keyClick(w.File1, Qt::Key_Return);
    EXPECT_EQ(levelFile.text(), QStringLiteral("Z:\\games\\jazz2\\Other.J2L"));

    frmBrowse& again = open();
    EXPECT_EQ(again.Dir1->path(), QStringLiteral("Z:\\games\\jazz2"));
    again.Drive1->setDrive(QStringLiteral("c:"));
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    // A cancelled dialog leaves the field as the earlier pick set it, even after moving to another
    // drive.
    EXPECT_EQ(levelFile.text(), QStringLiteral("Z:\\games\\jazz2\\Other.J2L"));

    frmBrowse& third = open();
    EXPECT_EQ(third.Dir1->path(), QStringLiteral("Z:\\games\\jazz2"))
        << "moving around kept nothing";
    QTest::mouseClick(third.btnCancel, Qt::LeftButton);
    EXPECT_EQ(third.result(), QDialog::Rejected);
    EXPECT_EQ(levelFile.text(), QStringLiteral("Z:\\games\\jazz2\\Other.J2L"));
}

// A drive_c kept elsewhere behind a link is the C: drive all the same, as Wine sees it.
TEST_F(Picker, ADriveFolderThatIsALinkIsFollowed) {
    // The real folder moves to "disc" and a link takes its old name. The process then stands in
    // the folder by its direct path, so the map has to recognise it as C: without the link's name
    // appearing in that path.
    ASSERT_TRUE(QDir(tmp.path()).rename("prefix/drive_c", "disc"));
    ASSERT_TRUE(QFile::link(tmp.filePath("disc"), tmp.filePath("prefix/drive_c")));
    ASSERT_TRUE(QDir::setCurrent(tmp.filePath("disc/Games")));
    const DriveMap m = map();
    EXPECT_TRUE(m.isReady("c:"));
    EXPECT_EQ(m.toWindows(tmp.filePath("disc/Games")), QStringLiteral("C:\\Games"));
    // Both sides are resolved first, because one path may run through the link and the other not.
    EXPECT_EQ(QFileInfo(m.toLocal("C:\\Games")).canonicalFilePath(),
              QFileInfo(tmp.filePath("disc/Games")).canonicalFilePath());

    touch(tmp.filePath("disc/Games/inside.j2l"));
    frmBrowse& w = open();
    EXPECT_EQ(w.Drive1->drive(), QStringLiteral("c:"));
    EXPECT_EQ(w.Dir1->path(), QStringLiteral("C:\\Games"));
    EXPECT_EQ(items(w.Dir1), (QStringList{"c:\\", "Games"}));
    EXPECT_EQ(items(w.File1), QStringList{"inside.j2l"});
    select(w.File1, QStringLiteral("inside.j2l"));
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    EXPECT_EQ(levelFile.text(), QStringLiteral("C:\\Games\\inside.j2l"));
}

TEST_F(Picker, DrivesAreThePrefixDosDevices) {
    const DriveMap m = map();
    QStringList names;
    for (const DriveMap::Drive& d : m.drives())
        names << d.name;
    // d: is listed although it is not ready; a drive's being present and its being usable are
    // separate questions.
    EXPECT_EQ(names, (QStringList{"c:", "d:", "z:"}));
    EXPECT_TRUE(m.isReady("c:"));
    EXPECT_FALSE(m.isReady("d:"));
    EXPECT_FALSE(m.isReady("q:"));
    // A folder inside drive_c is a C: path, though z: holds it too in a real prefix.
    EXPECT_EQ(m.toWindows(tmp.filePath("prefix/drive_c/Games")), QStringLiteral("C:\\Games"));
    // In this fixture z: stands for the "root" folder, so that folder is the drive's root, and
    // "elsewhere" beside it lies on no drive and gives an empty path.
    EXPECT_EQ(m.toWindows(tmp.filePath("root")), QStringLiteral("Z:\\"));
    EXPECT_EQ(m.toWindows(tmp.filePath("elsewhere")), QString());
    // A lower-case drive letter, a doubled separator, a forward slash at the end and "games" for
    // "Games" must all still lead to the folder on disk.
    EXPECT_EQ(QFileInfo(m.toLocal("c:\\\\games/")).canonicalFilePath(),
              QFileInfo(tmp.filePath("prefix/drive_c/Games")).canonicalFilePath());
    EXPECT_EQ(m.toLocal("q:\\x"), QString());
    EXPECT_EQ(DriveMap::normalized("c:/a\\\\b\\"), QStringLiteral("C:\\a\\b"));

    // Without a prefix there is Wine's default drive z: over the whole file system.
    const DriveMap none = DriveMap::fromDosDevices(tmp.filePath("nowhere/dosdevices"));
    // Fatal, because first() needs a list that is not empty.
    ASSERT_EQ(none.drives().size(), 1);
    EXPECT_EQ(none.drives().first().name, QStringLiteral("z:"));
    EXPECT_EQ(none.toWindows("/usr/share"), QStringLiteral("Z:\\usr\\share"));

    // No path at all (no prefix that Wine would take) is the same, whatever folder the process
    // is in.
    ASSERT_TRUE(QDir::setCurrent(tmp.filePath("prefix/dosdevices")));
    const DriveMap unnamed = DriveMap::fromDosDevices(QString());
    ASSERT_EQ(unnamed.drives().size(), 1);
    EXPECT_EQ(unnamed.drives().first().name, QStringLiteral("z:"));
    EXPECT_EQ(unnamed.drives().first().path, QStringLiteral("/"));
}

} // namespace
