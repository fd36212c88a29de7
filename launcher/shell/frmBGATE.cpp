/*
 * Builds the launcher's fixed-size wizard and turns its choices into a started game, listing a
 * hosted game when it is to be public. The constructor makes the connections, the controls and the
 * listing window; Form_Load then fills the pages and tells whether this copy may go on. The
 * caption of btnNext holds the wizard's state: while it reads Next a click opens a page, and while
 * it reads Finish a click launches what the page on show describes. A public game goes on from
 * there through Tag, Winsock2 and the listing window. Closing the window ends in unload, which
 * saves the options once.
 */
#include "shell/frmBGATE.h"

#include "launch/GameStarter.h"
#include "listserver/ConnectPage.h"
#include "listserver/EventWatcher.h"
#include "listserver/Winsock.h"
#include "listserver/frmUnList.h"
#include "listserver/modPostCode.h"
#include "registry/Registry.h"
#include "registry/modAltReg.h"
#include "settings/LauncherSettings.h"
#include "shell/ComeForward.h"
#include "shell/Options.h"
#include "shell/ServerPage.h"
#include "shell/SingleInstance.h"
#include "text/CodePage.h"
#include "ui/AboutPage.h"
#include "ui/Controls.h"
#include "ui/MakeControls.h"
#include "ui/MessageBoxes.h"
#include "ui/modDAV3D.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

using make::label;
using make::named;
using make::picture;
using make::tabChain;
using make::titleFont;
using make::windowFont;

namespace {
const QString kTitle = QStringLiteral("Brindlegate");
// The captions below are tested as well as shown: btnNext_Click and cmdAbout_Click branch on the
// button's current text. A button must get its caption from the same constant it is compared with,
// or its clicks do nothing.
const QString kNext = QStringLiteral("&Next >");
const QString kFinish = QStringLiteral("&Finish");
const QString kAbout = QStringLiteral("&About");
const QString kOK = QStringLiteral("&OK");

// Holds a picture for showSideBar to copy from. The label itself stays hidden and lies outside the
// window: from x = -200 with a width of 121 it ends at -79.
QLabel* hiddenPicture(QWidget* parent, const char* name, const char* file) {
    auto* l = named(new QLabel(parent), name);
    l->setPixmap(make::picturePixmap(file, QSize(121, 228)));
    l->setGeometry(-200, -300, 121, 228);
    l->hide();
    return l;
}

} // namespace

// The order of the three calls matters. buildWindow dereferences Winsock1 for the connect page and
// setUpListing dereferences Winsock2, and neither pointer has a value before setUpConnections.
frmBGATE::frmBGATE(LauncherServices& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
    setObjectName(QStringLiteral("frmBGATE"));
    setUpConnections();
    buildWindow();
    setUpListing();
}

frmBGATE::~frmBGATE() = default;

