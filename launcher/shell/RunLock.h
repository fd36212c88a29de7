#pragma once
// The lock that marks the running copy of the launcher. On Unix it is an advisory lock held on
// the file for the program's whole life: the kernel lets it go when the holder ends, however it
// ends, so a lock left by a copy that crashed is free to the next start whatever pid that start
// gets (pids repeat in sandboxes that give each start a PID namespace, and after wrap-around).
// On Windows it is Qt's lock file, whose handle the system closes at the holder's end.
#include <QString>

#include <memory>

class QLockFile;

class RunLock {
public:
    enum class Result {
        Held,          // this process now holds the lock
        HeldByAnother, // a running process holds it
        Unavailable,   // no lock can be made there at all
    };

    explicit RunLock(QString path);
    // Lets go of a held lock and removes its file.
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Never waits for the holder.
    Result tryLock();

private:
    QString m_path;
#ifdef Q_OS_WIN
    std::unique_ptr<QLockFile> m_lock;
#else
    int m_fd = -1;
#endif
};
