#pragma once
// Locales made for a test in a folder of its own with localedef, reached through LOCPATH: no root
// needed, and the system's own locales play no part.
#include <QDir>
#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

// Makes each locale ("pl_PL.UTF-8", "sr_RS.UTF-8@latin") in folder; empty when all were made,
// else why not.
inline QString makeLocales(const QString& folder, const std::vector<QString>& names) {
    QDir().mkpath(folder);
    // localedef takes a second or two a locale: all of them at once.
    std::vector<std::unique_ptr<QProcess>> makers;
    for (const QString& name : names) {
        const QString charset = name.section(QLatin1Char('.'), 1).section(QLatin1Char('@'), 0, 0);
        QString source = name.section(QLatin1Char('.'), 0, 0);
        if (name.contains(QLatin1Char('@')))
            source += QLatin1Char('@') + name.section(QLatin1Char('@'), 1);
        auto maker = std::make_unique<QProcess>();
        maker->setProcessChannelMode(QProcess::MergedChannels);
        maker->start(QStringLiteral("localedef"),
                     {QStringLiteral("-i"), source, QStringLiteral("-f"), charset,
                      folder + QLatin1Char('/') + name});
        makers.push_back(std::move(maker));
    }
    for (auto& maker : makers) {
        if (!maker->waitForFinished(120000) || maker->exitStatus() != QProcess::NormalExit ||
            maker->exitCode() != 0)
            return QStringLiteral("localedef failed (the i18n sources of Debian's locales "
                                  "package are needed): ") +
                   QString::fromLocal8Bit(maker->readAll());
    }
    return {};
}
