#pragma once
// Where the game file is. Windows file names ignore case, so under Wine the game may be
// "Jazz2.exe" or "JAZZ2.EXE" as well as "jazz2.exe".
#include <QString>
#include <QStringView>

// Whether a file name is the game's, its ASCII letters in any case.
bool isGameFileName(QStringView name);

// The path of the game file in the folder; the exact "jazz2.exe" wins over other spellings,
// which are otherwise taken in name order. Empty when the folder holds none.
QString gameFileIn(const QString& folder);

// How far the search of a Wine prefix goes: folders are looked into down to `depth` below a
// drive folder, and no more than `folders` in all.
struct GameSearchLimits {
    int depth = 6;
    int folders = 4000;
};

// Looks for the game in the prefix's drive folders, drive_c first, shallow folders before deep
// ones. System folders (such as windows) are skipped and links are not followed. The first
// find ends it; empty when there is none within the limits.
QString findGameInPrefix(const QString& prefix, const GameSearchLimits& limits = {});
