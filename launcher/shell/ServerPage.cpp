/*
 * Builds the page on which a server is set up and reads its controls back into a ServerSetup.
 * Pressing a mode button, by hand or from code, reaches optMode_Click through the button group;
 * that method fills in level, score and difficulty from kModeRows and then emits modeShown, so
 * that the window can change its picture. The controls themselves hold the page's state: the
 * window reads and fills them directly, and setup() takes what they hold at the time of the call.
 */
#include "shell/ServerPage.h"

#include "settings/LauncherSettings.h"
#include "shell/Options.h"
#include "ui/Controls.h"
#include "ui/DriveMap.h"
#include "ui/MakeControls.h"
#include "ui/frmBrowse.h"
#include "ui/modDAV3D.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using make::label;
using make::named;
using make::picture;
using make::pictureButton;
using make::tabChain;
using make::textBox;
using make::titleFont;

namespace {
// What choosing a game mode puts on the server setup page.
struct ModeRow {
    const char* level;
    const char* score; // nullptr leaves the score as it is
    bool scoreEnabled;
    bool difficulty;
};
// Indexed by the mode number, which is also the id of the button in modeGroup, so the rows must
// keep the order of optMode. Going from Battle to Coop, for instance, leaves "10" in the score
// box, because row 1 has no score, and disables the box.
constexpr ModeRow kModeRows[5] = {
    {"race1.j2l", "5", false, false},     {"share1.j2l", nullptr, false, true},
    {"battle1.j2l", "10", true, false},   {"capture1.j2l", "10", true, false},
    {"treasur1.j2l", "100", true, false},
};
} // namespace

ServerPage::ServerPage(LocalAddressView::AddressSource localIP,
                       LocalAddressView::ToolStarter startTool, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("wiz2"));
    resize(329, 233);
    QWidget* page = this;
    const QFont title = titleFont();
    named(label(page, 0, 0, QStringLiteral("Configure your server"), nullptr, &title), "Label4");

    // Radio buttons exclude each other among the children of one parent, so the three difficulties
    // share this frame and stay one group.
    Frame2 = named(new QFrame(page), "Frame2");
    Frame2->setGeometry(160, 0, 169, 17);
    const QString difficultyTip = QStringLiteral("Set cooperative mode difficulty");
    const struct {
        QRect place;
        const char* caption;
    } difficulties[] = {
        {{0, 0, 49, 17}, "&Easy"}, {{48, 0, 57, 17}, "Med&ium"}, {{112, 0, 44, 17}, "&Hard"}};
    // Slots 1 to 3 match the button numbers that the options use; slot 0 stays null, so loops over
    // the array start at 1.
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
        // Push buttons in a dialog are auto-default: without this, Enter on a focused mode button
        // would press it instead of the window's default button.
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
    // A change of mode signals twice, once for the button let go and once for the one pressed, and
    // only the latter may fill the page. A click on the button that is already checked signals
    // nothing, so a level typed by hand survives it.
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
    // Run once by hand to give the disabled box its button-coloured background. Later runs come
    // from clicked, which a setChecked() call does not emit, so code that checks the box must call
    // this method too.
    chkLocal_Click();
    connect(chkLocal, &QCheckBox::clicked, this, &ServerPage::chkLocal_Click);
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
    connect(btnLevel, &QPushButton::clicked, this, &ServerPage::btnLevel_Click);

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

    // The view is given the label and the copy button, so both must exist by now; localIP and
    // startTool are moved from here and must not be used further down.
    m_localAddress =
        new LocalAddressView(lblIP, btnCopy, std::move(localIP), std::move(startTool), this);
    connect(lblIP, &ClickLabel::clicked, this, &ServerPage::RetryLocalAddress);
    connect(btnCopy, &QPushButton::clicked, this, &ServerPage::btnCopy_Click);
}

int ServerPage::selectedMode() const {
    for (int i = 0; i < 5; ++i)
        if (optMode[i]->isChecked())
            return i;
    return -1;
}

int ServerPage::selectedDifficulty() const {
    for (int i = 1; i <= 3; ++i)
        if (optDifficulty[i]->isChecked())
            return i;
    return 0;
}

// The caller names the mode, and the buttons are not asked again. Only Coop sets a difficulty; in
// the other modes that field keeps the value a new ServerSetup has. The texts go in just as the
// boxes hold them.
ServerSetup ServerPage::setup(GameMode mode) const {
    ServerSetup setup;
    if (mode == GameMode::Coop)
        setup.difficulty = difficultySwitch(selectedDifficulty());
    setup.level = txtLevelFile->text();
    setup.maxPlayers = txtMaxPlayers->text();
    setup.score = txtPoints->text();
    setup.localPlayersOn = chkLocal->isChecked();
    setup.localPlayers = txtLocalPlayers->text();
    return setup;
}

// Asks the buttons for the mode rather than using the id passed in. It overwrites the level every
// time and the score where the row has one; Coop also puts the difficulty back to Medium.
void ServerPage::optMode_Click(int) {
    const int mode = selectedMode();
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
    // Sent last, when the page already shows the mode; the window uses the number as an index into
    // its five pictures.
    Q_EMIT modeShown(mode);
}

void ServerPage::txtMaxPlayers_LostFocus() {
    const QString checked = Options::checkedMaxPlayers(txtMaxPlayers->text());
    // setText() would move the cursor and clear the undo history even for the same text, so it is
    // called only for a changed one: "40" becomes "32", while "16" is left alone.
    if (checked != txtMaxPlayers->text())
        txtMaxPlayers->setText(checked);
}

void ServerPage::chkLocal_Click() {
    const bool on = chkLocal->isChecked();
    txtLocalPlayers->setEnabled(on);
    QPalette p = txtLocalPlayers->palette();
    // The colour comes from the page's palette, since the box's own Base colour was replaced by
    // the previous run. All three groups are set because a disabled box paints with the Disabled
    // one.
    const QColor background = palette().color(on ? QPalette::Base : QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, background);
    txtLocalPlayers->setPalette(p);
}

void ServerPage::btnLevel_Click() {
    // A new picker at every opening, so it starts again on the process's current folder.
    frmBrowse picker(DriveMap::forThisSystem(LauncherSettings::winePrefix()), txtLevelFile,
                     window());
    picker.exec();
}

void ServerPage::ShowLocalAddress() {
    m_localAddress->ShowLocalAddress();
}

void ServerPage::RetryLocalAddress() {
    m_localAddress->RetryLocalAddress();
}

void ServerPage::btnCopy_Click() {
    m_localAddress->copyAddress();
}

void ServerPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A widget paints before its children, so these frames show only where no child covers the
    // page.
    for (QWidget* control : {static_cast<QWidget*>(btnLevel), static_cast<QWidget*>(btnCopy),
                             static_cast<QWidget*>(chkList), static_cast<QWidget*>(optMode[0]),
                             static_cast<QWidget*>(optMode[1]), static_cast<QWidget*>(optMode[2]),
                             static_cast<QWidget*>(optMode[3]), static_cast<QWidget*>(optMode[4])})
        DrawSunkenFrame(painter, this, control);
}

bool ServerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtMaxPlayers && event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the launcher counts, not a switch to another window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the box's context menu, for example, is a popup reason: the number being typed
        // must not be rewritten then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtMaxPlayers_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}
