#include "shell/frmBGATE.h"

#include "launch/GameStarter.h"
#include "settings/LauncherSettings.h"
#include "settings/SettingsStore.h"
#include "shell/Options.h"
#include "shell/SingleInstance.h"
#include "ui/AboutPage.h"
#include "ui/Controls.h"
#include "ui/MessageBoxes.h"
#include "ui/modDAV3D.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {
const QString kTitle = QStringLiteral("Brindlegate");
const QString kNext = QStringLiteral("&Next >");
const QString kFinish = QStringLiteral("&Finish");
const QString kAbout = QStringLiteral("&About");
const QString kOK = QStringLiteral("&OK");

QFont windowFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(8.25);
    return f;
}

QFont titleFont() {
    QFont f = windowFont();
    f.setPointSizeF(12);
    return f;
}

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, int x, int y, const QString& text, QWidget* buddy = nullptr,
              const QFont* font = nullptr) {
    auto* l = new QLabel(text, parent);
    if (font)
        l->setFont(*font);
    l->move(x, y);
    l->adjustSize();
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, QRect place, const QString& text,
                   int maxLength, const QString& tip) {
    auto* box = named(new QLineEdit(parent), name);
    box->setGeometry(place);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setText(text);
    box->setToolTip(tip);
    return box;
}

QIcon picture(const char* name) {
    return QIcon(QStringLiteral(":/pictures/") + QLatin1String(name) + QStringLiteral(".png"));
}

// A push button that shows a small picture and no caption.
template <typename B>
B* pictureButton(QWidget* parent, const char* name, QRect place, const char* pic,
                 const QString& tip) {
    auto* b = named(new B(parent), name);
    b->setGeometry(place);
    b->setIcon(picture(pic));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    return b;
}

QLabel* hiddenPicture(QWidget* parent, const char* name, const char* file) {
    auto* l = named(new QLabel(parent), name);
    l->setPixmap(QPixmap(QStringLiteral(":/pictures/") + QLatin1String(file)));
    l->setGeometry(-200, -300, 121, 228);
    l->hide();
    return l;
}

// Tab moves through the controls in the order given.
void tabChain(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* control : order) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// What choosing a game mode puts on the server setup page.
struct ModeRow {
    const char* level;
    const char* score; // nullptr leaves the score as it is
    bool scoreEnabled;
    bool difficulty;
};
constexpr ModeRow kModeRows[5] = {
    {"race1.j2l", "5", false, false},     {"share1.j2l", nullptr, false, true},
    {"battle1.j2l", "10", true, false},   {"capture1.j2l", "10", true, false},
    {"treasur1.j2l", "100", true, false},
};

} // namespace

frmBGATE::frmBGATE(LauncherServices& services, QWidget* parent)
    : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("frmBGATE"));
    buildWindow();
    SetUpListServer();
}

frmBGATE::~frmBGATE() = default;

