#include "registry/wine/WineRegistry.h"

#include "files/FileAccess.h"
#include "registry/wine/WineServer.h"
#include "text/CodePage.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace reg {

namespace {

// The property in which a tool's process keeps how long it ran.
constexpr const char* kRanMs = "bgateRanMs";

// 100 ns steps from 1601 to 1970, as Windows file times count.
constexpr quint64 kFileTimeAt1970 = 116444736000000000ULL;

bool isStringKind(std::uint32_t kind) {
    return kind == KindString || kind == KindExpandString || kind == KindMultiString;
}

QString fromAnsi(const char* data, std::size_t count) {
    return fromAnsi(QByteArrayView(data, static_cast<qsizetype>(count)));
}

QString fromUtf16(const QByteArray& data) {
    QString text;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                                static_cast<unsigned char>(data[i + 1]) << 8)));
    return text;
}

QByteArray toUtf16(const QString& text) {
    QByteArray data;
    for (const QChar c : text) {
        data.append(static_cast<char>(c.unicode() & 0xFF));
        data.append(static_cast<char>(c.unicode() >> 8));
    }
    return data;
}

QString keyPathOf(const std::string& path) {
    // Key paths are 8-bit registry text; trailing separators name the same key.
    QString p = fromAnsi(path.data(), path.size());
    while (p.endsWith(u'\\'))
        p.chop(1);
    return p;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

WineRegistry::WineRegistry(QString prefix) : m_prefix(std::move(prefix)) {
    m_run.prefix = m_prefix;
}

void WineRegistry::setWineRun(const WineRun& run) {
    m_run = run;
    m_run.prefix = m_prefix;
    // The tools need a Wine program even where the game is started without one.
    if (m_run.program.isEmpty())
        m_run.program = QStringLiteral("wine");
}

WineRegistry::~WineRegistry() {
    finishBackground();
}

QString WineRegistry::filePathIn(const QString& prefix, Root root) {
    return prefix + (root == Root::CurrentUser ? QStringLiteral("/user.reg")
                                               : QStringLiteral("/system.reg"));
}

QString WineRegistry::filePath(Root root) const {
    return filePathIn(m_prefix, root);
}

QString WineRegistry::keyInFile(Root root, const QString& path, bool win64) {
    // The game is a 32-bit program; on a 64-bit prefix its HKLM\Software is redirected.
    static const QString software = QStringLiteral("Software");
    if (root == Root::LocalMachine && win64 &&
        (path.compare(software, Qt::CaseInsensitive) == 0 ||
         path.startsWith(software + u'\\', Qt::CaseInsensitive)))
        return software + QStringLiteral("\\Wow6432Node") + path.mid(software.size());
    return path;
}

WineRegistry::Server WineRegistry::server(bool fresh) {
    if (m_serverCheck)
        return m_serverCheck(m_prefix) ? Server::Reachable : Server::None;
    // A look through the processes costs milliseconds: the reads of one start-up share one,
    // and the decision where a write goes takes a fresh one.
    if (!fresh && m_serverLooked.isValid() && !m_serverLooked.hasExpired(kServerLookMs))
        return m_server;
    const WineServerFind found = m_run.server();
    m_serverLooked.start();
    m_serverTmpDir = found.tmpDir;
    switch (found.reach) {
    case WineServerFind::Reach::None:
        return m_server = Server::None;
    case WineServerFind::Reach::Reachable:
        return m_server = Server::Reachable;
    case WineServerFind::Reach::Unreachable:
        break;
    }
    m_server = Server::Unreachable;
    if (!m_unreachableSaid) {
        m_unreachableSaid = true;
        std::fprintf(stderr,
                     "bgate: a wineserver runs for %s (process %lld in %s) that Wine's tools "
                     "cannot reach from here (another namespace, such as a Flatpak sandbox, or "
                     "more than one server): nothing is written, and the question comes again "
                     "at the next start\n",
                     QFile::encodeName(m_prefix).constData(), static_cast<long long>(found.pid),
                     QFile::encodeName(found.dir).constData());
    }
    return Server::Unreachable;
}

WineRegistry::FileStamp WineRegistry::stampOf(Root root) const {
    struct stat info {};
    if (::stat(QFile::encodeName(filePath(root)).constData(), &info) != 0)
        return {};
    return {static_cast<qint64>(info.st_dev), static_cast<qint64>(info.st_ino),
            static_cast<qint64>(info.st_size),
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool WineRegistry::load(Root root, WineRegFile& file) {
    Parsed& last = parsed(root);
    const FileStamp stamp = stampOf(root);
    if (last.stamp.size >= 0 && last.stamp == stamp) {
        file = last.file;
        return true;
    }
    last = {};
    // Only a regular file of a sane size, and never waiting on it: a FIFO or a device there
    // counts as a registry that cannot be read.
    FileRead read = readRegularFile(filePath(root), kMaxFileBytes);
    if (read.status != FileReadStatus::Ok || !file.parse(std::move(read.bytes)))
        return false;
    last = Parsed{stamp, file};
    return true;
}

bool WineRegistry::take(Root root, WineRegFile& file) {
    if (!load(root, file))
        return false;
    // The file is edited next: with no other copy of its bytes, the edit does not copy them.
    parsed(root) = {};
    return true;
}

bool WineRegistry::save(Root root, const WineRegFile& file) {
    parsed(root) = {};
    // A new file beside the old one, synced and checked before it replaces it; on any failure
    // the old one stays as it was.
    QString error;
    if (!replaceFile(filePath(root), file.bytes(), &error)) {
        std::fprintf(stderr, "bgate: %s could not be written (%s); it stays as it was\n",
                     QFile::encodeName(filePath(root)).constData(),
                     error.toLocal8Bit().constData());
        return false;
    }
    // What was written is what the next read would parse.
    parsed(root) = Parsed{stampOf(root), file};
    return true;
}

bool WineRegistry::current(Root root, const QString& path, WineRegFile& file, QString& inFile) {
    // A server out of reach saved its registry over the files at some time: they are the best
    // there is to read, and nothing is written.
    if (server() == Server::Reachable) {
        inFile = path;
        return snapshot(root, path, file);
    }
    if (!load(root, file))
        return false;
    inFile = keyInFile(root, path, file.isWin64());
    return true;
}

bool WineRegistry::snapshot(Root root, const QString& path, WineRegFile& file) {
    // One export of the key two levels down ("SOFTWARE\Epic MegaGames") serves every read
    // below it, so start-up asks Wine twice, not once per value.
    const QString top = path.split(u'\\', Qt::SkipEmptyParts).mid(0, 2).join(u'\\');
    const QString rootName =
        root == Root::CurrentUser ? QStringLiteral("HKCU") : QStringLiteral("HKLM");
    const QString id = rootName + u'\\' + top.toCaseFolded();
    auto it = m_snapshots.find(id);
    if (it == m_snapshots.end()) {
        QTemporaryDir dir;
        if (!dir.isValid())
            return false;
        const QString out = dir.filePath(QStringLiteral("export.reg"));
        const bool exported = runReg({QStringLiteral("export"), rootName + u'\\' + top, out,
                                      QStringLiteral("/y"), QStringLiteral("/reg:32")},
                                     dir.path());
        // Out of time: the registry counts as one that cannot be read.
        if (m_toolsStopped)
            return false;
        WineRegFile taken;
        FileRead read = exported ? readRegularFile(out, kMaxFileBytes) : FileRead{};
        // A key that is missing makes the export fail: then nothing lies below it.
        if (read.status != FileReadStatus::Ok || !taken.parseExport(read.bytes))
            taken.parse("WINE REGISTRY Version 2\n");
        it = m_snapshots.emplace(id, taken).first;
    }
    file = it->second;
    return true;
}

bool WineRegistry::exists() const {
    // Wine writes both files when it makes a prefix: a folder holding neither was never made
    // into one, whatever its name.
    return m_prefix.startsWith(u'/') && (QFileInfo(filePath(Root::LocalMachine)).isFile() ||
                                         QFileInfo(filePath(Root::CurrentUser)).isFile());
}

Key WineRegistry::openKey(Root root, const std::string& path, std::uint32_t rights) {
    Open open{root, keyPathOf(path), {}, {}};
    if (!current(root, open.path, open.file, open.inFile) || !open.file.hasKey(open.inFile))
        return 0;
    if ((rights & (SetValue | CreateSubKey | CreateLink)) && server() == Server::None &&
        !QFileInfo(filePath(root)).isWritable())
        return 0;
    const Key key = m_next++;
    m_open.emplace(key, std::move(open));
    return key;
}

Key WineRegistry::createKey(Root root, const std::string& path) {
    Open open{root, keyPathOf(path), {}, {}};
    if (open.path.isEmpty() || !current(root, open.path, open.file, open.inFile))
        return 0;
    if (!open.file.hasKey(open.inFile) && !hold(Write{root, open.path, false, {}, KindNone, {}}))
        return 0;
    const Key key = m_next++;
    m_open.emplace(key, std::move(open));
    return key;
}

bool WineRegistry::queryValue(Key key, const std::string& name, std::uint32_t& kind, char* buffer,
                              std::size_t capacity, std::size_t& count) {
    const auto it = m_open.find(key);
    if (it == m_open.end())
        return false;
    const Open& open = it->second;
    const auto value = open.file.value(open.inFile, fromAnsi(name.data(), name.size()));
    if (!value)
        return false;
    // String kinds come back in the 8-bit code page, as the 8-bit registry calls give them.
    const QByteArray bytes =
        isStringKind(value->kind) ? toAnsi(fromUtf16(value->data)) : value->data;
    if (static_cast<std::size_t>(bytes.size()) > capacity)
        return false;
    kind = value->kind;
    count = static_cast<std::size_t>(bytes.size());
    std::memcpy(buffer, bytes.constData(), count);
    return true;
}

bool WineRegistry::setValue(Key key, const std::string& name, std::uint32_t kind, const char* data,
                            std::size_t count) {
    const auto it = m_open.find(key);
    if (it == m_open.end())
        return false;
    const Open& open = it->second;
    const QByteArray stored = isStringKind(kind) ? toUtf16(fromAnsi(data, count))
                                                 : QByteArray(data, static_cast<qsizetype>(count));
    return hold(
        Write{open.root, open.path, true, fromAnsi(name.data(), name.size()), kind, stored});
}

void WineRegistry::closeKey(Key key) {
    m_open.erase(key);
}

void WineRegistry::beginWrites() {
    ++m_holding;
}

void WineRegistry::endWrites() {
    if (m_holding > 0 && --m_holding == 0)
        flush();
}

bool WineRegistry::hold(Write write) {
    m_held.push_back(std::move(write));
    return m_holding > 0 || flush();
}

bool WineRegistry::flush() {
    std::vector<Write> writes;
    writes.swap(m_held);
    if (writes.empty())
        return true;
    switch (server(true)) {
    case Server::None:
        return writeFiles(writes);
    case Server::Reachable:
        return importToServer(writes);
    case Server::Unreachable:
        break;
    }
    // The server would save its memory over whatever was written into the files.
    return false;
}

bool WineRegistry::writeFiles(const std::vector<Write>& writes) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 seconds = now.toSecsSinceEpoch();
    const quint64 fileTime =
        kFileTimeAt1970 + static_cast<quint64>(now.toMSecsSinceEpoch()) * 10000;
    bool stored = true;
    for (const Root root : {Root::CurrentUser, Root::LocalMachine}) {
        if (std::none_of(writes.begin(), writes.end(),
                         [root](const Write& w) { return w.root == root; }))
            continue;
        // The file as it is now, not as it was when the keys were opened; one rewrite for all.
        WineRegFile file;
        if (!take(root, file)) {
            stored = false;
            continue;
        }
        for (const Write& w : writes) {
            if (w.root != root)
                continue;
            const QString inFile = keyInFile(root, w.path, file.isWin64());
            if (w.hasValue)
                file.setValue(inFile, w.name, WineRegFile::Value{w.kind, w.data}, seconds,
                              fileTime);
            else
                file.addKey(inFile, seconds, fileTime);
        }
        if (!save(root, file)) {
            stored = false;
            continue;
        }
        // Keys still open read what is there now.
        for (auto& [key, open] : m_open) {
            if (open.root == root)
                open.file = file;
        }
    }
    return stored;
}

bool WineRegistry::importToServer(const std::vector<Write>& writes) {
    // One .reg file for one "reg import" in the game's 32-bit view. Values go as hex bytes of
    // their kind, so that no text depends on the importer's escapes; a name with a line break
    // cannot be written in such a file at all.
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    QString lastKey;
    for (const Write& w : writes) {
        const QString key = (w.root == Root::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER\\")
                                                         : QStringLiteral("HKEY_LOCAL_MACHINE\\")) +
                            w.path;
        if (hasLineBreak(key) || hasLineBreak(w.name))
            return false;
        if (key.compare(lastKey, Qt::CaseInsensitive) != 0)
            text += QStringLiteral("\r\n[") + key + QStringLiteral("]\r\n");
        lastKey = key;
        if (!w.hasValue)
            continue;
        QString name = w.name;
        name.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        const QByteArray hex = w.data.toHex(',');
        text += (w.name.isEmpty() ? QStringLiteral("@") : u'"' + name + u'"') +
                QStringLiteral("=hex(%1):").arg(w.kind, 0, 16) + QString::fromLatin1(hex) +
                QStringLiteral("\r\n");
    }
    auto files = std::make_unique<QTemporaryDir>();
    const QString file = files->filePath(QStringLiteral("import.reg"));
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder(text + QStringLiteral("\r\n"));
    if (!files->isValid() || !replaceFile(file, bytes))
        return false;
    // What the server holds changes; a later read asks it afresh.
    m_snapshots.clear();
    finishBackground();
    Tool tool;
    tool.files = std::move(files);
    if (!startReg({QStringLiteral("import"), file, QStringLiteral("/reg:32")}, tool,
                  tool.files->path()))
        return false;
    // Start-up need not wait for it: it ends in the background, within what is left of the
    // time limit. Any later tool, and the end of this registry, wait for it first.
    QProcess* process = tool.process.get();
    QTimer::singleShot(static_cast<int>(std::max<qint64>(1, kToolTimeLimitMs - m_toolMs)), process,
                       [process] { endGroup(*process); });
    m_background = std::move(tool);
    return true;
}

void WineRegistry::finishWrites() {
    finishBackground();
}

void WineRegistry::finishBackground() {
    if (!m_background)
        return;
    // Nobody is told of a failed write; standard error says why the question comes again.
    if (!finishReg(*m_background))
        std::fprintf(stderr,
                     "bgate: wine reg import into %s did not end well; the game's list "
                     "server entries may be unchanged\n",
                     QFile::encodeName(m_prefix).constData());
    m_background.reset();
}

bool WineRegistry::runReg(const QStringList& args, const QString& files) {
    finishBackground();
    Tool tool;
    return startReg(args, tool, files) && finishReg(tool);
}

bool WineRegistry::startReg(const QStringList& args, Tool& tool, const QString& files) {
    if (m_toolsStopped || kToolTimeLimitMs - m_toolMs <= 0) {
        m_toolsStopped = true;
        return false;
    }
    // Arguments, never a shell line: the names and the text are passed as they are. /reg:32
    // makes the 64-bit reg tool work in the game's 32-bit view.
    tool.process = std::make_unique<QProcess>();
    QProcess& reg = *tool.process;
    // Run as the game runs: the manager's variables (its Esync/Fsync choice above all, which a
    // staging build's tool must share with a running server or it exits at once), in its
    // sandbox if it has one. Debian's Wine looks for the server's folder below TMPDIR: the one
    // the server was started with, or the tool would start a second server for the prefix.
    const WineRun::Start start =
        m_run.start(QStringList{QStringLiteral("reg")} + args, {}, m_serverTmpDir,
                    {{QStringLiteral("WINEDEBUG"), QStringLiteral("-all")}}, {files});
    reg.setProcessEnvironment(start.environment);
    reg.setStandardInputFile(QProcess::nullDevice());
    reg.setStandardOutputFile(QProcess::nullDevice());
    reg.setStandardErrorFile(QProcess::nullDevice());
    // A process group of its own, so that whatever the tool starts ends with it.
    reg.setChildProcessModifier([] { ::setpgid(0, 0); });
    tool.clock.start();
    // What the tool costs of the limit is the time it ran, also when it is waited for later.
    QObject::connect(&reg, &QProcess::finished, &reg,
                     [&reg, clock = tool.clock] { reg.setProperty(kRanMs, clock.elapsed()); });
    reg.start(start.program, start.arguments);
    return true;
}

bool WineRegistry::finishReg(Tool& tool) {
    QProcess& reg = *tool.process;
    const auto left = [&] {
        return static_cast<int>(
            std::max<qint64>(1, kToolTimeLimitMs - m_toolMs - tool.clock.elapsed()));
    };
    const bool started = reg.state() != QProcess::Starting || reg.waitForStarted(left());
    const bool ended = started && reg.error() != QProcess::FailedToStart &&
                       (reg.state() == QProcess::NotRunning || reg.waitForFinished(left()));
    if (!ended && reg.state() != QProcess::NotRunning) {
        // Out of time: end the whole group, and start no tool again.
        endGroup(reg);
        m_toolsStopped = true;
    }
    const QVariant ran = reg.property(kRanMs);
    m_toolMs += ran.isValid() ? ran.toLongLong() : tool.clock.elapsed();
    if (m_toolMs >= kToolTimeLimitMs)
        m_toolsStopped = true;
    return ended && reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0;
}

void WineRegistry::endGroup(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(1000);
}

} // namespace reg
