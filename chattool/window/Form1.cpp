#include "window/Form1.h"

#include "accent/AccentedLine.h"
#include "game/ChatLine.h"
#include "skinform/MaskRule.h"
#include "window/MainProg.h"
#include "window/Picture.h"
#include "window/Shape.h"
#include "window/SkinFormLoader.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <iostream>

namespace glimmer {

// The SkinForm library cuts a mask to the window, so it must know the window's size.
static_assert(Form1::kWidth == skinform::kWindowWidth && Form1::kHeight == skinform::kWindowHeight);

namespace {

const QString kGlimmerOn = QStringLiteral("Set Glimmer to On");
const QString kGlimmerOff = QStringLiteral("Set Glimmer to Off");

// The on/off list. Only a click or a key that moves through the items chooses: text typed at it
// (a chat line typed while the tool still had the keyboard) chooses nothing. Both items begin
// "Set Glimmer to O", so a letter could only flip the switch between them, and a blank would
// choose the item the focus frame happens to be on.
class SwitchList : public QListWidget {
public:
    using QListWidget::QListWidget;
    void keyboardSearch(const QString&) override {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space) {
            event->ignore();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
};

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

Form1::Form1(GameAccess& game, ChatMessageBoxes& boxes, UniformSource& random,
             const QString& toolDirectory, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_game(game), m_boxes(boxes),
      m_random(random), m_toolDirectory(toolDirectory) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glimmer"));
    // The icon at every size it is drawn at, for the docks and task switchers that show it large.
    QIcon icon(QStringLiteral(":/glimmerchat/glimmerchat.png"));
    icon.addFile(QStringLiteral(":/glimmerchat/glimmerchat-128.png"));
    icon.addFile(QStringLiteral(":/glimmerchat/glimmerchat-256.png"));
    setWindowIcon(icon);
    setFixedSize(kWidth, kHeight);

    // Every control lies on one surface that covers the window, so that a mask on the surface
    // clips the painting of them all.
    m_surface = new QWidget(this);
    m_surface->setObjectName(QStringLiteral("surface"));
    m_surface->setGeometry(0, 0, kWidth, kHeight);

    // Created from the back to the front: the later sibling lies on top.
    Shape1 = new Shape(m_surface);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, 16, 137, 49);
    Shape2 = new Shape(m_surface);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(0, 0, 137, 17);

    Image1 = new Picture(m_surface);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 137, 65);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label2 = makeLabel(m_surface, "Label2", QRect(120, 0, 13, 13));
    Label1 = makeLabel(m_surface, "Label1", QRect(8, 0, 119, 13));
    Label1->installEventFilter(this);
    Label2->installEventFilter(this);

    List1 = new SwitchList(m_surface);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(8, 24, 121, 32);
    List1->addItems({kGlimmerOn, kGlimmerOff});
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setFrameShape(QFrame::NoFrame);
    List1->setStyleSheet(QStringLiteral("QListWidget { background-color: rgb(0, 0, 0); "
                                        "color: rgb(255, 128, 0); }"));
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPixelSize(11);
    List1->setFont(listFont);
    List1->setCurrentRow(-1);
    List1->clearSelection();
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = List1->selectedItems();
        m_glimmerOn = !selected.isEmpty() && selected.first()->text() == kGlimmerOn;
    });

    Text1 = new QLineEdit(m_surface);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(-1000, -1000, 10, 10);
    Text1->setMaxLength(32767);
    Text1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The 1 ms interval is a request; a window timer runs at 10 ms at the most often, so the
    // tool leaves the game the processor a 1 ms timer would take.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(windowTimerInterval(kReadTickRequestMs));
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);

    Effect = new QTimer(this);
    Effect->setObjectName(QStringLiteral("Effect"));
    Effect->setInterval(windowTimerInterval(kWriteBackTickMs));
    connect(Effect, &QTimer::timeout, this, &Form1::Effect_Timer);
}

Form1::~Form1() = default;

