#pragma once
// Every message box of the launcher goes through this interface, so that tests answer them.
#include <QString>

class QWidget;

class MessageBoxes {
public:
    enum class Icon { None, Question, Critical, Information };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~MessageBoxes() = default;
    // Shows a modal box and returns the button pressed; a box that could not be shown is No.
    virtual Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title,
                        const QString& text) = 0;
};

// The real boxes: a QMessageBox with the given icon, buttons, title and text.
class QtMessageBoxes : public MessageBoxes {
public:
    Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title,
                const QString& text) override;
};

// For unattended runs (scripts, tests of the whole program): no box is shown; each one is
// written to standard error and answered with the given answer.
class UnattendedMessageBoxes : public MessageBoxes {
public:
    explicit UnattendedMessageBoxes(Answer yesNoAnswer) : m_answer(yesNoAnswer) {}
    Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title,
                const QString& text) override;

private:
    Answer m_answer;
};
