#include "ui/modDAV3D.h"

#include <QPainter>
#include <QWidget>

void DrawSunkenFrame(QPainter& painter, const QWidget* container, const QWidget* control) {
    const QPalette& palette = container->palette();
    const int l = control->x();
    const int t = control->y();
    const int w = control->width();
    const int h = control->height();
    // The pen walks round the control: up the left edge, along the top, down the right edge
    // and back along the bottom, as the frame's two colours meet at the corners.
    QPoint pen(l - 1, t + h);
    // Like the platform's line drawing, a line covers its start but not its end point.
    const auto lineBy = [&](int dx, int dy, const QColor& colour) {
        const QPoint end = pen + QPoint(dx, dy);
        const QPoint last = end - QPoint((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
        painter.setPen(QPen(colour, 0));
        painter.drawLine(pen, last);
        pen = end;
    };
    const QColor shadow = palette.color(QPalette::Active, QPalette::Dark);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Light);
    lineBy(0, -(h + 1), shadow);
    lineBy(w + 1, 0, shadow);
    lineBy(0, h + 1, highlight);
    lineBy(-(w + 1), 0, highlight);
    painter.setPen(Qt::black);
}

void DrawSunkenFrame(QWidget* container, QWidget* control) {
    QPainter painter(container);
    DrawSunkenFrame(painter, container, control);
}
