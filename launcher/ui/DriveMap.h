#pragma once
// The drives that the level picker offers and the mapping between their Windows paths
// ("C:\Games\Jazz2", a root is "C:\") and the paths of this system. On Windows these are the
// system's drives; elsewhere the game runs under Wine and the drives are the Wine prefix's
// dosdevices (c:, z:, ...), so that a picked path is one the game can open.
#include <QList>
#include <QString>

class DriveMap {
public:
    struct Drive {
        QString name;  // "c:"
        QString path;  // local path through which the drive's files are reached
        QString label; // what the drive list shows after the name
    };

    // The drives of this system, or of the Wine prefix on systems without drive letters (an
    // empty prefix has Wine's default drive only).
    static DriveMap forThisSystem(const QString& winePrefix);
    // The drives of a Wine prefix's dosdevices folder; without one (or with an empty path),
    // Wine's default z: = "/".
    static DriveMap fromDosDevices(const QString& dosDevices);

    const QList<Drive>& drives() const { return m_drives; }
    // The drive named by the first two characters of a path ("c:" or "C:\x"), or nullptr.
    const Drive* drive(const QString& pathOrName) const;
    // A drive is ready when its root folder can be opened (an empty disc drive cannot).
    bool isReady(const QString& name) const;

    // The local path of a Windows path, or empty when no drive holds it.
    QString toLocal(const QString& windowsPath) const;
    // The Windows path of a local folder, or empty when no drive holds it.
    QString toWindows(const QString& localPath) const;
    // The drive's current folder: the process's current folder on its drive, else the root.
    QString currentFolder(const QString& name) const;
    // The process's current folder as a Windows path (the first drive's root when no drive
    // holds it).
    QString processFolder() const;

    // "C:\" for a drive name, the form of a root folder.
    static QString rootOf(const QString& name);
    // A Windows path in its plain form: capital drive letter, single separators, no trailing
    // separator except at a root.
    static QString normalized(const QString& windowsPath);

private:
    QList<Drive> m_drives;
    bool m_native = false; // paths of this system are Windows paths already
};
