/*
 * Reads the machine's address through a source handed in and shows it on a label, with a copy
 * button beside it. The caption is the only state: no field remembers a failure, so the retry
 * compares the label's text with the two failure captions. ShowLocalAddress has to run first,
 * since only it sets the first failure caption. The copy button is enabled along with an address
 * and disabled along with a failure caption.
 */
#include "ui/LocalAddress.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

LocalAddressView::LocalAddressView(QLabel* label, QPushButton* copyButton, AddressSource source,
                                   ToolStarter starter, QObject* parent)
    : QObject(parent), m_label(label), m_copy(copyButton), m_source(std::move(source)),
      m_starter(std::move(starter)) {}

QString LocalAddressView::readAddress() const {
    return m_source ? m_source() : QString();
}

void LocalAddressView::ShowLocalAddress() {
    const QString address = readAddress();
    if (IsUsableAddress(address)) {
        m_label->setText(address);
        m_copy->setEnabled(true);
    } else {
        m_copy->setEnabled(false);
        m_label->setText(QString::fromUtf16(kUnableToDetermine));
    }
}

// A usable reading wins over whatever caption is there. Without one, each click goes one step
// further: the first failed click changes the caption, the second starts a tool, and later ones
// start it again.
void LocalAddressView::RetryLocalAddress() {
    const QString address = readAddress();
    if (IsUsableAddress(address)) {
        m_label->setText(address);
        m_copy->setEnabled(true);
        return;
    }
    const QString caption = m_label->text();
    if (caption == QString::fromUtf16(kUnableToDetermine)) {
        m_copy->setEnabled(false);
        m_label->setText(QString::fromUtf16(kStillUnableToDetermine));
    } else if (caption == QString::fromUtf16(kStillUnableToDetermine)) {
        // The first that starts; when none does, nothing is said.
        for (const Tool& tool : ipConfigurationTools()) {
            // An empty starter counts as a start that failed.
            if (m_starter && m_starter(tool.program, tool.arguments))
                break;
        }
    }
    // Any other caption is an address shown earlier, which stays.
}

void LocalAddressView::copyAddress() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_label->text());
}

QList<LocalAddressView::Tool> LocalAddressView::ipConfigurationTools() {
    QList<Tool> tools{{QStringLiteral("winipcfg.exe"), {}}};
#ifdef Q_OS_WIN
    tools.append({QStringLiteral("control.exe"), {QStringLiteral("ncpa.cpl")}});
#endif
    return tools;
}

bool LocalAddressView::startDetached(const QString& program, const QStringList& arguments) {
    // Found through the usual search for programs; where it does not exist this fails silently.
    return QProcess::startDetached(program, arguments);
}