void frmBGATE::buildWindow() {
    setWindowTitle(kTitle);
    // A fixed dialog border with a close box and no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(picture("bgate-32"));
    setFont(windowFont());
    // The button row ends at y = 289 and the separator runs 8 pixels in from either side.
    setFixedSize(471, 297);
    setMouseTracking(true);

    imgSideBar = named(new QLabel(this), "imgSideBar");
    imgSideBar->setGeometry(8, 8, 123, 230);
    imgSideBar->setFrameStyle(QFrame::Box | QFrame::Plain);
    imgSideBar->setLineWidth(1);
    imgSideBar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgMain = hiddenPicture(this, "imgMain", "sidebar-main.png");
    imgRace = hiddenPicture(this, "imgRace", "sidebar-race.png");
    imgCoop = hiddenPicture(this, "imgCoop", "sidebar-coop.png");
    imgBattle = hiddenPicture(this, "imgBattle", "sidebar-battle.png");
    imgCTF = hiddenPicture(this, "imgCTF", "sidebar-ctf.png");
    imgTreas = hiddenPicture(this, "imgTreas", "sidebar-treasure.png");

    for (QWidget** page : {&wiz1, &wiz2, &wiz3}) {
        *page = new QWidget(this);
        (*page)->resize(329, 233);
    }
    wiz1->setObjectName(QStringLiteral("wiz1"));
    wiz2->setObjectName(QStringLiteral("wiz2"));
    wiz3->setObjectName(QStringLiteral("wiz3"));
    wiz4 = new AboutPage(*services_.messages, kMajor, kMinor, this);
    wiz4->resize(329, 233);
    wiz2->hide();
    wiz3->hide();
    wiz4->hide();
    wiz2->installEventFilter(this);
    wiz3->installEventFilter(this);
    buildChoicePage();
    buildServerPage();
    buildConnectPage();

    cmdAbout = named(new QPushButton(kAbout, this), "cmdAbout");
    cmdAbout->setGeometry(8, 264, 75, 25);
    QFont bold = font();
    bold.setBold(true);
    cmdAbout->setFont(bold);
    btnBack = named(new QPushButton(QStringLiteral("< &Back"), this), "btnBack");
    btnBack->setGeometry(228, 264, 75, 25);
    btnBack->setEnabled(false);
    btnNext = named(new QPushButton(kNext, this), "btnNext");
    btnNext->setGeometry(303, 264, 75, 25);
    btnNext->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel");
    btnCancel->setGeometry(388, 264, 75, 25);

    connect(btnNext, &QPushButton::clicked, this, &frmBGATE::btnNext_Click);
    connect(btnBack, &QPushButton::clicked, this, &frmBGATE::btnBack_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &frmBGATE::cmdAbout_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmBGATE::btnCancel_Click);

    // Tab goes from the page to the button row.
    tabChain({txtAddress, cmdAbout, btnBack, btnNext, btnCancel});
}

void frmBGATE::buildChoicePage() {
    QWidget* page = wiz1;
    const QFont title = titleFont();
    named(label(page, 8, 0, QStringLiteral("What would you like to do?"), nullptr, &title),
          "lblTitle1");
    lblWelcome = named(new QLabel(page), "lblWelcome");
    lblWelcome->setGeometry(16, 24, 305, 49);
    lblWelcome->setWordWrap(true);
    lblWelcome->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont bold = font();
    bold.setBold(true);
    const auto choice = [&](int index, int y, const QString& text) {
        auto* b = new QRadioButton(text, page);
        b->setObjectName(QStringLiteral("optLikeToDo%1").arg(index));
        b->setFont(bold);
        b->move(0, y);
        b->adjustSize();
        b->installEventFilter(this);
        optLikeToDo[index] = b;
    };
    choice(0, 80, QStringLiteral("&Serve a game"));
    label(page, 16, 96, QStringLiteral("(starts a new online game)"));
    choice(1, 128, QStringLiteral("Connect to an &existing server"));
    label(page, 16, 144, QStringLiteral("(enter an IP address or use the server list)"));
    optLikeToDo[0]->setChecked(true);

    chkSpy = named(new QCheckBox(QStringLiteral("Sp&y Window"), page), "chkSpy");
    chkSpy->setFont(bold);
    chkSpy->move(0, 176);
    chkSpy->adjustSize();
    chkSpy->setToolTip(QStringLiteral("Display spy window when Jazz Jackrabbit 2 is started."));
    label(page, 16, 192, QStringLiteral("(enables the in-game debug window)"));
}

