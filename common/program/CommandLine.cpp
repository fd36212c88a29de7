#include "program/CommandLine.h"

#include "program/StandardStreams.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLatin1StringView>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace program {
namespace {

struct QtOption {
    QLatin1StringView name; // without its dash
    int values;             // the arguments after it that Qt takes as its values
    bool joined = false;    // "-name=value" also, as one argument
};

// What Qt 6's QCoreApplication, QGuiApplication and QApplication take from the command line,
// and on X11 the xcb platform: a session manager restarts a program with "-session <id>".
const QtOption kQtOptions[] = {
    {QLatin1StringView("platform"), 1},        {QLatin1StringView("platformpluginpath"), 1},
    {QLatin1StringView("platformtheme"), 1},   {QLatin1StringView("plugin"), 1},
    {QLatin1StringView("qwindowgeometry"), 1}, {QLatin1StringView("qwindowtitle"), 1},
    {QLatin1StringView("qwindowicon"), 1},     {QLatin1StringView("session"), 1},
    {QLatin1StringView("reverse"), 0},         {QLatin1StringView("testability"), 0},
    {QLatin1StringView("style"), 1, true},     {QLatin1StringView("stylesheet"), 1, true},
    {QLatin1StringView("widgetcount"), 0},     {QLatin1StringView("qdevel"), 0},
    {QLatin1StringView("qdebug"), 0},          {QLatin1StringView("qmljsdebugger"), 1, true},
#ifndef Q_OS_WIN
    {QLatin1StringView("display"), 1},         {QLatin1StringView("name"), 1},
    {QLatin1StringView("visual"), 1},          {QLatin1StringView("geometry"), 1},
    {QLatin1StringView("title"), 1},           {QLatin1StringView("icon"), 1},
    {QLatin1StringView("nograb"), 0},          {QLatin1StringView("dograb"), 0},
#endif
};

// Writes the text to standard output or error; 0, or the errno of the write that failed.
int say(const QString& text, bool error, const CommandLineText& program) {
    FILE* stream = error ? stderr : stdout;
#ifdef Q_OS_WIN
    // A Windows GUI program has neither stream unless it was given them: the console of the
    // command prompt that started it takes the text, else a message box shows it.
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            const UINT icon =
                error ? MB_ICONERROR : (program.boxInformationIcon ? MB_ICONINFORMATION : 0);
            MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text.utf16()),
                        reinterpret_cast<const wchar_t*>(program.boxTitle.utf16()), MB_OK | icon);
            return 0;
        }
        if (!freopen("CONOUT$", "w", stream))
            return errno ? errno : EIO;
    }
#else
    Q_UNUSED(program);
    // It is /dev/null now, and would swallow the text without a word.
    if (wasClosedAtStart(error ? 2 : 1))
        return EBADF;
#endif
    errno = 0;
    const bool written = std::fputs(text.toLocal8Bit().constData(), stream) >= 0;
    if (std::fflush(stream) == 0 && written && !std::ferror(stream))
        return 0;
    return errno ? errno : EIO;
}

// --help and --version as coreutils answer them: what could not be written is an error.
int answer(const QString& text, const CommandLineText& program) {
    const int failed = say(text, false, program);
    if (failed == 0)
        return 0;
    say(program.name + QStringLiteral(": write error: ") +
            QString::fromLocal8Bit(std::strerror(failed)) + QLatin1Char('\n'),
        true, program);
    return 1;
}

const QtOption* qtOption(QStringView name) {
    for (const QtOption& option : kQtOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

} // namespace

QStringList withoutQtOptions(const QStringList& arguments, QString* error) {
    QStringList rest = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1StringView("--")) {
            rest += arguments.mid(i);
            break;
        }
        // Qt reads "--name" as "-name".
        QStringView name(argument);
        if (!name.startsWith(u'-') || name.size() < 2) {
            rest += argument;
            continue;
        }
        name = name.mid(name.startsWith(u"--") ? 2 : 1);
        if (const qsizetype equals = name.indexOf(u'='); equals > 0) {
            const QtOption* option = qtOption(name.left(equals));
            if (!option || !option->joined)
                rest += argument;
            continue;
        }
        const QtOption* option = qtOption(name);
        if (!option) {
            rest += argument;
            continue;
        }
        if (i + option->values >= arguments.size()) {
            if (error)
                *error = QStringLiteral("Missing value after '%1'.").arg(argument);
            return {};
        }
        i += option->values;
    }
    return rest;
}

std::optional<int> answerCommandLine(int argc, char** argv, const CommandLineText& text) {
    // The usual start from a menu or a shortcut has nothing to read.
    if (argc <= 1)
        return std::nullopt;
    // Qt Core only: no platform plugin, so no display is needed to answer. It takes its own
    // options out of the array it is given: a copy, so that the window's application object
    // still finds all of Qt's.
    std::vector<char*> copy(argv, argv + argc);
    copy.push_back(nullptr);
    int copyCount = argc;
    QCoreApplication app(copyCount, copy.data());
    QCoreApplication::setApplicationName(text.name);
    QCoreApplication::setApplicationVersion(text.version);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        text.description +
        QStringLiteral("\nQt's own options (-session, -platform, -style, ...) are passed on to "
                       "Qt."));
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

    const auto refuse = [&](const QString& why) {
        say(text.name + QStringLiteral(": ") + why + QLatin1Char('\n'), true, text);
        return 1;
    };
    QString qtError;
    const QStringList arguments = withoutQtOptions(QCoreApplication::arguments(), &qtError);
    if (!qtError.isEmpty())
        return refuse(qtError);
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help))
        return answer(parser.helpText(), text);
    if (parser.isSet(version))
        return answer(text.name + QLatin1Char(' ') + text.version + QLatin1Char('\n'), text);
    if (const QStringList rest = parser.positionalArguments(); !rest.isEmpty())
        return refuse(QStringLiteral("Unexpected argument '") + rest.first() +
                      QStringLiteral("'."));
    return std::nullopt;
}

} // namespace program
