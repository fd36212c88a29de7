#pragma once
// The launcher window: side bar, four wizard pages and the button row.
#include "launch/CommandLines.h"
#include "shell/LauncherServices.h"

#include <QDialog>
#include <memory>

class AboutPage;
class ConnectPage;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class ServerPage;
class Winsock;
class frmUnList;
namespace reg {
class modAltReg;
}

class frmBGATE : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMajor = BGATE_VERSION_MAJOR;
    static constexpr int kMinor = BGATE_VERSION_MINOR;

    explicit frmBGATE(LauncherServices& services, QWidget* parent = nullptr);
    ~frmBGATE() override;

    // The start-up sequence; false when another copy runs and this one must end unsaved.
    bool Form_Load();
    // Window unload: saves the options, once, and tells the program to end.
    void unload();

    // The window itself
    QLabel* imgSideBar;
    QLabel* imgMain;
    QLabel* imgRace;
    QLabel* imgCoop;
    QLabel* imgBattle;
    QLabel* imgCTF;
    QLabel* imgTreas;
    QWidget* wiz1;
    ServerPage* wiz2;
    ConnectPage* wiz3;
    AboutPage* wiz4;
    QPushButton* cmdAbout;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    // Choice page
    QLabel* lblWelcome;
    QRadioButton* optLikeToDo[2];
    QCheckBox* chkSpy;

    void LaunchRace();
    void LaunchCoop();
    void LaunchBattle();
    void LaunchCapture();
    void LaunchTreasure();
    void LaunchClient();

    void LoadOptions();
    void SaveOptions();

    // Lists the hosted server when its page asks for a public game.
    bool AnnounceServer();

    // The list connection and the listing connection.
    Winsock* Winsock1;
    Winsock* Winsock2;
    // The listing window, shown while the hosted server is listed.
    frmUnList* UnList;
    // The listing name, kept from the announce until it is sent.
    QString Tag;

Q_SIGNALS:
    // The window was unloaded: the options are saved and the program is to end.
    void unloaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    void setUpConnections();
    void setUpListing();
    void buildWindow();
    void buildChoicePage();

    // Start-up steps
    void showWelcome();
    void CheckGameRegistry();
    void offerListServerUpdate();
    void placePages();
    bool checkSingleCopy();

    // The listing connection
    void Winsock2_Connect();
    void Winsock2_Error(qint16 number, const QString& description);
    void Form_KeyDown(const QKeyEvent& event);

    // Wizard
    void btnNext_Click();
    void btnBack_Click();
    void cmdAbout_Click();
    void btnCancel_Click();
    void showSideBar(const QLabel* picture);

    void launchServer(GameMode mode);
    bool startGame(const QString& argumentText);
    void showLaunchError();

    LauncherServices& m_services;
    // The game's registry settings found at start-up (version, outdated flag).
    std::shared_ptr<reg::modAltReg> m_altReg;
    bool m_unloaded = false;
};