void frmBGATE::buildServerPage() {
    QWidget* page = wiz2;
    const QFont title = titleFont();
    named(label(page, 0, 0, QStringLiteral("Configure your server"), nullptr, &title), "Label4");

    Frame2 = named(new QFrame(page), "Frame2");
    Frame2->setGeometry(160, 0, 169, 17);
    const QString difficultyTip = QStringLiteral("Set cooperative mode difficulty");
    const struct {
        QRect place;
        const char* caption;
    } difficulties[] = {
        {{0, 0, 49, 17}, "&Easy"}, {{48, 0, 57, 17}, "Med&ium"}, {{112, 0, 44, 17}, "&Hard"}};
    optDifficulty[0] = nullptr;
    for (int i = 1; i <= 3; ++i) {
        auto* b = new QRadioButton(QLatin1String(difficulties[i - 1].caption), Frame2);
        b->setObjectName(QStringLiteral("optDifficulty%1").arg(i));
        // The designed width, or what the caption needs where this platform's marks are wider.
        QRect place = difficulties[i - 1].place;
        place.setWidth(std::max(place.width(), b->sizeHint().width()));
        b->setGeometry(place);
        b->setToolTip(difficultyTip);
        b->setEnabled(false);
        optDifficulty[i] = b;
    }
    optDifficulty[2]->setChecked(true);

    modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    const char* modePictures[5] = {"mode-race", "mode-coop", "mode-battle", "mode-ctf",
                                   "mode-treasure"};
    const QString modeTips[5] = {QStringLiteral("Race - Make Jazz Go Somewhere Fast!"),
                                 QStringLiteral("Cooperative"), QStringLiteral("Battle"),
                                 QStringLiteral("Capture The Flag"),
                                 QStringLiteral("Treasure Hunt")};
    const int modeX[5] = {8, 72, 136, 200, 264};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(page);
        b->setObjectName(QStringLiteral("optMode%1").arg(i));
        b->setGeometry(modeX[i], 28, i == 0 ? 56 : 57, 52);
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setIcon(picture(modePictures[i]));
        b->setIconSize(QSize(48, 48));
        b->setToolTip(modeTips[i]);
        QPalette white = b->palette();
        white.setColor(QPalette::Button, Qt::white);
        b->setPalette(white);
        modeGroup->addButton(b, i);
        optMode[i] = b;
    }
    connect(modeGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            optMode_Click(id);
    });

    txtServerName = textBox(page, "txtServerName", {72, 88, 217, 21}, QStringLiteral("Untitled"),
                            21, QStringLiteral("The name of your server in Jazz 2's server list"));
    label(page, 0, 88, QStringLiteral("Server &Name"), txtServerName);
    chkList = pictureButton<ToggleButton>(
        page, "chkList", {296, 88, 25, 21}, "list",
        QStringLiteral("Toggles list server entry- When pressed, your server will be a "
                       "\"public\" game, listed in the list servers."));
    chkList->setAutoDefault(false);
    chkList->setValue(1);

    txtMaxPlayers = textBox(page, "txtMaxPlayers", {72, 112, 25, 21}, QStringLiteral("16"), 2,
                            QStringLiteral("Maximum # of players allowed on your server"));
    txtMaxPlayers->installEventFilter(this);
    label(page, 0, 112, QStringLiteral("&Max. Players:"), txtMaxPlayers);
    label(page, 104, 112, QStringLiteral("(max. number of players allowed)"));

    const QString localTip =
        QStringLiteral("Number of players on local computer. Incompatible with TSF.");
    chkLocal = named(new QCheckBox(QStringLiteral("&Local Players:"), page), "chkLocal");
    chkLocal->setGeometry(-2, 136, 97, 17);
    // The box stands to the right of the caption.
    chkLocal->setLayoutDirection(Qt::RightToLeft);
    chkLocal->setToolTip(localTip);
    txtLocalPlayers =
        textBox(page, "txtLocalPlayers", {104, 136, 25, 21}, QStringLiteral("1"), 2, localTip);
    txtLocalPlayers->setEnabled(false);
    chkLocal_Click();
    connect(chkLocal, &QCheckBox::clicked, this, &frmBGATE::chkLocal_Click);
    label(page, 136, 136, QStringLiteral("(2-4 splitscreen, not allowed for TSF)"));

    label(page, 0, 160, QStringLiteral("Score to win:"));
    txtPoints = textBox(page, "txtPoints", {72, 160, 25, 21}, QStringLiteral("10"), 0,
                        QStringLiteral("# of points required to win"));
    label(page, 104, 160, QStringLiteral("(roasts/gems/laps/points to win)"));

    txtLevelFile = textBox(page, "txtLevelFile", {72, 184, 217, 21}, QStringLiteral("race1.j2l"), 0,
                           QStringLiteral("Level file to begin server with"));
    label(page, 0, 184, QStringLiteral("&Level File:"), txtLevelFile);
    btnLevel = pictureButton<QPushButton>(page, "btnLevel", {296, 184, 25, 21}, "level",
                                          QStringLiteral("Select which level to load."));
    connect(btnLevel, &QPushButton::clicked, this, &frmBGATE::btnLevel_Click);

    label(page, 0, 208, QStringLiteral("IP Address:"));
    lblIP = named(new ClickLabel(QStringLiteral("255.255.255.255"), page), "lblIP");
    lblIP->setGeometry(72, 208, 217, 20);
    lblIP->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblIP->setLineWidth(1);
    lblIP->setToolTip(QStringLiteral("The local IP address of your server"));
    btnCopy = pictureButton<QPushButton>(page, "btnCopy", {296, 208, 25, 21}, "copy",
                                         QStringLiteral("Copy your IP addres to the clipboard."));

    tabChain({optMode[4], txtServerName, chkList, txtMaxPlayers, chkLocal, txtLocalPlayers,
              txtPoints, txtLevelFile, btnLevel, btnCopy});
}

