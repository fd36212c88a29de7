/*
 * Builds widgets at fixed coordinates, and icons from compiled-in pictures. The title font derives
 * from the window font, and pixmaps and the program icon start from the same picture lookup, so a
 * change to either base carries over.
 */
#include "ui/MakeControls.h"

#include <QGuiApplication>

#include <QLabel>
#include <QLineEdit>

namespace make {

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

QLabel* label(QWidget* parent, int x, int y, const QString& text, QWidget* buddy,
              const QFont* font) {
    auto* l = new QLabel(text, parent);
    if (font)
        l->setFont(*font);
    l->move(x, y);
    // Must follow the font choice, because the size is measured with the current font.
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
    // Set after the limit, so a longer text is cut: with maxLength 3, "abcd" becomes "abc".
    box->setText(text);
    box->setToolTip(tip);
    return box;
}

QIcon picture(const char* name) {
    // QIcon adds <name>@2x.png by itself.
    return QIcon(QStringLiteral(":/pictures/") + QLatin1String(name) + QStringLiteral(".png"));
}

QPixmap picturePixmap(const char* name, QSize size) {
    // A 16x16 size at ratio 2 asks for 32x32 device pixels.
    return picture(name).pixmap(size, qApp->devicePixelRatio());
}

QIcon programIcon() {
    QIcon icon = picture("bgate-32");
    for (const char* size : {"48", "128", "256"})
        icon.addFile(QStringLiteral(":/pictures/bgate-%1.png").arg(QLatin1String(size)));
    return icon;
}

void tabChain(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* control : order) {
        // The first control has no predecessor; a, b, c gives the pairs (a, b), then (b, c).
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace make
