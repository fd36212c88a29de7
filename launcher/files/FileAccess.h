#pragma once
// Whole files that someone else may have prepared: read only when they are regular files of a
// bounded size, never waiting on them; replaced only once the new text is safely on the disk.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum class FileReadStatus { Ok, Missing, Unreadable };

struct FileRead {
    FileReadStatus status = FileReadStatus::Missing;
    QByteArray bytes; // the whole file when Ok
    QString error;    // why, when not Ok
};

// Reads a whole regular file of at most maxBytes without blocking: a FIFO, a device or a folder
// is unreadable, as is a file larger than maxBytes. Missing means there is no such file (also a
// link that leads nowhere).
FileRead readRegularFile(const QString& path, qint64 maxBytes);

// Replaces the file (the target of a link, when path is one) with bytes: they go to a new file
// beside it, are written, synced and their size checked, and only then is the new file renamed
// over the old one. It keeps the old one's permissions, and its owner and group where the
// process may give them. A file without write right is not replaced. On any failure the old
// file stays as it was, the new one is removed and error says why. A missing folder is made.
// New files of the same file that a write which never finished left beside it are removed. It
// never waits for a lock: what another user may lock (the folder, the file) it does not lock.
bool replaceFile(const QString& path, QByteArrayView bytes, QString* error = nullptr);