void frmBGATE::buildConnectPage() {
    QWidget* page = wiz3;
    const QFont title = titleFont();
    named(label(page, 0, 0, QStringLiteral("Connect to an existing game"), nullptr, &title),
          "lblTitle3");
    chkTSF = named(new ToggleButton(page), "chkTSF");
    chkTSF->setText(QStringLiteral("TSF"));
    chkTSF->setGeometry(264, 2, 25, 22);
    chkTSF->setAutoDefault(false);
    chkTSF->setToolTip(QStringLiteral("Select TSF or non TSF servers"));
    connect(chkTSF, &ToggleButton::Click, this, &frmBGATE::chkTSF_Click);
    cmdRefreshList = pictureButton<QPushButton>(page, "cmdRefreshList", {296, 2, 25, 22}, "refresh",
                                                QStringLiteral("Refresh the server list!"));
    connect(cmdRefreshList, &QPushButton::clicked, this, &frmBGATE::cmdRefreshList_Click);

    const int headerX[5] = {0, 129, 179, 232, 280};
    const char* headers[5] = {"Server", "Type", "Players", "Version", "Uptime"};
    for (int i = 0; i < 5; ++i)
        label(page, headerX[i], 24, QLatin1String(headers[i]));

    fraServerList = named(new QFrame(page), "fraServerList");
    fraServerList->setGeometry(0, 40, 325, 160);
    const struct {
        int left;
        int width;
        const char* tip;
    } columns[6] = {
        {0, 129, nullptr},
        {128, 49, "Shows what type of game is being played in each server."},
        {176, 57, "Shows how many people are in each server."},
        {232, 49, "s = Shareware, x = Holiday Hare, 1.24 = TSF"},
        {280, 41, "Shows how long the server has been up."},
        {0, 0, nullptr},
    };
    for (int i = 0; i < 6; ++i) {
        auto* list = new QListWidget(fraServerList);
        list->setObjectName(QStringLiteral("lstServerList%1").arg(i));
        list->setGeometry(columns[i].left, 0, columns[i].width, 156);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        if (columns[i].tip)
            list->setToolTip(QLatin1String(columns[i].tip));
        lstServerList[i] = list;
    }
    lstServerList[5]->hide();

    txtAddress = textBox(page, "txtAddress", {48, 208, 242, 21}, QString(), 0,
                         QStringLiteral("Enter an IP address or hostname to connect to, or select "
                                        "a game from the server list above."));
    label(page, 0, 208, QStringLiteral("&Address:"), txtAddress);
    chkOpen = pictureButton<ToggleButton>(page, "chkOpen", {298, 208, 25, 21}, "keepopen",
                                          QStringLiteral("Toggles exiting bgate after clicking on "
                                                         "a server"));
    chkOpen->setAutoDefault(false);

    txtCurrentServer = named(new QPlainTextEdit(this), "txtCurrentServer");
    txtCurrentServer->setGeometry(-400, -400, 10, 10);
    txtCurrentServer->hide();
}

