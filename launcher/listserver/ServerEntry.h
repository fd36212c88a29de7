#pragma once
// One public game of the list server's reply, as the six column lists of the connect page show
// it, and the parser that turns a reply line into one.
#include <QString>
#include <QStringView>
#include <optional>

struct ServerEntry {
    QString name;
    QString type;
    QString players;
    QString version;
    QString uptime;
    QString address;

    bool operator==(const ServerEntry&) const = default;
};

// The entry that a reply line gives, or nothing when the line is private, hidden by the
// edition filter (tsfPressed: show only version "1.24"), or not of a form that can be read.
std::optional<ServerEntry> AddServerEntry(QStringView line, bool tsfPressed);

// True for a plain host name or dotted IPv4 address: letters, digits, '.', '-' and '_', starting
// with a letter or digit. A row's address goes onto the game's command line, so anything that
// could read as a switch or a second argument is refused.
bool isPlainHostAddress(QStringView address);
