#pragma once
// The level picker's three lists: drives, folders (the open folder with the folders above it
// and its subfolders below it) and the files of one folder that match a pattern. Their paths
// are Windows paths, reached through a DriveMap.
#include "ui/DriveMap.h"

#include <QComboBox>
#include <QListWidget>

// The drive list: drive() is the chosen drive's name ("c:").
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(const DriveMap& map, QWidget* parent);
    QString drive() const;
    // Chooses the drive named by the first two characters; a change of drive emits Change.
    void setDrive(const QString& name);

Q_SIGNALS:
    void Change();
};

class FolderList : public QListWidget {
    Q_OBJECT
public:
    FolderList(const DriveMap& map, QWidget* parent);
    const QString& path() const { return m_path; }
    // Opens a folder; false, and no change, when it cannot be opened (a drive not ready).
    bool setPath(const QString& windowsPath);

Q_SIGNALS:
    void Change();

private:
    void fill();

    const DriveMap& m_map;
    QString m_path;
};

class FileList : public QListWidget {
    Q_OBJECT
public:
    FileList(const DriveMap& map, QString pattern, QWidget* parent);
    const QString& path() const { return m_path; }
    // Lists the folder's matching files (read again at every call; one that cannot be read
    // lists nothing). Hidden and system files are left out.
    void setPath(const QString& windowsPath);
    // The selected file's name without folder, or empty when none is selected.
    QString fileName() const;

private:
    const DriveMap& m_map;
    QString m_pattern;
    QString m_path;
};
