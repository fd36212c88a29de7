// Glimmer Chat: sits beside the running game and decorates its chat line.
#include "accent/UniformSource.h"
#include "game/GameAccess.h"
#include "program/StandardStreams.h"
#include "session/EndRequests.h"
#include "window/ChatMessageBoxes.h"
#include "window/CommandLine.h"
#include "window/Form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    program::openClosedStandardStreams();
    // The optional is tested, not the number in it, so an exit code of 0 ends the program here
    // too.
    if (const std::optional<int> answered = glimmer::answerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(glimmer::kApplicationTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/glimmerchat/glimmerchat.png")));

    // The form keeps using these three on its timer ticks, so they are declared before it and
    // destroyed after it.
    glimmer::RunGenerator random;
    glimmer::QtChatMessageBoxes boxes;
    const std::unique_ptr<glimmer::GameAccess> game = glimmer::makeGameAccess();

    glimmer::Form1 form(*game, boxes, random, QCoreApplication::applicationDirPath());
    // A returned text means the load stopped before its timers were started.
    if (const auto error = form.Form_Load()) {
        boxes.show(nullptr, glimmer::kApplicationTitle, *error);
        return 1;
    }
    // Declared after the form its callback captures by reference, so it is destroyed first.
    const EndRequests ending([&form] { form.close(); });
    form.show();
    return QApplication::exec();
}