// ---- Start-up and shutdown

bool frmBGATE::Form_Load() {
    ShowWelcome();
    CheckGameRegistry();
    OfferListServerUpdate();
    PlacePages();
    txtPoints->setEnabled(false);
    ShowSideBar(imgMain);
    if (!CheckSingleCopy())
        return false;
    ShowLocalAddress();
    LoadOptions();
    return true;
}

void frmBGATE::ShowWelcome() {
    lblWelcome->setText(
        QStringLiteral("Welcome to Brindlegate: The original multiplayer launcher for Jazz "
                       "Jackrabbit 2, version %1.%2.  Please choose an option below.  Good luck "
                       "and happy Jazzing!")
            .arg(kMajor)
            .arg(kMinor));
}

void frmBGATE::PlacePages() {
    for (QWidget* page : {static_cast<QWidget*>(wiz1), wiz2, wiz3, static_cast<QWidget*>(wiz4)})
        page->move(140, 8);
}

bool frmBGATE::CheckSingleCopy() {
    SingleInstance* instance = services_.instance;
    if (!instance || instance->acquire()) {
        if (instance)
            connect(instance, &SingleInstance::activationRequested, this, [this] {
                showNormal();
                raise();
                activateWindow();
            });
        return true;
    }
    services_.messages->show(
        this, MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok, kTitle,
        QStringLiteral(
            "Another instance of BGATE is already running!  Only one copy can run at a time."));
    // The title "Brindlegate" now belongs to the running copy alone.
    QApplication::setApplicationDisplayName(QStringLiteral("$$$$$BGATE"));
    instance->activateRunningCopy();
    return false;
}

void frmBGATE::LoadOptions() {
    // Each key is read on its own: a line of the store that cannot be read costs only itself.
    const SettingsStore store;
    const auto read = [&](const char* key, const QString& fallback) {
        return store.value(QStringLiteral("Options"), QLatin1String(key)).value_or(fallback);
    };
    const auto applyToggle = [](ToggleButton* toggle, const QString& text) {
        if (const auto state = Options::toggleState(text))
            toggle->setValue(*state);
    };

    txtServerName->setText(read("ServerName", txtServerName->text()));
    applyToggle(chkList, read("Public", QStringLiteral("1")));
    applyToggle(chkOpen, read("Exit", QStringLiteral("1")));
    applyToggle(chkTSF, read("TSF", QStringLiteral("0")));
    const QString maxPlayers = read("MaxPlayers", QStringLiteral("16"));
    const QString localPlayers = read("LocalPlayers", QStringLiteral("1"));
    const QString coop = read("Coop", QStringLiteral("1"));
    const QString spy = read("Spy", QStringLiteral("0"));
    read("WhichServer", QString()); // read for its place in the order; never used

    txtMaxPlayers->setText(maxPlayers);
    txtLocalPlayers->setText(localPlayers);
    optDifficulty[Options::difficultyButton(coop)]->setChecked(true);
    chkSpy->setChecked(Options::spyChecked(spy));
}

void frmBGATE::SaveOptions() {
    SettingsStore store;
    // The write drops the store's unreadable lines: keep the whole malformed file beside it,
    // so nothing of it is lost.
    if (store.malformed()) {
        const QString kept = store.fileName() + QStringLiteral(".malformed");
        QFile::remove(kept);
        QFile::copy(store.fileName(), kept);
    }
    const auto number = [](int value) { return QString::number(value); };
    store.write(QStringLiteral("Options"),
                {
                    {QStringLiteral("TSF"), number(chkTSF->value())},
                    {QStringLiteral("Exit"), number(chkOpen->value())},
                    {QStringLiteral("MaxPlayers"), txtMaxPlayers->text()},
                    {QStringLiteral("LocalPlayers"), txtLocalPlayers->text()},
                    {QStringLiteral("Public"), number(chkList->value())},
                    {QStringLiteral("ServerName"), txtServerName->text()},
                    {QStringLiteral("WhichServer"), LauncherSettings::primaryListServer()},
                    {QStringLiteral("Coop"), Options::difficultyText(SelectedDifficulty())},
                    {QStringLiteral("Spy"), number(chkSpy->isChecked() ? 1 : 0)},
                });
}

