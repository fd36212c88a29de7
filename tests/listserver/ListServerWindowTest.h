#pragma once
// A fixture that builds the real launcher window with recording services, an isolated settings
// store and a fake list server on a loopback address of its own.
#include "FakeListServer.h"
#include "launch/GameStarter.h"
#include "listserver/ServerEntry.h"
#include "listserver/Winsock.h"
#include "listserver/frmUnList.h"
#include "shell/LauncherServices.h"
#include "shell/frmBGATE.h"
#include "support/TestLoopback.h"
#include "ui/Controls.h"
#include "ui/MessageBoxes.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct RecordedBox {
    MessageBoxes::Icon icon;
    QString title;
    QString text;
    QWidget* parent = nullptr; // the window the box stands over
    bool parentShown = false;  // whether that window was shown when the box came
};

class RecordingMessages : public MessageBoxes {
public:
    Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title,
                const QString& text) override {
        boxes.push_back({icon, title, text, parent, parent && parent->isVisible()});
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::vector<RecordedBox> boxes;
};

class RecordingStarter : public GameStarter {
public:
    bool start(const QString& program, const QString& argumentText) override {
        starts.push_back({program, argumentText});
        return succeed;
    }
    std::vector<std::pair<QString, QString>> starts;
    bool succeed = true;
};

// The first of the 40 loopback addresses that a test program uses; each program defines its
// own, so that ctest may run them side by side.
extern const int kAddressBase;

class ListServerWindowTest : public ::testing::Test {
protected:
    // Every test gets the next loopback address, so no two share a port.
    static QHostAddress NextAddress() {
        static int n = 0;
        return TestLoopback(kAddressBase + (n++ % 40));
    }

    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
#ifdef Q_OS_WIN
        // There the store is the registry of the suite's own Wine prefix: every test starts
        // from an empty one (ctest runs these tests one at a time).
        QSettings(QStringLiteral("BGATE"), QStringLiteral("BGATE")).clear();
#endif
        address = NextAddress();
        setSetting("Settings/PrimaryListServer", address.toString());
        services.messages = &messages;
        services.starter = &starter;
        services.localIP = [this] { return localIP; };
        services.startTool = [this](const QString& program) { toolStarts << program; };
    }

    void TearDown() override {
        window.reset();
        server.reset();
    }

    void setSetting(const QString& key, const QString& value) {
        QSettings store(QStringLiteral("BGATE"), QStringLiteral("BGATE"));
        store.setValue(key, value);
        store.sync();
    }

    // Starts the fake list server on this test's address.
    FakeListServer& startServer() {
        server = std::make_unique<FakeListServer>(address);
        EXPECT_TRUE(server->start());
        return *server;
    }

    frmBGATE& openWindow() {
        window = std::make_unique<frmBGATE>(services);
        EXPECT_TRUE(window->Form_Load());
        window->show();
        return *window;
    }

    void enterConnectPage() {
        window->optLikeToDo[1]->setChecked(true);
        window->btnNext->click();
    }

    void enterServerPage(const QString& serverName, int mode) {
        window->optLikeToDo[0]->setChecked(true);
        window->btnNext->click();
        window->txtServerName->setText(serverName);
        window->optMode[mode]->click();
    }

    QStringList column(int i) const {
        QStringList rows;
        for (int r = 0; r < window->lstServerList[i]->count(); ++r)
            rows << window->lstServerList[i]->item(r)->text();
        return rows;
    }

    // Runs action from inside the listing window's modal loop once it is shown and ready()
    // holds; the test's own wait goes on outside. Should that never happen, the window is
    // hidden after a while so that the test fails instead of hanging in the modal loop.
    void whenListed(std::function<bool()> ready, std::function<void()> action) {
        auto* timer = new QTimer(window.get());
        timer->setInterval(5);
        auto deadline = std::make_shared<QDeadlineTimer>(10000);
        QObject::connect(timer, &QTimer::timeout, window.get(), [=, this] {
            if (window->UnList->isVisible() && ready()) {
                timer->stop();
                timer->deleteLater();
                action();
            } else if (deadline->hasExpired()) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the listing window was not shown as expected";
                window->UnList->hide();
            }
        });
        timer->start();
    }

    QTemporaryDir settingsDir;
    QHostAddress address;
    RecordingMessages messages;
    RecordingStarter starter;
    LauncherServices services;
    QString localIP = QStringLiteral("192.0.2.10");
    QStringList toolStarts;
    std::unique_ptr<FakeListServer> server;
    std::unique_ptr<frmBGATE> window;
};
