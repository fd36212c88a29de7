#pragma once
// The launcher window: side bar, four wizard pages and the button row.
#include "launch/CommandLines.h"
#include "shell/LauncherServices.h"

#include <QDialog>
#include <memory>

class AboutPage;
class ClickLabel;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QKeyEvent;
class QRadioButton;
class ToggleButton;
class LocalAddressView;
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

    // The window itself
    QLabel* imgSideBar;
    QLabel* imgMain;
    QLabel* imgRace;
    QLabel* imgCoop;
    QLabel* imgBattle;
    QLabel* imgCTF;
    QLabel* imgTreas;
    QWidget* wiz1;
    QWidget* wiz2;
    QWidget* wiz3;
    AboutPage* wiz4;
    QPushButton* cmdAbout;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;

    // Choice page
    QLabel* lblWelcome;
    QRadioButton* optLikeToDo[2];
    QCheckBox* chkSpy;

    // Server setup page
    QFrame* Frame2;
    QRadioButton* optDifficulty[4]; // 1 Easy, 2 Medium, 3 Hard; [0] is not used
    QPushButton* optMode[5];
    QButtonGroup* modeGroup;
    QLineEdit* txtServerName;
    ToggleButton* chkList;
    QLineEdit* txtMaxPlayers;
    QCheckBox* chkLocal;
    QLineEdit* txtLocalPlayers;
    QLineEdit* txtPoints;
    QLineEdit* txtLevelFile;
    QPushButton* btnLevel;
    ClickLabel* lblIP;
    QPushButton* btnCopy;

    // Connect page
    ToggleButton* chkTSF;
    QPushButton* cmdRefreshList;
    QFrame* fraServerList;
    QListWidget* lstServerList[6];
    QLineEdit* txtAddress;
    ToggleButton* chkOpen;
    QPlainTextEdit* txtCurrentServer; // the reply buffer of a list fetch, never shown

    // The selected game mode: the first selected mode button, or -1.
    int SelectedMode() const;
    // The selected difficulty button 1..3, or 0.
    int SelectedDifficulty() const;

    void LaunchRace();
    void LaunchCoop();
    void LaunchBattle();
    void LaunchCapture();
    void LaunchTreasure();
    void LaunchClient();

    void LoadOptions();
    void SaveOptions();

    // The list server's side of the window.
    void FetchServerList();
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
    void buildWindow();
    void buildChoicePage();
    void buildServerPage();
    void buildConnectPage();

    // Start-up steps
    void ShowWelcome();
    void CheckGameRegistry();
    void OfferListServerUpdate();
    void PlacePages();
    bool CheckSingleCopy();
    void ShowLocalAddress();

    // List server side (listserver/frmBGATE_listserver.cpp)
    void SetUpListServer();
    void Winsock1_DataArrival(qint32 bytesTotal);
    void Winsock1_Close();
    void ParseServerList();
    void ClearServerLists();
    void lstServerList_Click(int index);
    void lstServerList_MouseMove(int index);
    void lstServerList_DblClick(int index);
    void SelectRow(QListWidget* list, int row);
    void Winsock2_Connect();
    void Winsock2_Error(qint16 number, const QString& description);
    void Form_KeyDown(const QKeyEvent& event);
    void RetryLocalAddress();
    void btnCopy_Click();

    // Wizard
    void btnNext_Click();
    void btnBack_Click();
    void cmdAbout_Click();
    void btnCancel_Click();
    void optMode_Click(int index);
    void txtMaxPlayers_LostFocus();
    void chkLocal_Click();
    void chkTSF_Click();
    void cmdRefreshList_Click();
    void btnLevel_Click();
    void ShowSideBar(const QLabel* picture);

    void LaunchServer(GameMode mode);
    bool StartGame(const QString& argumentText);
    void ShowLaunchError();
    void Unload();

    LauncherServices& services_;
    // The game's registry settings found at start-up (version, outdated flag).
    std::shared_ptr<reg::modAltReg> altReg_;
    bool unloaded_ = false;
    QString replyBuffer_;
    bool syncingLists_ = false;
    bool fillingLists_ = false;
    LocalAddressView* localAddress_ = nullptr;
};
