/*
 * Shows a modal dialog for as long as a hosted server is listed and withdraws the listing when its
 * button is clicked. The listing lasts as long as the connection passed to the constructor, so the
 * button closes that connection and then hides the window. The connection's Closed and Error
 * events only change the text; the player still has to click the button. The same dialog serves
 * one listing after another, so its text is set afresh at each showing.
 */
#include "listserver/frmUnList.h"

#include "listserver/Winsock.h"
#include "ui/modDAV3D.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QtMath>

const QString frmUnList::kListedText = QStringLiteral(
    "Your server has been listed in the Jazz Jackrabbit 2 list servers.  It will remain there "
    "even after you stop the game until you click the button below.");
const QString frmUnList::kEndedText = QStringLiteral(
    "The list server has ended the listing: your server is no longer listed.  Click the button "
    "below to close this window.");

namespace {

// The Stop Server picture: a red octagon with a white bar.
QPixmap stopPicture() {
    // Drawn at the screens' scale, so that it stays sharp where that is above 1.
    const qreal scale = qApp->devicePixelRatio();
    // At a scale of 1.5 this is 48 by 48 device pixels, while the drawing below keeps to 32 by 32
    // coordinates because the ratio is set before the painter starts.
    QPixmap pixmap(QSize(32, 32) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath octagon;
    for (int i = 0; i < 8; ++i) {
        // The 22.5 degree offset puts flat edges at the top, bottom and sides; the first corner
        // lands near (29.9, 21.7).
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * i);
        const QPointF corner(16 + 15 * qCos(angle), 16 + 15 * qSin(angle));
        i == 0 ? octagon.moveTo(corner) : octagon.lineTo(corner);
    }
    octagon.closeSubpath();
    p.fillPath(octagon, QColor(200, 0, 0));
    p.setPen(QPen(QColor(90, 0, 0), 1));
    p.drawPath(octagon);
    p.fillRect(QRectF(7, 13, 18, 6), Qt::white);
    return pixmap;
}

} // namespace

frmUnList::frmUnList(Winsock& listing, QWidget* launcher)
    : QDialog(launcher), m_listing(listing), m_launcher(launcher) {
    setObjectName(QStringLiteral("frmUnList"));
    setWindowTitle(QStringLiteral("Brindlegate Server Listed"));
    // A fixed dialog border with a title and no buttons or menu in it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // The About page shows this icon beside the launcher's.
    setWindowIcon(QIcon(QStringLiteral(":/pictures/unlist-32.png")));
    if (launcher)
        setFont(launcher->font());
    // The client area holds the button with the same margin as the text has on the left.
    setFixedSize(282, 122);

    Label1 = new QLabel(kListedText, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 261, 45);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdUnList = new QPushButton(QStringLiteral("&Stop Server"), this);
    cmdUnList->setObjectName(QStringLiteral("cmdUnList"));
    cmdUnList->setGeometry(48, 64, 225, 49);
    cmdUnList->setIcon(stopPicture());
    cmdUnList->setIconSize(QSize(32, 32));
    QPalette grey = cmdUnList->palette();
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    cmdUnList->setPalette(grey);
    cmdUnList->setAutoFillBackground(true);
    connect(cmdUnList, &QPushButton::clicked, this, &frmUnList::cmdUnList_Click);

    connect(&m_listing, &Winsock::Closed, this, &frmUnList::showListingEnded);
    connect(&m_listing, &Winsock::Error, this, &frmUnList::showListingEnded);
}

void frmUnList::cmdUnList_Click() {
    m_listing.Close();
    // Hiding a dialog also ends its exec() loop, so Winsock2_Connect, which waits in it, can
    // return.
    hide();
    if (m_launcher) {
        m_launcher->activateWindow();
        m_launcher->setFocus();
    }
}

void frmUnList::showListingEnded() {
    // An error while still connecting comes with the window hidden and needs no text here.
    if (isVisible())
        Label1->setText(kEndedText);
}

void frmUnList::showEvent(QShowEvent* event) {
    // Replaces the ended text that an earlier listing may have left behind.
    Label1->setText(kListedText);
    QDialog::showEvent(event);
}

void frmUnList::closeEvent(QCloseEvent* event) {
    // Refuses close requests from the system too, such as Alt+F4, which need no close box.
    event->ignore();
}

void frmUnList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSunkenFrame(painter, this, cmdUnList);
}
