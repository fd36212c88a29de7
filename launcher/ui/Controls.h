#pragma once
// Small control kinds the launcher's windows need beyond Qt's own.
#include <QLabel>
#include <QPushButton>

// A push-button toggle with the three states of a check box: 0 released, 1 pressed, 2 greyed.
// Every change of its state, by a click or in code, is announced as Click.
class ToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit ToggleButton(QWidget* parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    bool isPressed() const { return m_value == 1; }

Q_SIGNALS:
    void Click();

protected:
    void nextCheckState() override;
    void checkStateSet() override;

private:
    int m_value = 0;
    bool m_settingValue = false;
};

// A label that reports clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
