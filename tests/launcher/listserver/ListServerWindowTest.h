#pragma once
// The launcher fixture with a fake list server on a loopback address of its own, and the
// local address and the tool starts in the test's hands.
#include "FakeListServer.h"
#include "listserver/ServerEntry.h"
#include "listserver/Winsock.h"
#include "listserver/frmUnList.h"
#include "support/LauncherFixture.h"
#include "support/TestLoopback.h"
#include "ui/Controls.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The block of loopback addresses of this test program (support/TestLoopback.h); each program
// defines its own, so that ctest may run them side by side.
extern const int kAddressBase;

class ListServerWindowTest : public LauncherFixture {
protected:
    // Every test gets the next loopback address, so no two share a port.
    static QHostAddress nextAddress() { return nextTestLoopback(kAddressBase); }

    void SetUp() override {
        LauncherFixture::SetUp();
        address = nextAddress();
        store(QStringLiteral("Settings/PrimaryListServer"), address.toString());
        services.localIP = [this] { return localIP; };
        services.startTool = [this](const QString& program, const QStringList& arguments) {
            toolStarts << (QStringList{program} + arguments).join(QLatin1Char(' '));
            return !toolsFail;
        };
    }

    void TearDown() override {
        window.reset();
        server.reset();
    }

    // Starts the fake list server on this test's address.
    FakeListServer& startServer() {
        server = std::make_unique<FakeListServer>(address);
        EXPECT_TRUE(server->start());
        return *server;
    }

    frmBGATE& openWindow() {
        launcher().show();
        return *window;
    }

    void enterConnectPage() {
        window->optLikeToDo[1]->setChecked(true);
        window->btnNext->click();
    }

    void enterServerPage(const QString& serverName, int mode) {
        window->optLikeToDo[0]->setChecked(true);
        window->btnNext->click();
        window->wiz2->txtServerName->setText(serverName);
        window->wiz2->optMode[mode]->click();
    }

    QStringList column(int i) const {
        QStringList rows;
        for (int r = 0; r < window->wiz3->lstServerList[i]->count(); ++r)
            rows << window->wiz3->lstServerList[i]->item(r)->text();
        return rows;
    }

    // The middle of a row of the connect page's column i, in its list's viewport.
    QPoint rowCentre(int i, int row) const {
        QListWidget* list = window->wiz3->lstServerList[i];
        return list->visualItemRect(list->item(row)).center();
    }

    void clickRow(int i, int row) const {
        QTest::mouseClick(window->wiz3->lstServerList[i]->viewport(), Qt::LeftButton, {},
                          rowCentre(i, row));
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

    QHostAddress address;
    QString localIP = QStringLiteral("192.0.2.10");
    QStringList toolStarts; // each start as the program and its arguments
    bool toolsFail = false; // every tool is missing, as winipcfg.exe is on today's Windows
    std::unique_ptr<FakeListServer> server;
};
