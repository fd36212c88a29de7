/*
 * Answers the launcher's message boxes in two ways: with a modal QMessageBox, or with a line on
 * standard error and an answer fixed beforehand. Both give Ok for an Ok box, so callers need to
 * look at the answer of a YesNo box only.
 */
#include "ui/MessageBoxes.h"

#include <QMessageBox>

#include <cstdio>

MessageBoxes::Answer QtMessageBoxes::show(QWidget* parent, Icon icon, Buttons buttons,
                                          const QString& title, const QString& text) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes.
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Anything but a press of Yes counts as No, closing the box with Escape included.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

MessageBoxes::Answer UnattendedMessageBoxes::show(QWidget*, Icon, Buttons buttons,
                                                  const QString& title, const QString& text) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    // Flushed at once, so that the line is out even if the program ends abruptly.
    std::fflush(stderr);
    return buttons == Buttons::Ok ? Answer::Ok : m_answer;
}
