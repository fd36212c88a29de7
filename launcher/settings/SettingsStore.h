#pragma once
// The per-user settings store of the launcher (organisation and application "BGATE"). Where it
// is an INI file, the files are read and written here rather than through the settings library:
// they are read as the library reads them (the user's file, then the system-wide ones it falls
// back to), except that a value with a comma is its whole text rather than a list, and a write
// changes only the values of the keys it sets, keeping every other byte of the user's file. The
// library would rewrite the whole file, dropping comments and turning such a value into a list.
// On Windows the store is the registry.
#include "settings/IniText.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class SettingsStore {
public:
    SettingsStore(); // reads the store's files
    ~SettingsStore();

    // The store of this run, read at its first use and again only when one of its files has
    // changed on disk (or moved, as a test moves it).
    static SettingsStore& shared();

    // The key's text, or nothing when no file of the store holds the key.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Whether the user's file has lines that are neither sections, keys nor comments.
    bool malformed() const;
    // The user's file, the one that is written.
    QString fileName() const;
    // Why the user's file, which exists, could not be read; empty when it could. Such a store
    // is never written over.
    QString readError() const;
    // Sets the keys of the section in the user's file, keeping every other byte of it. The
    // unreadable lines of the file are first added to the copy kept beside it. False, with
    // the reason in error, when nothing was written.
    bool write(const QString& section, const std::vector<std::pair<QString, QString>>& values,
               QString* error = nullptr);

    // The copy beside the store that collects its unreadable lines.
    static QString unreadableCopyName(const QString& storeFile);

private:
    struct File;
    static std::vector<QString> searchedFiles();
    bool current() const;
    void keepUnreadableLines() const;

    std::vector<File> m_files; // the user's file first, then the fallbacks in order
    bool m_registry = false;   // the store is the registry (Windows)
};
