#pragma once
// The local address shown on the server setup page: which texts count as an address, where the
// address comes from, and the label's states with the retry and the copy.
#include "ui/UsableAddress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;

inline constexpr char16_t kUnableToDetermine[] = u"Unable to determine. Click here.";
inline constexpr char16_t kStillUnableToDetermine[] = u"Still Unable to determine. Click here.";

// Drives the address label and its copy button. The address source and the program starter are
// handed in, so that tests choose what the machine seems to have.
class LocalAddressView : public QObject {
    Q_OBJECT
public:
    using AddressSource = std::function<QString()>;
    // Starts a program without waiting; false when it could not be started.
    using ToolStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    struct Tool {
        QString program;
        QStringList arguments;
    };

    LocalAddressView(QLabel* label, QPushButton* copyButton, AddressSource source,
                     ToolStarter starter, QObject* parent = nullptr);

    // Start-up: show the address, or say that there is none and disable the copy button.
    void ShowLocalAddress();
    // A click on the label: read again; after a second failure start the IP configuration tool.
    void RetryLocalAddress();
    // The system's IP configuration tool, then what stands in for it where it cannot be started:
    // no Windows since XP has winipcfg.exe, so there the network connections window follows.
    static QList<Tool> ipConfigurationTools();
    // A click on the copy button: the caption goes to the clipboard as plain text.
    void copyAddress();

    // Starts a program by its bare name without waiting; a program that is absent is ignored.
    // Returns whether it was started.
    static bool startDetached(const QString& program, const QStringList& arguments = {});

private:
    QString readAddress() const;

    QLabel* m_label;
    QPushButton* m_copy;
    AddressSource m_source;
    ToolStarter m_starter;
};
