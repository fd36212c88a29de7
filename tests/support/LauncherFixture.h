#pragma once
// A launcher window with an isolated settings store, recording message boxes and a recording
// game starter. The launcher tests and the list server tests build on it.
#include "listserver/ConnectPage.h"
#include "shell/LauncherServices.h"
#include "shell/ServerPage.h"
#include "shell/frmBGATE.h"
#include "support/QtPrinters.h"
#include "support/RecordingFakes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class LauncherFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(storeDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, storeDir.path());
#ifdef Q_OS_WIN
        // There the store is the registry of the suite's own Wine prefix: every test starts
        // from an empty one (ctest runs these tests one at a time).
        QSettings(QStringLiteral("BGATE"), QStringLiteral("BGATE")).clear();
#endif
        // Nothing a test does may reach a real list server.
        store(QStringLiteral("Settings/PrimaryListServer"), QStringLiteral("127.255.255.254"));
        services.messages = &messages;
        services.starter = &starter;
    }

    QString storePath() const {
        return storeDir.path() + QStringLiteral("/BGATE/BGATE.conf");
    }

    void store(const QString& key, const QVariant& value) {
        QSettings s(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
        s.setValue(key, value);
    }
    QString stored(const QString& key) const {
        QSettings s(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
        return s.value(key).toString();
    }

    // A window that has run its start-up sequence.
    frmBGATE& launcher() {
        window = std::make_unique<frmBGATE>(services);
        EXPECT_TRUE(window->Form_Load());
        return *window;
    }

    QTemporaryDir storeDir;
    RecordingMessageBoxes messages;
    RecordingGameStarter starter;
    LauncherServices services;
    std::unique_ptr<frmBGATE> window;
};
