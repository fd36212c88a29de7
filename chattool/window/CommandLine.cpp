#include "window/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace glimmer {
namespace {
const QString kVersion = QStringLiteral(GLIMMER_VERSION);

// Standard output or error. A Windows GUI program has neither unless it was given them: the
// console of the command prompt that started it takes the text, else a message box shows it.
void say(const QString& text, bool error) {
    FILE* stream = error ? stderr : stdout;
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()), L"Glimmer Chat",
                        MB_OK | (error ? MB_ICONERROR : 0));
            return;
        }
        if (!freopen("CONOUT$", "w", stream))
            return;
    }
#endif
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
    // The usual start from a menu or a shortcut has nothing to read.
    if (argc <= 1)
        return std::nullopt;
    // Qt Core only: no platform plugin, so no display is needed to answer.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glimmerchat"));
    QCoreApplication::setApplicationVersion(kVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Glimmer Chat sits beside the running Jazz Jackrabbit 2 and decorates the chat line\n"
        "typed into the game with accented look-alike letters. Start the game first; started\n"
        "without options, the tool shows its window. mainmask.bmp and skin.bmp beside the\n"
        "program shape the window and give it a picture."));
#ifdef Q_OS_WIN
    const QCommandLineOption help(
        {QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Displays this help."));
#else
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
#endif
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();

    const QString name = QCoreApplication::applicationName();
    if (!parser.parse(QCoreApplication::arguments())) {
        say(name + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n'), true);
        return 1;
    }
    if (parser.isSet(help)) {
        say(parser.helpText(), false);
        return 0;
    }
    if (parser.isSet(version)) {
        say(name + QLatin1Char(' ') + kVersion + QLatin1Char('\n'), false);
        return 0;
    }
    if (const QStringList rest = parser.positionalArguments(); !rest.isEmpty()) {
        say(name + QStringLiteral(": Unexpected argument '") + rest.first() +
                QStringLiteral("'.\n"),
            true);
        return 1;
    }
    return std::nullopt;
}

} // namespace glimmer
