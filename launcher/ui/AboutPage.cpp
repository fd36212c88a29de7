/*
 * Paints the credits line by line and carries a web link that changes colours under the pointer.
 * The link reports moves over itself, and moves over the page bring the resting colours back;
 * showRestingColours is also there for the window around the page to call. m_hovered records which
 * colours are set, so the palette is changed only when the pointer enters or leaves the link.
 */
#include "ui/AboutPage.h"

#include "settings/LauncherSettings.h"
#include "ui/MakeControls.h"
#include "ui/MessageBoxes.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
    // Runs before the accept below, because a base handler can mark the event ignored.
    ClickLabel::mouseMoveEvent(event);
    // Taken here: passed on, the page under the label would switch the colours back at once.
    event->accept();
    Q_EMIT mouseMoved();
}

AboutPage::AboutPage(MessageBoxes& messages, int major, int minor, QWidget* parent)
    : QWidget(parent), m_messages(messages) {
    setObjectName(QStringLiteral("wiz4"));
    // The page is shown on top of another wizard page, whose controls would show through without a
    // filled background.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setMouseTracking(true);

    const QString host = LauncherSettings::webSiteUrl().host();
    // A line of one space draws nothing but still takes a full line's height, which makes the
    // gaps.
    m_lines = {
        {QStringLiteral("Thanks for downloading Brindlegate!")},
        {QStringLiteral("Produced by the Thornfield team."), true},
        {QStringLiteral(" ")},
        {QStringLiteral("Brindlegate v%1.%2").arg(major).arg(minor), false, true},
        {QStringLiteral("Programmer: Avery Lindqvist")},
        {QStringLiteral("Graphic Artist: Mira Castellanos")},
        {QStringLiteral("List Server Research: Tobias Wren")},
        {QStringLiteral("Delist Window Icon: Jun Okafor")},
        {QStringLiteral("Beta Testers: Pell, Rook, Sable, Tamsin, Quill, Harrow,")},
        {QStringLiteral("    Juniper, Marlow and Fennick")},
        {QStringLiteral(" ")},
        {QStringLiteral("Thanks to %1 for giving us a home on the web,").arg(host)},
        {QStringLiteral("to the makers of Jazz Jackrabbit for a great game,")},
        {QStringLiteral("and to the whole Jazz Jackrabbit 2 community for its support!")},
    };

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(256, 0, 32, 32);
    Image2->setPixmap(make::picturePixmap("unlist-32", QSize(32, 32)));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(296, 0, 32, 32);
    Image1->setPixmap(make::picturePixmap("bgate-32", QSize(32, 32)));

    lblURL = new LinkLabel(QStringLiteral("Click here to go to %1!").arg(host), this);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    lblURL->setGeometry(0, 208, 231, 14);
    lblURL->setAlignment(Qt::AlignCenter);
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    lblURL->setFont(linkFont);
    lblURL->setToolTip(
        QStringLiteral("Check out Thornfield's website for news, updates, and other programs!"));
    lblURL->setCursor(Qt::PointingHandCursor);
    lblURL->setMouseTracking(true);
    // Without this the Window colour that setLinkColours picks would not be painted.
    lblURL->setAutoFillBackground(true);
    // Needs lblURL to exist, and brings m_hovered into line with the colours.
    setLinkColours(false);
    connect(lblURL, &LinkLabel::clicked, this, &AboutPage::OpenWebSite);
    connect(lblURL, &LinkLabel::mouseMoved, this, &AboutPage::lblURL_MouseMove);
}

// At rest the text has the highlight colour on the button face; hovered, it has the
// highlighted-text colour on the highlight. The colours are read from the page's palette at each
// switch, so a changed theme is picked up at the next one.
void AboutPage::setLinkColours(bool hovered) {
    m_hovered = hovered;
    const QPalette& system = palette();
    QPalette p = lblURL->palette();
    // The active title bar and its text stand in the platform's palette as the highlight pair.
    const QColor title = system.color(QPalette::Active, QPalette::Highlight);
    const QColor titleText = system.color(QPalette::Active, QPalette::HighlightedText);
    const QColor face = system.color(QPalette::Active, QPalette::Button);
    p.setColor(QPalette::WindowText, hovered ? titleText : title);
    p.setColor(QPalette::Window, hovered ? title : face);
    lblURL->setPalette(p);
}

void AboutPage::lblURL_MouseMove() {
    if (!m_hovered)
        setLinkColours(true);
}

void AboutPage::showRestingColours() {
    if (m_hovered)
        setLinkColours(false);
}

void AboutPage::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    showRestingColours();
}

void AboutPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    int y = 0;
    for (const Line& line : m_lines) {
        QFont f = font();
        f.setBold(line.bold);
        f.setUnderline(line.underline);
        painter.setFont(f);
        const QFontMetrics metrics(f);
        // drawText takes the baseline while y is the line's top, hence the ascent. With an ascent
        // of 11 and a height of 14, the first baselines are at 11 and 25.
        painter.drawText(0, y + metrics.ascent(), line.text);
        y += metrics.height();
    }
}

void AboutPage::OpenWebSite() {
    // openUrl returns false when the address could not be handed to a browser; the box then
    // belongs to the top-level window, not to this page.
    if (!QDesktopServices::openUrl(LauncherSettings::webSiteUrl()))
        m_messages.show(window(), MessageBoxes::Icon::Critical, MessageBoxes::Buttons::Ok,
                        QStringLiteral("Brindlegate"),
                        QStringLiteral("Error lauching web borwser."));
}
