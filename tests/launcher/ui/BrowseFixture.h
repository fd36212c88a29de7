#pragma once
// A Wine prefix's drives over a temporary folder tree, with the process in one of its folders:
// Beside the level files lie files the picker must not list: hidden ones, other extensions and
// names that no Windows path can hold. z: is the tree's "root", c: its drive_c, d: a link to
// nothing (a drive that is not ready).
#include "ui/BrowseLists.h"
#include "ui/DriveMap.h"
#include "ui/frmBrowse.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class BrowseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        const QDir t(tmp.path());
        for (const char* d :
             {"prefix/dosdevices", "prefix/drive_c/Games", "root/games/jazz2/Sub Folder",
              "root/games/jazz2/.hidden folder", "root/games/jazz2/Why?", "root/empty"})
            ASSERT_TRUE(t.mkpath(QLatin1String(d)));
        for (const char* f : {"root/games/jazz2/mylevel.j2l", "root/games/jazz2/Other.J2L",
                              "root/games/jazz2/readme.txt", "root/games/jazz2/.hidden.j2l",
                              "root/games/jazz2/level.j2lx", "root/games/jazz2/bad:name.j2l",
                              "root/games/jazz2/back\\slash.j2l",
                              "root/games/jazz2/Sub Folder/deep.j2l", "prefix/drive_c/top.j2l"})
            touch(t.filePath(QLatin1String(f)));
        ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), t.filePath("prefix/dosdevices/c:")));
        ASSERT_TRUE(QFile::link(t.filePath("root"), t.filePath("prefix/dosdevices/z:")));
        ASSERT_TRUE(QFile::link(t.filePath("no-disc"), t.filePath("prefix/dosdevices/d:")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), t.filePath("prefix/dosdevices/com1")));
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(t.filePath("root/games/jazz2")));
        levelFile.setText(QStringLiteral("typed.j2l"));
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }

    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    DriveMap map() const { return DriveMap::fromDosDevices(tmp.filePath("prefix/dosdevices")); }
    frmBrowse& open() {
        picker = std::make_unique<frmBrowse>(map(), &levelFile, nullptr);
        picker->show();
        return *picker;
    }
    static QStringList items(const QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text().trimmed();
        return texts;
    }
    static void select(FileList* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found.first());
    }

    QTemporaryDir tmp;
    QString oldCurrent;
    QLineEdit levelFile;
    std::unique_ptr<frmBrowse> picker;
};