std::optional<QString> Form1::Form_Load() {
    const QDir directory(m_toolDirectory);
    const QString maskPath = directory.absoluteFilePath(QStringLiteral("mainmask.bmp"));
    if (FileExists(maskPath)) {
        const MaskRegion mask = regionFromMask(m_toolDirectory, maskPath, rect());
        if (!mask.loaded) {
            return mask.error;
        }
        if (!mask.region.isEmpty()) {
            setMask(mask.region);
#ifndef Q_OS_WIN
            // The region cuts the window for the pointer; the window is also translucent and
            // painted only inside the region, so that it is cut as seen where the platform
            // ignores a window's shape (Wayland, Xwayland under most compositors).
            setAttribute(Qt::WA_TranslucentBackground);
            m_surface->setMask(mask.region);
#endif
        }
    }

    const QString skinPath = directory.absoluteFilePath(QStringLiteral("skin.bmp"));
    // Read here rather than by the picture loader, which would wait on a FIFO.
    if (const auto bytes = FileExists(skinPath) ? readPictureFile(skinPath) : std::nullopt) {
        QPixmap skin;
        if (!skin.loadFromData(*bytes)) {
            return QStringLiteral("The skin file %1 is not a picture that Glimmer Chat can load.")
                .arg(QDir::toNativeSeparators(skinPath));
        }
        // Unscaled from the top-left corner; what lies beyond the window is cut off.
        Image1->setPixmap(skin);
        Image1->setGeometry(QRect(QPoint(0, 0), skin.deviceIndependentSize().toSize()));
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    Timer1->start();
    Effect->start();
    return std::nullopt;
}

bool Form1::glimmerIsOn() const {
    return m_glimmerOn;
}

void Form1::showFailure(const QString& text) {
    m_boxOpen = true;
    m_boxes.show(this, kApplicationTitle, text);
    m_boxOpen = false;
}

GameOpening Form1::openGame() {
    // Ticks that fall due while a box is open are dropped, so boxes never stack up.
    if (m_boxOpen || !m_resting.hasExpired()) {
        return {};
    }
    GameOpening opening = m_game.open();
    switch (opening.status) {
    case GameOpening::Status::Opened:
        return opening;
    case GameOpening::Status::NotFound:
        showFailure(QStringLiteral("Window not found!"));
        close();
        return {};
    case GameOpening::Status::NoHandle:
        if (!opening.reason.empty()) {
            std::cerr << "glimmerchat: " << opening.reason << std::endl;
        }
        showFailure(QStringLiteral("Couldn't get a process handle!"));
        // Every later tick tries again, but with a 1 ms tick the next box would come at once
        // and the player could never reach the close box while the failure lasts.
        m_resting.setRemainingTime(kHandleRetryPauseMs);
        return {};
    }
    return {};
}

void Form1::Timer1_Timer() {
    const GameOpening game = openGame();
    if (!game.process) {
        return;
    }
    const unsigned codePage = game.process->ansiCodePage();
    // The bytes that opening the game already read, where it read them.
    std::string bytes = readChatLine(game);
    const bool on = glimmerIsOn();
    // Most ticks find the line as the last one left it; then there is nothing to make anew.
    if (m_settled && m_settled->codePage == codePage && m_settled->on == on && bytes == m_read &&
        Text1->text() == m_settled->line) {
        return;
    }
    m_read = std::move(bytes);
    bool varies = false;
    m_line = on ? AccentChatLine(m_read, codePage, m_random, &varies) : m_read;
    const QString line = chatLineText(m_line, codePage);
    if (Text1->text() != line) {
        Text1->setText(line);
    }
    // A line whose bytes no draw could make otherwise comes out the same from any later tick on
    // the same bytes.
    if (!varies) {
        m_settled = Settled{codePage, on, line};
    } else {
        m_settled.reset();
    }
}

void Form1::Effect_Timer() {
    const GameOpening game = openGame();
    if (!game.process) {
        return;
    }
    // Only the bytes the accents changed, and only where the game still holds what was read
    // (asked of the game again, never taken from the opening).
    writeChatLineChanges(*game.process, m_read, m_line);
}

void Form1::Label1_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    Q_EMIT moveStarted(DragForm(this));
}

void Form1::Label2_Click() {
    close();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPoint at = press->position().toPoint();
        Label1_MouseDown(press->button(), press->modifiers(), at.x(), at.y());
        return true;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (watched == Label2 && (press || release)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) {
            return true;
        }
        if (press) {
            m_label2Pressed = true;
            return true;
        }
        // A click: pressed and released over the close box.
        const bool click = m_label2Pressed && Label2->rect().contains(mouse->position().toPoint());
        m_label2Pressed = false;
        if (click) {
            Label2_Click();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // However the window closes, the ticks end with it.
    Timer1->stop();
    Effect->stop();
    QWidget::closeEvent(event);
}

} // namespace glimmer
