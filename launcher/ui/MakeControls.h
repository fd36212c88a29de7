#pragma once
// The few ways the launcher window and its pages make their controls: fonts, captions, boxes,
// picture buttons and the tab order.
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <initializer_list>

class QLabel;
class QLineEdit;

namespace make {

// Arial 8.25, or its metric twin where Arial is absent.
QFont windowFont();
// The pages' titles: the window's font at 12 points.
QFont titleFont();

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A caption at (x, y), as wide as its text; `buddy` gets the focus of its mnemonic.
QLabel* label(QWidget* parent, int x, int y, const QString& text, QWidget* buddy = nullptr,
              const QFont* font = nullptr);

// A text box; a maxLength of 0 leaves the length free.
QLineEdit* textBox(QWidget* parent, const char* name, QRect place, const QString& text,
                   int maxLength, const QString& tip);

// One of the compiled-in pictures, by its name without ".png", with its @2x drawing.
QIcon picture(const char* name);
// The picture as a pixmap of the given size for the screens' scale: the @2x drawing on a
// screen of scale 2.
QPixmap picturePixmap(const char* name, QSize size);
// The launcher's icon at every size it is drawn at, from 32 to 256 pixels.
QIcon programIcon();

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

// Tab moves through the controls in the order given.
void tabChain(std::initializer_list<QWidget*> order);

} // namespace make