void frmBGATE::Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    SaveOptions();
    Q_EMIT unloaded();
}

void frmBGATE::closeEvent(QCloseEvent* event) {
    Unload();
    event->accept();
}

void frmBGATE::reject() {
    btnCancel->click();
}

void frmBGATE::btnCancel_Click() {
    close();
}

// ---- Wizard

void frmBGATE::ShowSideBar(const QLabel* picture) {
    imgSideBar->setPixmap(picture->pixmap());
}

void frmBGATE::btnNext_Click() {
    if (btnNext->text() == kNext) {
        btnNext->setText(kFinish);
        btnBack->setEnabled(true);
        wiz1->hide();
        if (optLikeToDo[0]->isChecked()) {
            ShowSideBar(imgRace);
            wiz2->show();
            optMode[0]->setFocus();
            // Entering the page starts on Race, so Finish serves what the side bar shows.
            if (optMode[0]->isChecked())
                optMode_Click(0);
            else
                optMode[0]->setChecked(true);
        } else if (optLikeToDo[1]->isChecked()) {
            wiz3->show();
            txtAddress->setFocus();
            FetchServerList();
        }
    } else if (btnNext->text() == kFinish) {
        if (!wiz2->isHidden()) {
            switch (SelectedMode()) {
            case 0:
                LaunchRace();
                break;
            case 1:
                LaunchCoop();
                break;
            case 2:
                LaunchBattle();
                break;
            case 3:
                LaunchCapture();
                break;
            case 4:
                LaunchTreasure();
                break;
            default:
                break;
            }
        } else if (!wiz3->isHidden()) {
            LaunchClient();
        }
    }
}

void frmBGATE::btnBack_Click() {
    ShowSideBar(imgMain);
    btnNext->setText(kNext);
    btnBack->setEnabled(false);
    wiz3->hide();
    wiz4->hide();
    wiz2->hide();
    wiz1->show();
}

void frmBGATE::cmdAbout_Click() {
    if (cmdAbout->text() == kAbout) {
        wiz4->show();
        wiz4->raise();
        btnNext->setEnabled(false);
        btnBack->setEnabled(false);
        cmdAbout->setText(kOK);
    } else if (cmdAbout->text() == kOK) {
        wiz4->hide();
        btnNext->setEnabled(true);
        btnBack->setEnabled(wiz1->isHidden());
        cmdAbout->setText(kAbout);
    }
}

int frmBGATE::SelectedMode() const {
    for (int i = 0; i < 5; ++i)
        if (optMode[i]->isChecked())
            return i;
    return -1;
}

int frmBGATE::SelectedDifficulty() const {
    for (int i = 1; i <= 3; ++i)
        if (optDifficulty[i]->isChecked())
            return i;
    return 0;
}

void frmBGATE::optMode_Click(int) {
    const int mode = SelectedMode();
    if (mode < 0)
        return;
    const ModeRow& row = kModeRows[mode];
    for (int i = 1; i <= 3; ++i)
        optDifficulty[i]->setEnabled(row.difficulty);
    if (row.difficulty)
        optDifficulty[2]->setChecked(true);
    txtLevelFile->setText(QLatin1String(row.level));
    if (row.score)
        txtPoints->setText(QLatin1String(row.score));
    txtPoints->setEnabled(row.scoreEnabled);
    const QLabel* pictures[5] = {imgRace, imgCoop, imgBattle, imgCTF, imgTreas};
    ShowSideBar(pictures[mode]);
}

