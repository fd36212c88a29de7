#pragma once
// A shape control: a rounded rectangle with a solid fill.
#include <QColor>
#include <QWidget>

namespace glimmer {

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent, QColor fill = Qt::black);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

} // namespace glimmer