void frmBGATE::buildWindow() {
    setWindowTitle(kTitle);
    // A fixed dialog border with a close box and no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(make::programIcon());
    setFont(windowFont());
    // The button row ends at y = 289 and the separator runs 8 pixels in from either side.
    setFixedSize(471, 297);
    // Without tracking, moves arrive only while a mouse button is held, and the link on the About
    // page would keep its hover colours after the pointer left for the bare window.
    setMouseTracking(true);

    imgSideBar = named(new QLabel(this), "imgSideBar");
    // The one-pixel frame leaves 121 by 228 inside, which is the size the pictures are loaded at.
    imgSideBar->setGeometry(8, 8, 123, 230);
    imgSideBar->setFrameStyle(QFrame::Box | QFrame::Plain);
    imgSideBar->setLineWidth(1);
    imgSideBar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgMain = hiddenPicture(this, "imgMain", "sidebar-main");
    imgRace = hiddenPicture(this, "imgRace", "sidebar-race");
    imgCoop = hiddenPicture(this, "imgCoop", "sidebar-coop");
    imgBattle = hiddenPicture(this, "imgBattle", "sidebar-battle");
    imgCTF = hiddenPicture(this, "imgCTF", "sidebar-ctf");
    imgTreas = hiddenPicture(this, "imgTreas", "sidebar-treasure");

    wiz1 = named(new QWidget(this), "wiz1");
    wiz1->resize(329, 233);
    // The choice page's controls come first in the focus chain: the window opens on them.
    buildChoicePage();
    // The page gets callbacks: the address is asked of Winsock1 when the page wants it, and tools
    // start as detached processes unless the services bring their own starter.
    wiz2 = new ServerPage(
        [this] { return Winsock1->LocalIP(); },
        m_services.startTool
            ? m_services.startTool
            : [](const QString& program,
                 const QStringList&
                     arguments) { return LocalAddressView::startDetached(program, arguments); },
        this);
    wiz3 = new ConnectPage(*Winsock1, this);
    wiz4 = new AboutPage(*m_services.messages, kMajor, kMinor, this);
    wiz4->resize(329, 233);
    wiz2->hide();
    wiz3->hide();
    wiz4->hide();
    // The mode is an index into this array, so it must be 0 to 4. The order is the one
    // btnNext_Click uses for its cases: 0 is Race and 4 is Treasure.
    connect(wiz2, &ServerPage::modeShown, this, [this](int mode) {
        const QLabel* pictures[5] = {imgRace, imgCoop, imgBattle, imgCTF, imgTreas};
        showSideBar(pictures[mode]);
    });
    // LaunchClient takes the address from txtAddress and not from the signal, so the field must
    // already hold the chosen server when this is emitted.
    connect(wiz3, &ConnectPage::serverChosen, this, &frmBGATE::LaunchClient);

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
    // Enter clicks the default button, so it goes on from the choice page and later finishes,
    // unless another button has the focus.
    btnNext->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel");
    btnCancel->setGeometry(388, 264, 75, 25);

    connect(btnNext, &QPushButton::clicked, this, &frmBGATE::btnNext_Click);
    connect(btnBack, &QPushButton::clicked, this, &frmBGATE::btnBack_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &frmBGATE::cmdAbout_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmBGATE::btnCancel_Click);

    // Tab goes from the page to the button row.
    tabChain({wiz3->txtAddress, cmdAbout, btnBack, btnNext, btnCancel});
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
    // The index is what btnNext_Click tests: 0 opens the server page and 1 the connect page. The
    // event filter is what lets a double-click on either button act as Next.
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
    // Radio buttons with the same parent exclude each other and a click cannot clear the checked
    // one, so from here on Next finds one of the two selected.
    optLikeToDo[0]->setChecked(true);

    chkSpy = named(new QCheckBox(QStringLiteral("Sp&y Window"), page), "chkSpy");
    chkSpy->setFont(bold);
    chkSpy->move(0, 176);
    chkSpy->adjustSize();
    chkSpy->setToolTip(QStringLiteral("Display spy window when Jazz Jackrabbit 2 is started."));
    label(page, 16, 192, QStringLiteral("(enables the in-game debug window)"));
}

// ---- Start-up and shutdown

bool frmBGATE::Form_Load() {
    showWelcome();
    // Comes before offerListServerUpdate, which needs m_altReg, and before LoadOptions, which
    // passes the name put into txtServerName here to Options::read.
    CheckGameRegistry();
    offerListServerUpdate();
    placePages();
    wiz2->txtPoints->setEnabled(false);
    showSideBar(imgMain);
    // A second copy leaves before LoadOptions, with its fields not filled from the stored options.
    // It must not go through unload, which would write those fields over them.
    if (!checkSingleCopy())
        return false;
    wiz2->ShowLocalAddress();
    LoadOptions();
    return true;
}

void frmBGATE::showWelcome() {
    lblWelcome->setText(
        QStringLiteral("Welcome to Brindlegate: The original multiplayer launcher for Jazz "
                       "Jackrabbit 2, version %1.%2.  Please choose an option below.  Good luck "
                       "and happy Jazzing!")
            .arg(kMajor)
            .arg(kMinor));
}

namespace {
std::string ansiString(const QString& text) {
    return toAnsi(text).toStdString();
}
} // namespace

// Without a registry service m_altReg stays null, which offerListServerUpdate tests for, and the
// server name field is left as it was.
void frmBGATE::CheckGameRegistry() {
    if (!m_services.registry)
        return;
    m_altReg = std::make_shared<reg::modAltReg>(
        *m_services.registry, ansiString(LauncherSettings::primaryListServer()),
        ansiString(LauncherSettings::secondaryListServer()));
    wiz2->txtServerName->setText(fromAnsi(m_altReg->CheckGameRegistry()));
}