void frmBGATE::txtMaxPlayers_LostFocus() {
    const QString checked = Options::CheckedMaxPlayers(txtMaxPlayers->text());
    if (checked != txtMaxPlayers->text())
        txtMaxPlayers->setText(checked);
}

void frmBGATE::chkLocal_Click() {
    const bool on = chkLocal->isChecked();
    txtLocalPlayers->setEnabled(on);
    QPalette p = txtLocalPlayers->palette();
    const QColor background = palette().color(on ? QPalette::Base : QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, background);
    txtLocalPlayers->setPalette(p);
}

void frmBGATE::chkTSF_Click() {
    cmdRefreshList->click();
}

void frmBGATE::cmdRefreshList_Click() {
    FetchServerList();
}

// ---- Starting the game

bool frmBGATE::StartGame(const QString& argumentText) {
    return services_.starter->start(GameExecutablePath(), argumentText);
}

void frmBGATE::ShowLaunchError() {
    services_.messages->show(
        this, MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok, QStringLiteral("Error!"),
        QStringLiteral("Either I could not spawn jazz2.exe (make sure bgate.exe is in the same "
                       "directory as jazz2.exe) or the connection with the server failed."));
}

void frmBGATE::LaunchServer(GameMode mode) {
    ServerSetup setup;
    if (mode == GameMode::Coop)
        setup.difficulty = DifficultySwitch(SelectedDifficulty());
    setup.level = txtLevelFile->text();
    setup.maxPlayers = txtMaxPlayers->text();
    setup.score = txtPoints->text();
    setup.spy = chkSpy->isChecked();
    setup.localPlayersOn = chkLocal->isChecked();
    setup.localPlayers = txtLocalPlayers->text();
    if (!StartGame(ServerArguments(mode, setup)) || !AnnounceServer())
        ShowLaunchError();
}

void frmBGATE::LaunchRace() {
    LaunchServer(GameMode::Race);
}
void frmBGATE::LaunchCoop() {
    LaunchServer(GameMode::Coop);
}
void frmBGATE::LaunchBattle() {
    LaunchServer(GameMode::Battle);
}
void frmBGATE::LaunchCapture() {
    LaunchServer(GameMode::Capture);
}
void frmBGATE::LaunchTreasure() {
    LaunchServer(GameMode::Treasure);
}

void frmBGATE::LaunchClient() {
    if (!StartGame(ClientArguments(txtAddress->text(), chkSpy->isChecked()))) {
        ShowLaunchError();
        return;
    }
    if (!chkOpen->isPressed())
        close();
}

// ---- Painting and events

void frmBGATE::paintEvent(QPaintEvent*) {
    if (imgSideBar->pixmap().isNull())
        ShowSideBar(imgMain);
    QPainter painter(this);
    for (QWidget* control : {static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(cmdAbout),
                             static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnBack),
                             static_cast<QWidget*>(imgSideBar)})
        DrawSunkenFrame(painter, this, control);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Dark), 0));
    painter.drawLine(8, 248, 462, 248);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Light), 0));
    painter.drawLine(8, 249, 462, 249);
}

void frmBGATE::mouseMoveEvent(QMouseEvent* event) {
    QDialog::mouseMoveEvent(event);
    wiz4->ShowRestingColours();
}

bool frmBGATE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && (watched == wiz2 || watched == wiz3)) {
        QWidget* page = static_cast<QWidget*>(watched);
        QPainter painter(page);
        const QList<QWidget*> framed =
            watched == wiz2 ? QList<QWidget*>{btnLevel,   btnCopy,    chkList,    optMode[0],
                                              optMode[1], optMode[2], optMode[3], optMode[4]}
                            : QList<QWidget*>{cmdRefreshList, chkOpen, chkTSF};
        for (QWidget* control : framed)
            DrawSunkenFrame(painter, page, control);
        return false;
    }
    if (watched == txtMaxPlayers && event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the launcher counts, not a switch to another window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtMaxPlayers_LostFocus();
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == optLikeToDo[0] || watched == optLikeToDo[1])) {
        // The double-click's first click has already selected the button.
        btnNext_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
