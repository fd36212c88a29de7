/*
 * Loads and saves the game options as text and turns that text into what controls need. read() and
 * write() pass the text on unchecked, while the conversion functions work on the text alone and
 * never touch the store, so a caller has to apply them itself. Text that is no valid number gets a
 * fixed answer from them rather than an error.
 */
#include "shell/Options.h"

#include "settings/SettingsStore.h"

#include <QRegularExpression>

#include <cstdio>

namespace {
// The whole trimmed text must be a decimal integer that fits an int: " 2 " gives 2, while "",
// "1.5" and "2x" give nothing.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}
} // namespace

namespace Options {
std::optional<int> toggleState(const QString& text) {
    const auto value = wholeNumber(text);
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return value;
}

// Buttons are numbered one above the stored value: "0" is button 1 and "2" is button 3. Anything
// unreadable or out of range picks button 2, the same as "1". difficultyText() is the inverse, so
// both must keep the same offset.
int difficultyButton(const QString& text) {
    const auto value = wholeNumber(text);
    if (value && *value >= 0 && *value <= 2)
        return *value + 1;
    return 2;
}

bool spyChecked(const QString& text) {
    // An empty optional never equals 1, so unreadable text counts as unchecked, as does any other
    // number.
    return wholeNumber(text) == 1;
}

QString checkedMaxPlayers(const QString& text) {
    // Only a number at the start counts, and what follows it is ignored: "8 players" is taken as 8
    // and "1e1" as 10.
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    const double players = match.hasMatch() ? match.captured(1).toDouble() : 0;
    if (!match.hasMatch() || players <= 1)
        return QStringLiteral("2");
    if (players > 32)
        return QStringLiteral("32");
    // Within the limits the text goes back as it came, not as the number parsed from it.
    return text;
}

QString difficultyText(int button) {
    return QString::number(button - 1);
}

Values read(const QString& serverName) {
    // One reference serves all the lookups, so they share one store object. It must not be kept
    // for later, since another shared() call may replace the store and destroy this one.
    const SettingsStore& store = SettingsStore::shared();
    const auto read = [&](const char* key, const QString& fallback) {
        return store.value(QStringLiteral("Options"), QLatin1String(key)).value_or(fallback);
    };
    Values values;
    values.serverName = read("ServerName", serverName);
    values.publicList = read("Public", QStringLiteral("1"));
    values.exit = read("Exit", QStringLiteral("1"));
    values.tsf = read("TSF", QStringLiteral("0"));
    values.maxPlayers = read("MaxPlayers", QStringLiteral("16"));
    values.localPlayers = read("LocalPlayers", QStringLiteral("1"));
    values.coop = read("Coop", QStringLiteral("1"));
    values.spy = read("Spy", QStringLiteral("0"));
    values.whichServer = read("WhichServer", QString()); // read in its place; no control shows it
    return values;
}

void write(const Values& values) {
    QString error;
    // All the keys go in a single call, so a store file is replaced once with the full set.
    const bool saved =
        SettingsStore::shared().write(QStringLiteral("Options"),
                                      {
                                          {QStringLiteral("TSF"), values.tsf},
                                          {QStringLiteral("Exit"), values.exit},
                                          {QStringLiteral("MaxPlayers"), values.maxPlayers},
                                          {QStringLiteral("LocalPlayers"), values.localPlayers},
                                          {QStringLiteral("Public"), values.publicList},
                                          {QStringLiteral("ServerName"), values.serverName},
                                          {QStringLiteral("WhichServer"), values.whichServer},
                                          {QStringLiteral("Coop"), values.coop},
                                          {QStringLiteral("Spy"), values.spy},
                                      },
                                      &error);
    // Nothing is shown at shutdown; the reason goes where a player who looks can find it.
    if (!saved)
        std::fprintf(stderr, "bgate: the options were not saved: %s\n",
                     error.toLocal8Bit().constData());
}
} // namespace Options
