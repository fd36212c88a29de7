#pragma once
// The command line of both programs, answered before any window or display exists: --help and
// --version are printed, Qt's own options are left to Qt, and anything else is refused. Each
// program says who it is; the rest is alike.
#include <QString>
#include <QStringList>

#include <optional>

namespace program {

struct CommandLineText {
    QString name;        // the command, which begins each of its messages
    QString version;     // what --version prints after the name
    QString description; // the paragraph that --help opens with
    // A Windows program started with no console shows its text in a message box of this title;
    // an answer that is no error gets the information icon when asked for.
    QString boxTitle;
    bool boxInformationIcon = false;
};

// The exit code when the program is to end here; nothing when it is to start its window, with
// argc and argv as they came, for the application object to take Qt's options from. An answer
// that cannot be written (a full disk, a closed output) ends with 1 and says why on standard
// error.
std::optional<int> answerCommandLine(int argc, char** argv, const CommandLineText& text);

// The arguments (the program first) without the options that Qt's application objects and its
// platform take out of the command line themselves, each with as many values as Qt takes for
// it; "--" ends the options. An option short of its value is refused with error set.
QStringList withoutQtOptions(const QStringList& arguments, QString* error);

} // namespace program
