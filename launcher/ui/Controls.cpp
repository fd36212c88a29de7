#include "ui/Controls.h"

#include <QMouseEvent>

ToggleButton::ToggleButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
}

void ToggleButton::setValue(int value) {
    if (value == m_value)
        return;
    m_value = value;
    m_settingValue = true;
    setChecked(m_value == 1);
    m_settingValue = false;
    // A greyed toggle shows up released, in the disabled text colour.
    setForegroundRole(m_value == 2 ? QPalette::PlaceholderText : QPalette::ButtonText);
    Q_EMIT Click();
}

void ToggleButton::nextCheckState() {
    setValue(m_value == 1 ? 0 : 1);
}

void ToggleButton::checkStateSet() {
    // setChecked() called from outside keeps the state in step with the check mark.
    if (!m_settingValue && (isChecked() ? 1 : 0) != (m_value == 1 ? 1 : 0))
        setValue(isChecked() ? 1 : 0);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
