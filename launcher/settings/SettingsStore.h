#pragma once
// The per-user settings store of the launcher (organisation and application "BGATE"). Where it
// is an INI file, the file is read and written here rather than through the settings library,
// whose rewrite would turn a hand-written value with a comma into a list, join it again with
// ", ", and drop the player's comments: values come back exactly as written, and a write
// changes only the lines of the keys it sets. On Windows the store is the registry.
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSettings;
class IniText;

class SettingsStore {
public:
    SettingsStore(); // reads the store once
    ~SettingsStore();

    // The key's text, or nothing when the key is missing or cannot be read.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Whether the store's file has lines that are neither sections, keys nor comments.
    bool malformed() const;
    QString fileName() const;
    // Sets the keys of the section, keeping every other key and comment of the store.
    bool write(const QString& section, const std::vector<std::pair<QString, QString>>& values);

private:
    QString m_fileName;
    std::unique_ptr<QSettings> m_settings; // the registry store on Windows
    std::unique_ptr<IniText> m_text;       // the file's text elsewhere
};
