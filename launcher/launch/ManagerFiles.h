#pragma once
// What the readers of the Wine managers' files share: bounded reads of their JSON and YAML
// files and folders, and the checks that a find can be run.
#include "launch/WineManagers.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <yaml-cpp/yaml.h>

namespace managers {

// A JSON file whose top is an object; none when it is missing, unreadable or no such file.
std::optional<QJsonObject> readJsonObject(const QString& path);
// A YAML file whose top is a map; likewise.
std::optional<YAML::Node> readYamlMap(const QString& path);
// The text of a scalar below `node` along `keys`, each step a map's; empty when there is none.
QString yamlText(const YAML::Node& node, std::initializer_list<const char*> keys);

// The names in a folder that `wanted` takes, in name order, from at most
// kMaxManagerFolderEntries names read.
QStringList folderNames(const QString& folder, bool (*wanted)(const QString& name));

// A leading "~" is the home folder, as the managers expand it.
QString expandHome(const QString& path, const QString& home);
// A folder name that stays one folder: no "/", not "." or "..".
bool isPlainName(const QString& name);
// The game file that a path names in any case of its file name's letters; empty when the
// path's file name is not the game's or there is no such file.
QString gameFileAt(const QString& path);
// The nearest folder at or above `folder` that is a Wine prefix (holds system.reg), as Lutris
// finds a game's prefix from its file; empty when none is.
QString prefixAbove(const QString& folder);

// Sets the find's problem when its game file, its prefix or its Wine program is not there.
void checkRunnable(ManagedGame& find);

} // namespace managers
