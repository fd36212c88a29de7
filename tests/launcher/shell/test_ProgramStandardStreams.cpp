// Both real programs with the standard streams that scripts and starters give them: an answer
// to --help or --version that cannot be written is an error, a descriptor that the caller
// closed does not become the display's connection, and Qt's own options reach Qt. On the X
// display of the test, driven from outside with xdotool.
#include "support/Files.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef BGATE_PROGRAM
#error "BGATE_PROGRAM must name the launcher program"
#endif

extern char** environ;

namespace {

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"bgate", BGATE_PROGRAM},
    {"glimmerchat", GLIMMERCHAT_PROGRAM},
};

// What each standard descriptor of the started program is.
enum class Stream { DevNull, Closed, DevFull, Pipe };

struct Started {
    pid_t pid = -1;
    int err = -1; // the read end of its standard error, when that is Stream::Pipe
};

// A folder of the program's own for its settings and its runtime files, and no Wine prefix.
class Home {
public:
    Home() {
        EXPECT_TRUE(m_dir.isValid());
        EXPECT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("config/BGATE"))));
        EXPECT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("run"))));
        EXPECT_TRUE(QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner));
        EXPECT_TRUE(writeFile(m_dir.filePath(QStringLiteral("config/BGATE/BGATE.conf")),
                              "[Settings]\nWinePrefix=" +
                                  QFile::encodeName(m_dir.filePath(QStringLiteral("no-prefix"))) +
                                  "\n"));
    }

    // The environment, with these variables set (an empty value removes one).
    std::vector<std::string> environment(const std::vector<std::string>& changes) const {
        std::vector<std::string> set = {
            "HOME=" + m_dir.path().toStdString(),
            "XDG_CONFIG_HOME=" + m_dir.filePath(QStringLiteral("config")).toStdString(),
            "XDG_RUNTIME_DIR=" + m_dir.filePath(QStringLiteral("run")).toStdString(),
            "WINEPREFIX=" + m_dir.filePath(QStringLiteral("no-prefix")).toStdString(),
            "BGATE_UNATTENDED=",
        };
        set.insert(set.end(), changes.begin(), changes.end());
        std::vector<std::string> env;
        const auto nameOf = [](const std::string& entry) {
            return entry.substr(0, entry.find('='));
        };
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& change : set)
                replaced = replaced || nameOf(change) == nameOf(entry);
            if (!replaced)
                env.push_back(entry);
        }
        for (const std::string& change : set)
            if (change.back() != '=')
                env.push_back(change);
        return env;
    }

private:
    QTemporaryDir m_dir;
};

Started start(const Program& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const Stream (&streams)[3]) {
    Started started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    for (int fd = 0; fd <= 2; ++fd) {
        switch (streams[fd]) {
        case Stream::Closed:
            posix_spawn_file_actions_addclose(&actions, fd);
            break;
        case Stream::DevNull:
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
            break;
        case Stream::DevFull:
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
            break;
        case Stream::Pipe:
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
                return started;
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], fd);
            break;
        }
    }
    std::vector<char*> argv = {const_cast<char*>(program.path)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&started.pid, program.path, &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    started.err = pipeEnds[0];
    return started;
}

// The exit code once the program has ended on its own within a minute; -1 when it did not (it
// is killed then) or did not end by exit.
int exitCodeOf(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        ::usleep(10000);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray readAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

void end(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The shown top-level window of the process, waiting for it; with a window class instance
// name when one is given. Empty when none shows within a minute.
QString windowOf(pid_t pid, const QString& instanceName = {}) {
    QStringList args = {QStringLiteral("search"), QStringLiteral("--sync"),
                        QStringLiteral("--all"),  QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"),  QString::number(pid)};
    if (!instanceName.isEmpty())
        args << QStringLiteral("--classname") << QLatin1Char('^') + instanceName + QLatin1Char('$');
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')).value(0);
}

TEST(ProgramStandardStreams, AnAnswerThatCannotBeWrittenIsAnError) {
    const struct {
        const char* name;
        Stream out;
        const char* error;
    } cases[] = {
        {"a full disk", Stream::DevFull, "No space left on device"},
        {"a closed output", Stream::Closed, "Bad file descriptor"},
    };
    for (const Program& program : kPrograms) {
        for (const char* option : {"--help", "--version"}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(program.name) + " " + option + ", " + c.name);
                const Home home;
                const Started p = start(program, {option}, home.environment({"LC_ALL=C"}),
                                        {Stream::DevNull, c.out, Stream::Pipe});
                ASSERT_GT(p.pid, 0);
                EXPECT_EQ(exitCodeOf(p.pid), 1);
                EXPECT_EQ(readAll(p.err).toStdString(),
                          std::string(program.name) + ": write error: " + c.error + "\n");
            }
        }
    }
}

// Each standard descriptor closed in turn. Qt's messages of its platform go to standard error
// once it has connected to the display: a connection that took descriptor 2 would carry them to
// the X server, which then ends it, and no window would show.
TEST(ProgramStandardStreams, AClosedDescriptorIsOpenedOnDevNullAndTheWindowComesUp) {
    for (const Program& program : kPrograms) {
        for (int closed = 0; closed <= 2; ++closed) {
            SCOPED_TRACE(std::string(program.name) + ", descriptor " + std::to_string(closed) +
                         " closed");
            Stream streams[3] = {Stream::DevNull, Stream::DevNull, Stream::DevNull};
            streams[closed] = Stream::Closed;
            const Home home;
            const Started p =
                start(program, {},
                      home.environment({"QT_QPA_PLATFORM=xcb", "QT_LOGGING_RULES=qt.qpa.*=true"}),
                      streams);
            ASSERT_GT(p.pid, 0);
            const QString window = windowOf(p.pid);
            const QString opened =
                QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(p.pid).arg(closed));
            end(p.pid);
            EXPECT_FALSE(window.isEmpty()) << "no window came up";
            EXPECT_EQ(opened, QStringLiteral("/dev/null"));
        }
    }
}

// What a session manager restarts a program with, beside options only the X11 platform reads:
// the window comes up on the display that -display names (none is in the environment), with
// the instance name that -name gives it.
TEST(ProgramStandardStreams, QtsOwnOptionsReachQt) {
    const QByteArray display = qgetenv("DISPLAY");
    ASSERT_FALSE(display.isEmpty());
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const Home home;
        const Started p =
            start(program,
                  {"-session", "10a3f5c0d2e4b6_1712345678", "-display", display.toStdString(),
                   "-name", "qt-options-probe", "-reverse", "-style", "fusion"},
                  home.environment({"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="}),
                  {Stream::DevNull, Stream::DevNull, Stream::DevNull});
        ASSERT_GT(p.pid, 0);
        const QString window = windowOf(p.pid, QStringLiteral("qt-options-probe"));
        end(p.pid);
        EXPECT_FALSE(window.isEmpty()) << "no window of that instance name came up";
    }
}

} // namespace
