#pragma once
// The machine's own IPv4 address, as the list connection and the server setup page read it;
// plain Qt Network, no window.
#include <QString>

// False exactly for "", "127.0.0.1", "255.255.255.255" and "0.0.0.0" (compared as they are).
bool IsUsableAddress(const QString& address);

// The first IPv4 address of an interface that is up and not loopback, in dotted form, or empty.
QString firstUsableIPv4();
