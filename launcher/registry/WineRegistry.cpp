#include "registry/WineRegistry.h"

#include "registry/WineServer.h"
#include "text/CodePage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstring>

namespace reg {

namespace {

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

} // namespace

WineRegistry::WineRegistry(QString prefix) : m_prefix(std::move(prefix)) {}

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

bool WineRegistry::serverRunning() const {
    return m_serverCheck ? m_serverCheck(m_prefix) : wineServerRunning(m_prefix);
}

bool WineRegistry::load(Root root, WineRegFile& file, bool fresh) {
    Parsed& parsed = m_parsed[root == Root::CurrentUser ? 0 : 1];
    const QFileInfo info(filePath(root));
    const QDateTime modified = info.lastModified();
    if (!fresh && parsed.size >= 0 && info.exists() && parsed.size == info.size() &&
        parsed.modified == modified) {
        file = parsed.file;
        return true;
    }
    parsed.size = -1;
    QFile f(filePath(root));
    if (!f.open(QIODevice::ReadOnly) || !file.parse(f.readAll()))
        return false;
    parsed = Parsed{modified, info.size(), file};
    return true;
}

bool WineRegistry::save(Root root, const WineRegFile& file) {
    // QSaveFile writes a temporary file beside the old one, syncs it to disk and renames it
    // over the old one, so the prefix never holds a half-written registry.
    m_parsed[root == Root::CurrentUser ? 0 : 1].size = -1; // parse what was written, not the copy
    QSaveFile f(filePath(root));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(file.bytes()) != file.bytes().size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool WineRegistry::current(Root root, const QString& path, WineRegFile& file, QString& inFile) {
    if (serverRunning()) {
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
        const QString out = dir.filePath(QStringLiteral("export.reg"));
        WineRegFile taken;
        // A key that is missing makes the export fail: then nothing lies below it.
        QFile f(out);
        if (!dir.isValid() ||
            !runReg({QStringLiteral("export"), rootName + u'\\' + top, out, QStringLiteral("/y"),
                     QStringLiteral("/reg:32")}) ||
            !f.open(QIODevice::ReadOnly) || !taken.parseExport(f.readAll()))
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
    if ((rights & (SetValue | CreateSubKey | CreateLink)) && !serverRunning() &&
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
    if (!open.file.hasKey(open.inFile)) {
        if (serverRunning()) {
            if (!regAdd(root, open.path, nullptr, KindNone, {}))
                return 0;
        } else {
            // Add the key to the file as it is now.
            if (!load(root, open.file, true))
                return 0;
            if (!open.file.hasKey(open.inFile)) {
                const QDateTime now = QDateTime::currentDateTimeUtc();
                open.file.addKey(open.inFile, now.toSecsSinceEpoch(),
                                 kFileTimeAt1970 +
                                     static_cast<quint64>(now.toMSecsSinceEpoch()) * 10000);
                if (!save(root, open.file))
                    return 0;
            }
        }
    }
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
    Open& open = it->second;
    const QString valueName = fromAnsi(name.data(), name.size());
    const QByteArray stored = isStringKind(kind) ? toUtf16(fromAnsi(data, count))
                                                 : QByteArray(data, static_cast<qsizetype>(count));

    if (serverRunning()) {
        // Wine's reg tool adds the terminating zero itself; it takes only zero-ended strings.
        // An argument cannot hold a zero, so a text with one inside cannot be passed on.
        if ((kind != KindString && kind != KindExpandString) || count == 0 || data[count - 1] ||
            std::memchr(data, 0, count - 1))
            return false;
        return regAdd(open.root, open.path, &valueName, kind, fromAnsi(data, count - 1));
    }

    // Edit the file as it is now, not as it was when the key was opened.
    WineRegFile file;
    if (!load(open.root, file, true))
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    file.setValue(keyInFile(open.root, open.path, file.isWin64()), valueName,
                  WineRegFile::Value{kind, stored}, now.toSecsSinceEpoch(),
                  kFileTimeAt1970 + static_cast<quint64>(now.toMSecsSinceEpoch()) * 10000);
    if (!save(open.root, file))
        return false;
    open.file = file;
    return true;
}

void WineRegistry::closeKey(Key key) {
    m_open.erase(key);
}

bool WineRegistry::regAdd(Root root, const QString& path, const QString* name, std::uint32_t kind,
                          const QString& text) {
    // Arguments, never a shell line: the names and the text are passed as they are. /reg:32
    // makes the 64-bit reg tool write the game's 32-bit view.
    QStringList args{
        QStringLiteral("add"),
        (root == Root::CurrentUser ? QStringLiteral("HKCU\\") : QStringLiteral("HKLM\\")) + path};
    if (name) {
        args << QStringLiteral("/v") << *name << QStringLiteral("/t")
             << (kind == KindExpandString ? QStringLiteral("REG_EXPAND_SZ")
                                          : QStringLiteral("REG_SZ"))
             << QStringLiteral("/d") << text;
    }
    args << QStringLiteral("/f") << QStringLiteral("/reg:32");

    // What the server holds has changed; read it afresh.
    m_snapshots.clear();
    return runReg(args);
}

bool WineRegistry::runReg(const QStringList& args) const {
    QProcess reg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), m_prefix);
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    reg.setProcessEnvironment(env);
    reg.setProcessChannelMode(QProcess::MergedChannels);
    reg.setStandardInputFile(QProcess::nullDevice());
    reg.start(m_wine, QStringList{QStringLiteral("reg")} + args);
    if (!reg.waitForStarted(10000))
        return false;
    if (!reg.waitForFinished(60000)) {
        reg.kill();
        reg.waitForFinished(1000);
        return false;
    }
    return reg.exitStatus() == QProcess::NormalExit && reg.exitCode() == 0;
}

} // namespace reg
