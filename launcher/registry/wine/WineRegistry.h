#pragma once
// The registry of a Wine prefix: HKEY_CURRENT_USER in user.reg, HKEY_LOCAL_MACHINE in
// system.reg, with the 32-bit view that the game sees (Software\Wow6432Node of a 64-bit
// prefix). Reads parse the files; writes edit the file and replace it safely. While a
// wineserver runs for the prefix its memory is the registry (it saves it over the files now and
// then): reads then take a snapshot with "wine reg export" and writes go in with one
// "wine reg import", which start-up does not wait for. A server that the tools cannot reach
// from here (another namespace) gets no write at all. The Wine tools all share one short time
// limit.
#include "registry/Registry.h"
#include "registry/wine/WineRegFile.h"
#include "registry/wine/WineRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace reg {

class WineRegistry : public Registry {
public:
    explicit WineRegistry(QString prefix);
    // Waits for a write still going on in the background, within the time limit.
    ~WineRegistry() override;
    WineRegistry(const WineRegistry&) = delete;
    WineRegistry& operator=(const WineRegistry&) = delete;

    Key openKey(Root root, const std::string& path, std::uint32_t rights) override;
    Key createKey(Root root, const std::string& path) override;
    bool queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                    std::size_t capacity, std::size_t& count) override;
    bool setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                  std::size_t count) override;
    void closeKey(Key key) override;
    bool exists() const override;
    // Held writes go to each file in one rewrite, or to a running server in one import.
    void beginWrites() override;
    void endWrites() override;

    // The import of held writes into a running server goes on while start-up does; this waits
    // for it (within the time limit), as a later read of the registry does.
    void finishWrites() override;

    const QString& prefix() const { return m_prefix; }
    // The program that runs Wine's reg tool while a wineserver runs ("wine" from PATH).
    void setWineProgram(const QString& program) { m_run.program = program; }
    // How Wine runs for the prefix, as it runs the game: the tools are started through it.
    void setWineRun(const WineRun& run);
    // Tests decide whether a wineserver counts as running.
    void setServerCheck(std::function<bool(const QString&)> check) {
        m_serverCheck = std::move(check);
    }

    // Path of the file of a root and the path of a key in it.
    QString filePath(Root root) const;
    static QString filePathIn(const QString& prefix, Root root);
    static QString keyInFile(Root root, const QString& path, bool win64);

    // Far larger than any real prefix's file; a larger one counts as unreadable.
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
    // What all the Wine tools that one registry runs may take together. Once it is spent, the
    // registry counts as unreadable and no tool is started again.
    static constexpr int kToolTimeLimitMs = 5000;

private:
    struct Open {
        Root root;
        QString path;     // as the caller named it, with single backslashes
        WineRegFile file; // the registry as it was when the key was opened
        QString inFile;   // the key's path in that file
    };
    // A held write: a value, or only its key.
    struct Write {
        Root root;
        QString path;
        bool hasValue = false;
        QString name;
        std::uint32_t kind = KindNone;
        QByteArray data; // strings in UTF-16 with their zero
    };
    // What a parsed file was read from, to tell when it changed.
    struct FileStamp {
        qint64 device = -1, inode = -1, size = -1, modified = -1;
        bool operator==(const FileStamp&) const = default;
    };
    struct Parsed {
        FileStamp stamp;
        WineRegFile file;
    };

    // The registry as it is now: a snapshot of the running server's, else the file.
    bool current(Root root, const QString& path, WineRegFile& file, QString& inFile);
    bool snapshot(Root root, const QString& path, WineRegFile& file);

    // A run of Wine's reg tool, and what it reads (kept until it ends).
    struct Tool {
        std::unique_ptr<QProcess> process;
        QElapsedTimer clock;
        std::unique_ptr<QTemporaryDir> files;
    };
    // Runs the tool to its end within what is left of the time limit; true when it ended well.
    // `files`: the folder of the files it reads or writes.
    bool runReg(const QStringList& args, const QString& files);
    // Starts the tool in a process group of its own; false when the time limit is spent.
    bool startReg(const QStringList& args, Tool& tool, const QString& files);
    // Waits for it within the time limit; past it, ends its whole group and stops all tools.
    bool finishReg(Tool& tool);
    void finishBackground();
    static void endGroup(QProcess& process);

    // Reads and parses a root's file; a file unchanged since the last read is not read again.
    bool load(Root root, WineRegFile& file);
    // The root's file for editing, taken from the last read when it is unchanged, so that the
    // edit does not copy it.
    bool take(Root root, WineRegFile& file);
    bool save(Root root, const WineRegFile& file);
    FileStamp stampOf(Root root) const;
    Parsed& parsed(Root root) { return m_parsed[root == Root::CurrentUser ? 0 : 1]; }

    bool hold(Write write);
    bool flush();
    bool writeFiles(const std::vector<Write>& writes);
    bool importToServer(const std::vector<Write>& writes);
    // Whether a wineserver serves the prefix, and whether Wine's tools reach it from here.
    enum class Server { None, Reachable, Unreachable };
    Server server(bool fresh = false);
    static constexpr int kServerLookMs = 1000;

    QString m_prefix;
    WineRun m_run;
    std::function<bool(const QString&)> m_serverCheck;
    QString m_serverTmpDir; // the TMPDIR of the running server, for the tools
    Server m_server = Server::None;
    QElapsedTimer m_serverLooked; // when the processes were last looked through
    bool m_unreachableSaid = false;
    Parsed m_parsed[2];
    std::map<QString, WineRegFile> m_snapshots; // by root and the first two pieces of a path
    std::map<Key, Open> m_open;
    Key m_next = 1;
    std::vector<Write> m_held;
    int m_holding = 0;
    qint64 m_toolMs = 0;
    bool m_toolsStopped = false;
    std::optional<Tool> m_background; // an import still going on
};

} // namespace reg
