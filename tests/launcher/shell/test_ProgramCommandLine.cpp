// Both real programs answer --help and --version, and refuse what they do not know, with no
// display at all: no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM. A program that made its
// window first would find no display and fail, or show a box and never end.
#include "support/QtPrinters.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef BGATE_PROGRAM
#error "BGATE_PROGRAM must name the launcher program"
#endif

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* version; // what the project says the program is
};

const Program kPrograms[] = {
    {"bgate", BGATE_PROGRAM, BGATE_VERSION_TEXT},
    {"glimmerchat", GLIMMERCHAT_PROGRAM, GLIMMER_VERSION_TEXT},
};

enum class Answer { Usage, Version, Error };

struct Case {
    const char* name;
    QStringList args;
    int exitCode;
    Answer answer;
    const char* error = nullptr; // the line on standard error after "<program>: "
};

const Case kCases[] = {
    {"help", {QStringLiteral("--help")}, 0, Answer::Usage, nullptr},
    {"short help", {QStringLiteral("-h")}, 0, Answer::Usage, nullptr},
    {"version", {QStringLiteral("--version")}, 0, Answer::Version, nullptr},
    {"short version", {QStringLiteral("-v")}, 0, Answer::Version, nullptr},
    {"unknown option", {QStringLiteral("--bogus")}, 1, Answer::Error, "Unknown option 'bogus'."},
    // An error is not hidden by a known option beside it.
    {"unknown option after --version",
     {QStringLiteral("--version"), QStringLiteral("--bogus")},
     1,
     Answer::Error,
     "Unknown option 'bogus'."},
    {"stray argument",
     {QStringLiteral("race1.j2l")},
     1,
     Answer::Error,
     "Unexpected argument 'race1.j2l'."},
    // Qt's own options, with their values, are Qt's: what a session manager restarts the
    // program with is no error.
    {"-session", {"-session", "10a3f5c0d2e4b6_1712345678", "--version"}, 0, Answer::Version},
    {"--session after --version", {"--version", "--session", "10a3f5"}, 0, Answer::Version},
    {"-platform", {"-platform", "offscreen", "-v"}, 0, Answer::Version},
    {"-style and -stylesheet",
     {"-style", "fusion", "-stylesheet", "look.qss", "--version"},
     0,
     Answer::Version},
    {"-style= and --stylesheet=",
     {"-style=fusion", "--stylesheet=look.qss", "-v"},
     0,
     Answer::Version},
    {"window options",
     {"-qwindowgeometry", "329x233+10+10", "-qwindowtitle", "T", "-qwindowicon", "i", "-v"},
     0,
     Answer::Version},
    {"options without values",
     {"-reverse", "-widgetcount", "-testability", "-qdevel", "-qdebug", "-v"},
     0,
     Answer::Version},
    {"plugin options",
     {"-plugin", "evdevmouse", "-platformtheme", "gtk3", "-platformpluginpath", "/none", "-h"},
     0,
     Answer::Usage},
    {"-qmljsdebugger=", {"-qmljsdebugger=port:3768", "-v"}, 0, Answer::Version},
    // The value is taken whatever it is, as Qt takes it.
    {"a value that looks like an option", {"-session", "--bogus", "-v"}, 0, Answer::Version},
#ifndef _WIN32
    {"X11 options",
     {"-display", ":0", "-geometry", "329x233", "-title", "T", "-name", "n", "-visual", "0x21",
      "-icon", "i", "-nograb", "-dograb", "-v"},
     0,
     Answer::Version},
#else
    // No Windows Qt reads them.
    {"X11 option",
     {"-display", ":0", "-v"},
     1,
     Answer::Error,
     "Unknown options: d, i, s, p, l, a, y."},
#endif
    {"-session without its value",
     {"-v", "-session"},
     1,
     Answer::Error,
     "Missing value after '-session'."},
    {"--platform= is no Qt form",
     {"--platform=offscreen", "-v"},
     1,
     Answer::Error,
     "Unknown option 'platform'."},
    {"after --", {"--", "-session", "1"}, 1, Answer::Error, "Unexpected argument '-session'."},
    {"stray argument beside -session",
     {"-session", "1", "race1.j2l"},
     1,
     Answer::Error,
     "Unexpected argument 'race1.j2l'."},
};

struct Finished {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The program run to its end with no display, and with a settings folder and runtime folder of
// its own; line ends as written on Windows count as "\n".
Finished run(const Program& program, const QStringList& args, const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(program.path), args);
    Finished result;
    result.finished = p.waitForFinished(60000);
    if (!result.finished) {
        p.kill();
        p.waitForFinished(5000);
        return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.out = QString::fromLocal8Bit(p.readAllStandardOutput()).remove(QLatin1Char('\r'));
    result.err = QString::fromLocal8Bit(p.readAllStandardError()).remove(QLatin1Char('\r'));
    return result;
}

TEST(ProgramCommandLine, EachProgramAnswersWithoutADisplayAndRefusesWhatItDoesNotKnow) {
    for (const Program& program : kPrograms) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(program.name) + ", " + c.name);
            QTemporaryDir home;
            ASSERT_TRUE(home.isValid());
            ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("config"))));
            ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("run"))));

            const Finished r = run(program, c.args, home);
            ASSERT_TRUE(r.finished) << "the program did not end";
            EXPECT_EQ(r.exitCode, c.exitCode);
            const QString name = QString::fromLatin1(program.name);
            switch (c.answer) {
            case Answer::Usage:
                EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: "))) << r.out.toStdString();
                EXPECT_TRUE(r.out.contains(QStringLiteral(" [options]\n"))) << r.out.toStdString();
                EXPECT_TRUE(r.out.contains(QStringLiteral("-h, --help"))) << r.out.toStdString();
                EXPECT_TRUE(r.out.contains(QStringLiteral("-v, --version"))) << r.out.toStdString();
                EXPECT_TRUE(r.out.contains(QStringLiteral("-session"))) << r.out.toStdString();
                EXPECT_EQ(r.err, QString());
                break;
            case Answer::Version:
                EXPECT_EQ(r.out, name + QLatin1Char(' ') + QString::fromLatin1(program.version) +
                                     QLatin1Char('\n'));
                EXPECT_EQ(r.err, QString());
                break;
            case Answer::Error:
                EXPECT_EQ(r.out, QString());
                EXPECT_EQ(r.err, name + QStringLiteral(": ") + QString::fromLatin1(c.error) +
                                     QLatin1Char('\n'));
                break;
            }
            // Answered before anything else: no settings store written, no single-copy lock.
            EXPECT_EQ(QDir(home.filePath(QStringLiteral("config")))
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList());
            EXPECT_EQ(QDir(home.filePath(QStringLiteral("run")))
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList());
        }
    }
}

} // namespace
