#include "window/Shape.h"

#include <QPainter>

namespace glimmer {

Shape::Shape(QWidget* parent, QColor fill) : QWidget(parent), m_fill(fill) {
    // Mouse presses go through to whatever lies below, as with a shape control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // The corner radius follows the shorter side, like a rounded rectangle shape.
    const qreal radius = qMin(width(), height()) / 6.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace glimmer
