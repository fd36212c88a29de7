#pragma once
// Keeps the launcher to one running copy per user: a lock file marks the running copy, and a
// local socket that only the owner can open lets a second copy bring the first to the front.
#include "shell/RunLock.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// What a second copy was started with that lets a window come forward on today's desktops:
// Wayland's activation token (XDG_ACTIVATION_TOKEN) and the X11 startup notification id
// (DESKTOP_STARTUP_ID). Either may be empty.
struct ActivationTokens {
    QString wayland;
    QString startupId;
    bool operator==(const ActivationTokens&) const = default;
};
Q_DECLARE_METATYPE(ActivationTokens)

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // dir: a per-user folder; the default is the user's runtime folder.
    explicit SingleInstance(QString dir = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy may run: it now holds the lock (a lock left by a copy that died is
    // taken over), or no lock can be made there at all and it runs without the guard. False
    // only while another running copy holds the lock.
    bool acquire();
    // From a second copy: asks the running copy to bring its window to the front, handing
    // over the tokens of this copy's start.
    bool activateRunningCopy(const ActivationTokens& tokens = {}, int timeoutMs = 1000) const;

    QString lockPath() const;
    QString socketPath() const;

Q_SIGNALS:
    // In the running copy: a second copy asked for the window to come to the front, with the
    // tokens it was started with (a malformed token arrives empty).
    void activationRequested(const ActivationTokens& tokens);

private:
    QString m_dir;
    std::unique_ptr<RunLock> m_lock;
    QLocalServer* m_server = nullptr;
};
