#pragma once
// The About page: painted thanks, version and credits, and the link to the makers' web site.
#include "ui/Controls.h"

#include <QLabel>
#include <QWidget>

class MessageBoxes;

// The link label: a label that reports clicks, and the mouse moving over it too.
class LinkLabel : public ClickLabel {
    Q_OBJECT
public:
    using ClickLabel::ClickLabel;

Q_SIGNALS:
    void mouseMoved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

class AboutPage : public QWidget {
    Q_OBJECT
public:
    AboutPage(MessageBoxes& messages, int major, int minor, QWidget* parent = nullptr);

    LinkLabel* lblURL;
    QLabel* Image1; // the launcher's icon
    QLabel* Image2; // the listing window's icon

    // The lines the page paints, top to bottom, with their bold and underline.
    struct Line {
        QString text;
        bool bold = false;
        bool underline = false;
    };
    const QList<Line>& lines() const { return m_lines; }

    bool linkHovered() const { return m_hovered; }
    // The mouse is over the page's or the window's own surface: the link rests.
    void showRestingColours();
    void OpenWebSite();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void lblURL_MouseMove();
    void setLinkColours(bool hovered);

    MessageBoxes& m_messages;
    QList<Line> m_lines;
    bool m_hovered = false;
};
