#include "ui/Controls.h"

#include <QMouseEvent>

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
}

void ToggleButton::setValue(int value) {
    if (value == value_)
        return;
    value_ = value;
    settingValue_ = true;
    setChecked(value_ == 1);
    settingValue_ = false;
    // A greyed toggle shows up released, in the disabled text colour.
    setForegroundRole(value_ == 2 ? QPalette::PlaceholderText : QPalette::ButtonText);
    Q_EMIT Click();
}

void ToggleButton::nextCheckState() {
    setValue(value_ == 1 ? 0 : 1);
}

void ToggleButton::checkStateSet() {
    // setChecked() called from outside keeps the state in step with the check mark.
    if (!settingValue_ && (isChecked() ? 1 : 0) != (value_ == 1 ? 1 : 0))
        setValue(isChecked() ? 1 : 0);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
