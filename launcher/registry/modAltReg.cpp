#include "registry/modAltReg.h"

#include <utility>

namespace reg {

namespace {
const char* const versions[] = {"1.23", "1.22", "1.21", "1.20"};
const char* const gameRoot = "SOFTWARE\\Epic MegaGames\\Jazz Jackrabbit 2\\";

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

const char* const modAltReg::holidayHareKey =
    "SOFTWARE\\Epic MegaGames\\Jazz Jackrabbit 2 Holiday Hare '98\\1.23\\List Servers";

modAltReg::modAltReg(Registry& registry, std::string primaryHost, std::string secondaryHost)
    : registry_(registry), primaryHost_(std::move(primaryHost)),
      secondaryHost_(std::move(secondaryHost)) {}

std::string modAltReg::gameKey(const std::string& version) {
    return gameRoot + version + "\\Game";
}

std::string modAltReg::standardEditionKey(const std::string& version) {
    return gameRoot + version + "\\List Servers";
}

std::string modAltReg::CheckGameRegistry() {
    std::string name;
    for (const char* version : versions) {
        gameVersion_ = version;
        name.clear();
        ReadRegistryString(Root::CurrentUser, gameKey(gameVersion_), "NetServerName", name);
        if (!name.empty())
            break;
    }
    // No version holds a name: the game's version is the first whose keys exist, so that the
    // entries checked and rewritten are the ones the game reads.
    if (name.empty()) {
        for (const char* version : versions) {
            gameVersion_ = version;
            if (KeyExists(Root::LocalMachine, standardEditionKey(gameVersion_)) ||
                KeyExists(Root::CurrentUser, gameKey(gameVersion_)))
                break;
        }
    }
    name = trimBlanks(name.substr(0, serverNameLength));

    entries_ = {};
    const std::string standard = standardEditionKey(gameVersion_);
    ReadRegistryString(Root::LocalMachine, standard, "000", entries_.standard000);
    ReadRegistryString(Root::LocalMachine, standard, "001", entries_.standard001);
    ReadRegistryString(Root::LocalMachine, holidayHareKey, "000", entries_.holidayHare000);
    ReadRegistryString(Root::LocalMachine, holidayHareKey, "001", entries_.holidayHare001);
    outdated_ = listServerEntriesOutdated(entries_, primaryHost_, secondaryHost_);
    return name;
}

void modAltReg::UpdateListServerEntries() {
    const std::string standard = standardEditionKey(gameVersion_);
    std::string secondary = secondaryHost_;
    std::string primary = primaryHost_;
    WriteRegistryString(Root::LocalMachine, standard, "000", secondary);
    WriteRegistryString(Root::LocalMachine, standard, "001", primary);
    secondary = secondaryHost_;
    primary = primaryHost_;
    WriteRegistryString(Root::LocalMachine, holidayHareKey, "000", secondary);
    WriteRegistryString(Root::LocalMachine, holidayHareKey, "001", primary);
}

bool modAltReg::KeyExists(Root root, const std::string& keyPath) {
    // Reading rights only: a machine key that a player may not write still exists.
    const Key key = registry_.openKey(root, keyPath, QueryValue);
    if (!key)
        return false;
    registry_.closeKey(key);
    return true;
}

bool modAltReg::ReadRegistryString(Root root, const std::string& keyPath,
                                   const std::string& valueName, std::string& result) {
    const Key key = registry_.openKey(root, keyPath, keyRights);
    if (!key)
        return false;
    char buffer[bufferSize];
    std::uint32_t kind = KindNone;
    std::size_t count = 0;
    const bool read = registry_.queryValue(key, valueName, kind, buffer, sizeof buffer, count);
    registry_.closeKey(key);
    // The launcher reads only string values; any other kind (a damaged or foreign value) would
    // put raw bytes into a text, so it counts as not read.
    if (!read || (kind != KindString && kind != KindExpandString))
        return false;
    if (count > 0 && buffer[count - 1] == '\0')
        --count;
    result.assign(buffer, count);
    return true;
}

bool modAltReg::WriteRegistryString(Root root, const std::string& keyPath,
                                    const std::string& valueName, std::string& valueText) {
    Key key = registry_.openKey(root, keyPath, keyRights);
    if (!key)
        key = registry_.createKey(root, keyPath);
    if (!key) {
        valueText.clear();
        return false;
    }
    // The terminating zero is stored and counted, as string values have it.
    const bool stored =
        registry_.setValue(key, valueName, KindString, valueText.c_str(), valueText.size() + 1);
    registry_.closeKey(key);
    if (!stored)
        valueText.clear();
    return stored;
}

} // namespace reg
