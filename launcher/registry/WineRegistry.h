#pragma once
// The registry of a Wine prefix: HKEY_CURRENT_USER in user.reg, HKEY_LOCAL_MACHINE in
// system.reg, with the 32-bit view that the game sees (Software\Wow6432Node of a 64-bit
// prefix). Reads parse the files; writes edit the file and replace it atomically. While a
// wineserver runs for the prefix its memory is the registry (it saves it over the files now and
// then): reads then take a snapshot with "wine reg export" and writes go through "wine reg add".
#include "registry/Registry.h"
#include "registry/WineRegFile.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>

namespace reg {

class WineRegistry : public Registry {
public:
    explicit WineRegistry(QString prefix);

    Key openKey(Root root, const std::string& path, std::uint32_t rights) override;
    Key createKey(Root root, const std::string& path) override;
    bool queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                    std::size_t capacity, std::size_t& count) override;
    bool setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                  std::size_t count) override;
    void closeKey(Key key) override;
    bool exists() const override;

    const QString& prefix() const { return m_prefix; }
    // The program that runs Wine's reg tool while a wineserver runs ("wine" from PATH).
    void setWineProgram(const QString& program) { m_wine = program; }
    // Tests decide whether a wineserver counts as running.
    void setServerCheck(std::function<bool(const QString&)> check) {
        m_serverCheck = std::move(check);
    }

    // Path of the file of a root and the path of a key in it.
    QString filePath(Root root) const;
    static QString filePathIn(const QString& prefix, Root root);
    static QString keyInFile(Root root, const QString& path, bool win64);

private:
    struct Open {
        Root root;
        QString path;     // as the caller named it, with single backslashes
        WineRegFile file; // the registry as it was when the key was opened
        QString inFile;   // the key's path in that file
    };

    // The registry as it is now: a snapshot of the running server's, else the file.
    bool current(Root root, const QString& path, WineRegFile& file, QString& inFile);
    bool snapshot(Root root, const QString& path, WineRegFile& file);
    bool runReg(const QStringList& args) const;

    // Reads and parses a root's file; for reading, a file unchanged since the last read (same
    // size and time) is not parsed again. Writes always edit the file as it is now.
    bool load(Root root, WineRegFile& file, bool fresh = false);
    bool save(Root root, const WineRegFile& file);
    bool regAdd(Root root, const QString& path, const QString* name, std::uint32_t kind,
                const QString& text);
    bool serverRunning() const;

    QString m_prefix;
    QString m_wine = QStringLiteral("wine");
    std::function<bool(const QString&)> m_serverCheck;
    struct Parsed {
        QDateTime modified;
        qint64 size = -1;
        WineRegFile file;
    };
    Parsed m_parsed[2];
    std::map<QString, WineRegFile> m_snapshots; // by root and the first two pieces of a path
    std::map<Key, Open> m_open;
    Key m_next = 1;
};

} // namespace reg
