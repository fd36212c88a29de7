#pragma once
// Every message box of the chat tool goes through this interface, so that tests answer them.
#include <QString>

class QWidget;

namespace glimmer {

inline const QString kApplicationTitle = QStringLiteral("Glimmer Chat");

class ChatMessageBoxes {
public:
    virtual ~ChatMessageBoxes() = default;
    // Shows a modal box with one OK button and no icon, and returns when it is closed.
    virtual void show(QWidget* parent, const QString& title, const QString& text) = 0;
};

class QtChatMessageBoxes : public ChatMessageBoxes {
public:
    void show(QWidget* parent, const QString& title, const QString& text) override;
};

} // namespace glimmer