void frmBGATE::offerListServerUpdate() {
    // Without a registry (no Wine prefix) there is no game to fix, and Yes could change nothing.
    if (!m_altReg || !m_altReg->outdated() || !m_services.registry->exists())
        return;
    const MessageBoxes::Answer answer = m_services.messages->show(
        this, MessageBoxes::Icon::Question, MessageBoxes::Buttons::YesNo,
        QStringLiteral("IMPORTANT! Please read this!"),
        QStringLiteral("Brindlegate has determined that your list server settings are outdated.  "
                       "Updating them will allow you access to more online games when you are "
                       "playing Jazz 2.  Saying yes would be in your best interest.  Shall I "
                       "update them?"));
    // The entries may still be being written when this returns; startGame waits for that before
    // the game reads them. Any answer other than Yes leaves them alone.
    if (answer == MessageBoxes::Answer::Yes)
        m_altReg->UpdateListServerEntries();
}

// The pages share one spot beside the side bar. At 329 by 233 the choice and About pages reach x =
// 469 and y = 241, inside the 471-pixel width and above the separator at y = 248.
void frmBGATE::placePages() {
    for (QWidget* page : {wiz1, static_cast<QWidget*>(wiz2), static_cast<QWidget*>(wiz3),
                          static_cast<QWidget*>(wiz4)})
        page->move(140, 8);
}

bool frmBGATE::checkSingleCopy() {
    SingleInstance* instance = m_services.instance;
    // With no instance service there is no guard: the copy runs, and there is no signal to
    // connect. The signal is connected only once the lock is held, since only the running copy is
    // asked to come forward.
    if (!instance || instance->acquire()) {
        if (instance)
            connect(instance, &SingleInstance::activationRequested, this,
                    [this](const ActivationTokens& tokens) { comeForward(this, tokens); });
        return true;
    }
    // Taken before the box shows, which would use them up: they are the running copy's to use.
    const ActivationTokens tokens = takeStartTokens();
    m_services.messages->show(
        this, MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok, kTitle,
        QStringLiteral(
            "Another instance of BGATE is already running!  Only one copy can run at a time."));
    // The title "Brindlegate" now belongs to the running copy alone.
    QApplication::setApplicationDisplayName(QStringLiteral("$$$$$BGATE"));
    // The result is not looked at, because this copy ends whether or not the running one answered.
    instance->activateRunningCopy(tokens);
    return false;
}

void frmBGATE::LoadOptions() {
    const Options::Values stored = Options::read(wiz2->txtServerName->text());
    // Where toggleState gives no value for the stored text, the toggle keeps the state it already
    // has.
    const auto applyToggle = [](ToggleButton* toggle, const QString& text) {
        if (const auto state = Options::toggleState(text))
            toggle->setValue(*state);
    };
    wiz2->txtServerName->setText(stored.serverName);
    applyToggle(wiz2->chkList, stored.publicList);
    applyToggle(wiz3->chkOpen, stored.exit);
    applyToggle(wiz3->chkTSF, stored.tsf);
    wiz2->txtMaxPlayers->setText(stored.maxPlayers);
    wiz2->txtLocalPlayers->setText(stored.localPlayers);
    // difficultyButton turns the stored text into an index into optDifficulty; SaveOptions goes
    // the other way with difficultyText, so the two must agree.
    wiz2->optDifficulty[Options::difficultyButton(stored.coop)]->setChecked(true);
    chkSpy->setChecked(Options::spyChecked(stored.spy));
}

// Toggles are stored as the digits of their value, the form LoadOptions hands back to toggleState.
// The game mode and the address typed on the connect page are not saved here.
void frmBGATE::SaveOptions() {
    const auto number = [](int value) { return QString::number(value); };
    Options::Values values;
    values.tsf = number(wiz3->chkTSF->value());
    values.exit = number(wiz3->chkOpen->value());
    values.maxPlayers = wiz2->txtMaxPlayers->text();
    values.localPlayers = wiz2->txtLocalPlayers->text();
    values.publicList = number(wiz2->chkList->value());
    values.serverName = wiz2->txtServerName->text();
    // Comes from the launcher's settings, not from a control, and LoadOptions does not read it
    // back.
    values.whichServer = LauncherSettings::primaryListServer();
    values.coop = Options::difficultyText(wiz2->selectedDifficulty());
    values.spy = number(chkSpy->isChecked() ? 1 : 0);
    Options::write(values);
}

