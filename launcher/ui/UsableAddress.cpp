/*
 * Finds an IPv4 address to show for this machine by walking the network interfaces in the system's
 * order and stopping at the first address that passes.
 */
#include "ui/UsableAddress.h"

#include <QNetworkInterface>

bool IsUsableAddress(const QString& address) {
    return !(address.isEmpty() || address == u"127.0.0.1" || address == u"255.255.255.255" ||
             address == u"0.0.0.0");
}

QString firstUsableIPv4() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback() &&
                IsUsableAddress(ip.toString()))
                return ip.toString();
        }
    }
    // An empty result fails IsUsableAddress too.
    return QString();
}
