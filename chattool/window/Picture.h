#pragma once
// An image control: shows its picture unscaled from its top-left corner. On a screen of a
// higher scale each of the picture's pixels becomes a block of the screen's, never smoothed.
#include <QLabel>

namespace glimmer {

class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace glimmer
