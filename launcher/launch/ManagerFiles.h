#pragma once
// What the readers of the Wine managers' files share: bounded reads of their JSON and YAML
// files and folders, the managers' own ways of reading values, and the checks that a find can
// be run.
#include "launch/WineManagers.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <yaml-cpp/yaml.h>

namespace managers {

using Variables = QList<QPair<QString, QString>>;

// What one start may still read of the managers' files, shared by all the readers while one
// scope lasts (the outermost scope makes it; the ones inside share it).
class ReadScope {
public:
    ReadScope();
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
};

// A JSON file whose top is an object; none when it is missing, unreadable, over a bound or no
// such file.
std::optional<QJsonObject> readJsonObject(const QString& path);
// A YAML file whose top is a map; likewise. With `namesGame`, a file whose bytes do not name
// the game file (in any case of its letters) is not parsed at all: it names no game.
std::optional<YAML::Node> readYamlMap(const QString& path, bool namesGame = false);
// Takes `count` entries of one file from what may be read; false (and said once on standard
// error) when the file holds more than a file may or the start has read all it may.
bool takeEntries(qsizetype count, const QString& path);

// The value of a key of a map, the last one where the key is given twice, as the managers' own
// YAML readers take it; an undefined node when there is none.
YAML::Node yamlChild(const YAML::Node& map, const char* key);
// The text of a scalar below `node` along `keys`, each step a map's; empty when there is none.
QString yamlText(const YAML::Node& node, std::initializer_list<const char*> keys);
// A map's scalar entries in their order, a key given twice in its first place with its last
// value; entries whose key or value is no scalar are left out. None when it is no map or over
// the bounds.
std::optional<Variables> yamlScalars(const YAML::Node& map, const QString& path);
// A value as Python takes it when PyYAML read it: YAML 1.1's true/false/yes/no/on/off, a number
// other than 0, a text that is not empty; `absent` when there is no value.
bool yamlTruth(const YAML::Node& node, bool absent);

// Sets a variable: in its place where it is set already, else at the end.
void setVariable(Variables& variables, const QString& name, const QString& value);
bool hasVariable(const Variables& variables, const QString& name);
QString variable(const Variables& variables, const QString& name);

// The names in a folder that `wanted` takes, in name order, from at most
// kMaxManagerFolderEntries names read.
QStringList folderNames(const QString& folder, bool (*wanted)(const QString& name));
// The game file in a folder, any case of its letters; a start lists at most
// kMaxManagerFolderLists folders, each once.
QString gameFileInFolder(const QString& folder);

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

// Sets the find's problem when its game file, its prefix or its Wine program is not there, its
// prefix is another user's, or it lies in a Flatpak app's folders other than its own sandbox.
void checkRunnable(ManagedGame& find, const QString& home);

} // namespace managers
