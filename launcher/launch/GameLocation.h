#pragma once
// Where the game file is. Windows file names ignore case, so under Wine the game may be
// "Jazz2.exe" or "JAZZ2.EXE" as well as "jazz2.exe".
#include <QString>
#include <QStringView>
#include <QtGlobal>

// Whether a file name is the game's, its ASCII letters in any case.
bool isGameFileName(QStringView name);

// The path of the game file in the folder; the exact "jazz2.exe" wins over other spellings,
// which are otherwise taken in name order. Empty when the folder holds none.
QString gameFileIn(const QString& folder);

#ifndef Q_OS_WIN
// The search of a Wine prefix, where the game runs under Wine.

// How far the search of a Wine prefix goes: folders are looked into down to `depth` below a
// drive folder, no more than `folders` of them and no more than `entries` names read in all
// (files count as well as folders, so that folders of many files end it in time too).
struct GameSearchLimits {
    int depth = 6;
    int folders = 4000;
    qint64 entries = 100000;
};

// Looks for the game in the prefix's drive folders, drive_c first, shallow folders before deep
// ones. System folders (such as windows) and hidden ones are skipped. A drive folder that is a
// link is followed, as Wine follows it; links inside the drives are not. The first find ends
// it; empty when there is none within the limits.
QString findGameInPrefix(const QString& prefix, const GameSearchLimits& limits = {});

// The search as the launcher runs it, its outcome kept for the run: a find until its file is
// gone, a miss until the prefix changes, so that every Finish after a miss does not read the
// whole prefix again. An empty prefix (none that Wine would take) has no game.
class RememberedGameSearch {
public:
    explicit RememberedGameSearch(GameSearchLimits limits = {}) : m_limits(limits) {}
    QString find(const QString& prefix);

private:
    GameSearchLimits m_limits;
    bool m_searched = false;
    QString m_prefix;
    QString m_found;
};
#endif
