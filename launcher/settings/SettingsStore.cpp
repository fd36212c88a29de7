#include "settings/SettingsStore.h"

#include "settings/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

SettingsStore::SettingsStore() {
    auto settings = std::make_unique<QSettings>(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
    m_fileName = settings->fileName();
#ifdef Q_OS_WIN
    m_settings = std::move(settings);
#else
    QFile file(m_fileName);
    m_text =
        std::make_unique<IniText>(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
#endif
}

SettingsStore::~SettingsStore() = default;

std::optional<QString> SettingsStore::value(const QString& section, const QString& key) const {
    if (m_text)
        return m_text->value(section, key);
    const QString path = section + u'/' + key;
    if (!m_settings->contains(path))
        return std::nullopt;
    const QVariant value = m_settings->value(path);
    // A list (a multi-string registry value) reads as its strings joined.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool SettingsStore::malformed() const {
    return m_text && m_text->malformed();
}

QString SettingsStore::fileName() const {
    return m_fileName;
}

bool SettingsStore::write(const QString& section,
                          const std::vector<std::pair<QString, QString>>& values) {
    if (m_settings) {
        m_settings->beginGroup(section);
        for (const auto& [key, value] : values)
            m_settings->setValue(key, value);
        m_settings->endGroup();
        m_settings->sync();
        return m_settings->status() == QSettings::NoError;
    }
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = m_text->withValues(section, values);
    if (file.write(text) != text.size() || !file.commit())
        return false;
    *m_text = IniText(text);
    return true;
}