void frmBGATE::unload() {
    if (m_unloaded)
        return;
    // Set before anything else happens, so that a close caused by a listener of unloaded returns
    // at once and does not save again. The options are written before the signal because it tells
    // the program to end.
    m_unloaded = true;
    SaveOptions();
    Q_EMIT unloaded();
}

void frmBGATE::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

// Escape arrives here. QDialog's own version would only hide the window; clicking Cancel goes
// through close and closeEvent, so the options are saved. closeEvent in turn must not call
// QDialog's, which calls reject and would lead back here.
void frmBGATE::reject() {
    btnCancel->click();
}

void frmBGATE::btnCancel_Click() {
    close();
}

// ---- Wizard

void frmBGATE::showSideBar(const QLabel* picture) {
    imgSideBar->setPixmap(picture->pixmap());
}

void frmBGATE::btnNext_Click() {
    if (btnNext->text() == kNext) {
        btnNext->setText(kFinish);
        btnBack->setEnabled(true);
        wiz1->hide();
        if (optLikeToDo[0]->isChecked()) {
            showSideBar(imgRace);
            wiz2->show();
            // On a second visit Race may still be checked. Checking it again would change nothing
            // and emit nothing, which is why its handler is then called directly.
            wiz2->optMode[0]->setFocus();
            // Entering the page starts on Race, so Finish serves what the side bar shows.
            if (wiz2->optMode[0]->isChecked())
                wiz2->optMode_Click(0);
            else
                wiz2->optMode[0]->setChecked(true);
        } else if (optLikeToDo[1]->isChecked()) {
            wiz3->show();
            wiz3->txtAddress->setFocus();
            // Asked for on each entry to the page, also after Back and Next.
            wiz3->FetchServerList();
        }
    } else if (btnNext->text() == kFinish) {
        // isHidden reflects only the page's own hide and show, while isVisible would also depend
        // on the window being shown.
        if (!wiz2->isHidden()) {
            switch (wiz2->selectedMode()) {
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

// Hides every page without asking which was open. The controls keep what was entered, so it is
// still there when the page is opened again.
void frmBGATE::btnBack_Click() {
    showSideBar(imgMain);
    btnNext->setText(kNext);
    btnBack->setEnabled(false);
    wiz3->hide();
    wiz4->hide();
    wiz2->hide();
    wiz1->show();
}

// The About page lies over the current page, which is not hidden, so closing it needs no record of
// where the wizard was. Next and Back are off meanwhile. Afterwards Back is enabled only if wiz1
// is hidden, that is, on the server or connect page.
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

// ---- Starting the game

bool frmBGATE::startGame(const QString& argumentText) {
    // The game reads its list servers from the registry: a rewrite of them still going on
    // behind the window ends first.
    if (m_services.registry)
        m_services.registry->finishWrites();
    return m_services.starter->start(gameExecutablePath(), argumentText);
}

void frmBGATE::showLaunchError() {
    m_services.messages->show(
        this, MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok, QStringLiteral("Error!"),
        QStringLiteral("Either I could not spawn jazz2.exe (make sure bgate.exe is in the same "
                       "directory as jazz2.exe) or the connection with the server failed."));
}

// The spy box is on the choice page, so its state is added to what the server page supplies. The
// announcement is tried only after the game has started; if it fails, the game is already running
// and the same message appears, as its text covers both cases.
void frmBGATE::launchServer(GameMode mode) {
    ServerSetup setup = wiz2->setup(mode);
    setup.spy = chkSpy->isChecked();
    if (!startGame(serverArguments(mode, setup)) || !AnnounceServer())
        showLaunchError();
}

void frmBGATE::LaunchRace() {
    launchServer(GameMode::Race);
}
void frmBGATE::LaunchCoop() {
    launchServer(GameMode::Coop);
}
void frmBGATE::LaunchBattle() {
    launchServer(GameMode::Battle);
}
void frmBGATE::LaunchCapture() {
    launchServer(GameMode::Capture);
}
void frmBGATE::LaunchTreasure() {
    launchServer(GameMode::Treasure);
}

// After a failed start the window stays open with the address still in its field. After a good one
// it closes, which saves the options, unless chkOpen is pressed. launchServer has no such step:
// the listing connection and its window belong to this one.
void frmBGATE::LaunchClient() {
    if (!startGame(clientArguments(wiz3->txtAddress->text(), chkSpy->isChecked()))) {
        showLaunchError();
        return;
    }
    if (!wiz3->chkOpen->isPressed())
        close();
}

// ---- The two connections

void frmBGATE::setUpConnections() {
    Winsock1 = new Winsock(this);
    Winsock1->setObjectName(QStringLiteral("Winsock1"));
    Winsock2 = new Winsock(this);
    Winsock2->setObjectName(QStringLiteral("Winsock2"));
    if (m_services.localIP)
        Winsock1->setLocalAddressSource(m_services.localIP);
    // What becomes of the connection begun in AnnounceServer arrives through these two signals.
    connect(Winsock2, &Winsock::Connected, this, &frmBGATE::Winsock2_Connect);
    connect(Winsock2, &Winsock::Error, this, &frmBGATE::Winsock2_Error);
}

void frmBGATE::setUpListing() {
    UnList = new frmUnList(*Winsock2, this);
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(new EventWatcher(
        [this](QObject* watched, QEvent* event) {
            // The filter sits on the whole application, so it also sees other windows' events. The
            // widget test makes the cast valid, and the window test leaves out keys typed in the
            // listing window.
            if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == this)
                Form_KeyDown(*static_cast<QKeyEvent*>(event));
            // False passes the key on, so typing in the fields works as usual.
            return false;
        },
        this));
}

bool frmBGATE::AnnounceServer() {
    // A game that is not to be listed counts as success, since launchServer shows the error box on
    // false.
    if (!wiz2->chkList->isPressed())
        return true;
    // Tag is set before connecting because Winsock2_Connect reads it once the connection stands.
    Tag = listingName(wiz2->txtServerName->text(), wiz2->selectedMode());
    return Winsock2->Connect(LauncherSettings::primaryListServer(), kListingPort);
}

void frmBGATE::Winsock2_Connect() {
    // The number 10052, the name from the tag with its zero, and thirty-three 16-bit zeros.
    Winsock2->SendData(listingRecord(Tag));
    // exec returns only when the listing window closes, so the record has to be sent first. Events
    // are still handled meanwhile, and Winsock2_Error can run while this call is waiting.
    UnList->exec();
}

void frmBGATE::Winsock2_Error(qint16 number, const QString& description) {
    // While the listing window is up it is modal over this one, so the box must belong to it.
    QWidget* parent = UnList->isVisible() ? static_cast<QWidget*>(UnList) : this;
    m_services.messages->show(parent, MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok,
                              QStringLiteral("Brindlegate"),
                              QStringLiteral("Winsock error #") + QString::number(number) +
                                  QStringLiteral("occurred.\r\nA description of this error is:") +
                                  description);
}

// Shift+Alt+K drops the listing connection. Ctrl must be up, which also leaves out AltGr where
// Windows reports it as Ctrl+Alt.
void frmBGATE::Form_KeyDown(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (event.key() == Qt::Key_K && mods.testFlag(Qt::ShiftModifier) &&
        mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier))
        Winsock2->Close();
}

// ---- Painting and events

void frmBGATE::paintEvent(QPaintEvent*) {
    // Covers a window painted before Form_Load has set a picture.
    if (imgSideBar->pixmap().isNull())
        showSideBar(imgMain);
    QPainter painter(this);
    for (QWidget* control : {static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(cmdAbout),
                             static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnBack),
                             static_cast<QWidget*>(imgSideBar)})
        DrawSunkenFrame(painter, this, control);
    // A dark line with a light one right below it looks like a groove. A pen of width 0 draws one
    // pixel at any scale.
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Dark), 0));
    painter.drawLine(8, 248, 462, 248);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Light), 0));
    painter.drawLine(8, 249, 462, 249);
}

void frmBGATE::mouseMoveEvent(QMouseEvent* event) {
    QDialog::mouseMoveEvent(event);
    // Reached when the pointer is over the window outside the link, so the link goes back to its
    // resting colours.
    wiz4->showRestingColours();
}

bool frmBGATE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == optLikeToDo[0] || watched == optLikeToDo[1])) {
        // The double-click's first click has already selected the button.
        btnNext_Click();
        // True keeps the double-click from the radio button, which would otherwise handle it as
        // another press.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
