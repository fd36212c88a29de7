#pragma once
// A launcher window with an isolated settings store and test answers to its message boxes.
#include "launch/GameStarter.h"
#include "shell/LauncherServices.h"
#include "shell/frmBGATE.h"
#include "support/QtPrinters.h"
#include "ui/MessageBoxes.h"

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

// Records every box and answers questions with `answer`.
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Box {
        Icon icon;
        Buttons buttons;
        QString title;
        QString text;
    };
    Answer show(QWidget*, Icon icon, Buttons buttons, const QString& title,
                const QString& text) override {
        boxes.push_back({icon, buttons, title, text});
        return buttons == Buttons::Ok ? Answer::Ok : answer;
    }
    std::vector<Box> boxes;
    Answer answer = Answer::No;
};

// Records the starts it is asked for; `succeed` decides their outcome.
class RecordingGameStarter : public GameStarter {
public:
    bool start(const QString& program, const QString& argumentText) override {
        starts.push_back({program, argumentText});
        return succeed;
    }
    struct Start {
        QString program;
        QString arguments;
    };
    std::vector<Start> starts;
    bool succeed = true;
};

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
