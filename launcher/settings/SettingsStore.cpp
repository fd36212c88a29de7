#include "settings/SettingsStore.h"

#include "files/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {
// Far more than any store a player keeps; a file past it is not read (nor written over).
constexpr qint64 kMaxStoreBytes = qint64(256) << 20;
constexpr qint64 kMaxCopyBytes = qint64(64) << 20;

const QString kOrganization = QStringLiteral("BGATE");
const QString kApplication = QStringLiteral("BGATE");

// What tells a file that changed on disk from the one read.
struct Stamp {
    bool exists = false;
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf([[maybe_unused]] const QString& path) {
    Stamp stamp;
#ifndef Q_OS_WIN
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = qint64(st.st_dev);
    stamp.inode = qint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    return stamp;
}

void tell(const QString& text) {
    std::fprintf(stderr, "bgate: %s\n", text.toLocal8Bit().constData());
}
} // namespace

struct SettingsStore::File {
    QString path;
    Stamp stamp;
    QString error; // why an existing file could not be read
    // The text as parsed; after a save only its bytes, parsed when next asked for (a save at
    // shutdown is the last use, and a large store would cost a second parse for nothing).
    const IniText& text() const {
        if (written) {
            parsed = IniText(*written);
            written.reset();
        }
        return parsed;
    }
    mutable IniText parsed;
    mutable std::optional<QByteArray> written;
};

SettingsStore::SettingsStore() {
#ifdef Q_OS_WIN
    m_registry = true;
#else
    for (const QString& path : searchedFiles()) {
        File file;
        file.path = path;
        file.stamp = stampOf(path);
        const FileRead read = readRegularFile(path, kMaxStoreBytes);
        if (read.status == FileReadStatus::Ok)
            file.parsed = IniText(read.bytes);
        else if (read.status == FileReadStatus::Unreadable)
            file.error = read.error.isEmpty() ? QStringLiteral("unreadable") : read.error;
        m_files.push_back(std::move(file));
    }
#endif
}

SettingsStore::~SettingsStore() = default;

// The files the settings library searches for the organisation and application, in its order:
// the user's application file, the user's organisation file, then those of each system-wide
// folder. The folders come from a probe under a name no store has, so that the library opens
// none of the store's files (a FIFO there would stop it).
std::vector<QString> SettingsStore::searchedFiles() {
    const QString probeOrganization = QStringLiteral(".bgate-folder-probe");
    const QString probeTail = probeOrganization + QStringLiteral("/probe.conf");
    const auto folderOf = [&](QSettings::Scope scope) {
        const QString name =
            QSettings(QSettings::NativeFormat, scope, probeOrganization, QStringLiteral("probe"))
                .fileName();
        return name.endsWith(probeTail) ? name.chopped(probeTail.size()) : QString();
    };
    const QString appFile = kOrganization + u'/' + kApplication + QStringLiteral(".conf");
    const QString orgFile = kOrganization + QStringLiteral(".conf");

    std::vector<QString> files;
    const QString user = folderOf(QSettings::UserScope);
    files.push_back(user + appFile);
    files.push_back(user + orgFile);

    QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!system.isEmpty())
        system.removeFirst(); // the user's own folder
    const QString systemFolder = folderOf(QSettings::SystemScope);
    // A folder set for the system scope replaces the XDG search, as it does in the library.
    if (!systemFolder.isEmpty() &&
        (system.isEmpty() || QFileInfo(system.front() + u'/').absoluteFilePath() !=
                                 QFileInfo(systemFolder).absoluteFilePath()))
        system = QStringList{systemFolder};
    for (const QString& folder : system)
        files.push_back(QFileInfo(folder + u'/' + appFile).absoluteFilePath());
    for (const QString& folder : system)
        files.push_back(QFileInfo(folder + u'/' + orgFile).absoluteFilePath());
    return files;
}

bool SettingsStore::current() const {
    const std::vector<QString> files = searchedFiles();
    if (files.size() != m_files.size())
        return false;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] != m_files[i].path || !(stampOf(files[i]) == m_files[i].stamp))
            return false;
    return true;
}

SettingsStore& SettingsStore::shared() {
    static std::unique_ptr<SettingsStore> store;
#ifdef Q_OS_WIN
    if (!store)
        store = std::make_unique<SettingsStore>();
#else
    if (!store || !store->current())
        store = std::make_unique<SettingsStore>();
#endif
    return *store;
}

std::optional<QString> SettingsStore::value(const QString& section, const QString& key) const {
    if (!m_registry) {
        for (const File& file : m_files)
            if (auto found = file.text().value(section, key))
                return found;
        return std::nullopt;
    }
    const QString path = section + u'/' + key;
    // A settings object of its own each time: one kept would miss a key that another one
    // removed and made again.
    const QSettings settings(kOrganization, kApplication);
    if (!settings.contains(path))
        return std::nullopt;
    const QVariant value = settings.value(path);
    // A list (a multi-string registry value) reads as its strings joined.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool SettingsStore::malformed() const {
    return !m_files.empty() && m_files.front().text().malformed();
}

QString SettingsStore::fileName() const {
    return m_registry ? QSettings(kOrganization, kApplication).fileName() : m_files.front().path;
}

QString SettingsStore::readError() const {
    return m_files.empty() ? QString() : m_files.front().error;
}

QString SettingsStore::unreadableCopyName(const QString& storeFile) {
    return storeFile + QStringLiteral(".malformed");
}

// Each unreadable line goes once into the copy, after the lines already there, so that no
// run's lines are lost to a later one.
void SettingsStore::keepUnreadableLines() const {
    const QString copy = unreadableCopyName(fileName());
    const FileRead kept = readRegularFile(copy, kMaxCopyBytes);
    if (kept.status == FileReadStatus::Unreadable) {
        tell(QStringLiteral("%1 could not be read (%2); the store's unreadable lines were not "
                            "added to it")
                 .arg(copy, kept.error));
        return;
    }
    QByteArray text = kept.bytes;
    const QByteArray before = text;
    for (const QByteArray& line : m_files.front().text().unreadableLines()) {
        if (text.startsWith(line + '\n') || text.contains('\n' + line + '\n'))
            continue;
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        text += line + '\n';
    }
    QString error;
    if (text != before && !replaceFile(copy, text, &error))
        tell(QStringLiteral("%1 could not be written: %2").arg(copy, error));
}

bool SettingsStore::write(const QString& section,
                          const std::vector<std::pair<QString, QString>>& values, QString* error) {
    if (m_registry) {
        QSettings settings(kOrganization, kApplication);
        settings.beginGroup(section);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        settings.endGroup();
        settings.sync();
        if (settings.status() != QSettings::NoError && error)
            *error = QStringLiteral("the registry could not be written");
        return settings.status() == QSettings::NoError;
    }
    File& file = m_files.front();
    if (!file.error.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 could not be read (%2), so it is not written over")
                         .arg(file.path, file.error);
        return false;
    }
    if (file.text().malformed())
        keepUnreadableLines();
    const QByteArray text = file.text().withValues(section, values);
    QString why;
    if (!replaceFile(file.path, text, &why)) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2").arg(file.path, why);
        return false;
    }
    file.parsed = IniText();
    file.written = text;
    file.stamp = stampOf(file.path);
    return true;
}
