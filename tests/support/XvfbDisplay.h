#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A private X server (Xvfb) for a test process that shows real windows of other toolkits, such
// as the desktop's file chooser. Made before the application object: it picks a free display
// itself (-displayfd), points DISPLAY and Qt's xcb platform at it, and leaves a bare session
// with no desktop name, no session bus and no accessibility bus, whose GTK settings stay in
// memory. The server ends with this object.
class XvfbDisplay {
public:
    XvfbDisplay()
    {
        if (!m_runtime.isValid()) {
            m_whyMissing = QStringLiteral("cannot create a temporary folder");
            return;
        }
        int ready[2];
        if (pipe(ready) != 0) {
            m_whyMissing = QStringLiteral("cannot create a pipe");
            return;
        }
        const QByteArray readyFd = QByteArray::number(ready[1]);
        m_pid = fork();
        if (m_pid == 0) {
            // The server goes with the test, even when the test crashes; it writes nowhere else.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, STDIN_FILENO);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            close(ready[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", readyFd.constData(), "-screen", "0", "1920x1200x24",
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (m_pid < 0) {
            close(ready[0]);
            m_whyMissing = QStringLiteral("cannot start Xvfb");
            return;
        }
        const QByteArray display = readDisplay(ready[0]);
        close(ready[0]);
        if (display.isEmpty()) {
            m_whyMissing = QStringLiteral("Xvfb is not installed or did not start");
            return;
        }
        qputenv("DISPLAY", ':' + display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("GSETTINGS_BACKEND", "memory");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("NO_AT_BRIDGE", "1"); // no accessibility bus here for GTK to look for
    }

    ~XvfbDisplay()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }

    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Empty once the display is up; else why it is not.
    QString whyMissing() const { return m_whyMissing; }

private:
    // Xvfb writes the display number and a line break once it accepts clients.
    static QByteArray readDisplay(int fd)
    {
        QByteArray number;
        pollfd waiting{fd, POLLIN, 0};
        while (!number.endsWith('\n') && poll(&waiting, 1, 10000) > 0) {
            char chunk[16];
            const ssize_t count = read(fd, chunk, sizeof chunk);
            if (count <= 0)
                break;
            number.append(chunk, count);
        }
        return number.endsWith('\n') ? number.trimmed() : QByteArray();
    }

    QTemporaryDir m_runtime;
    pid_t m_pid = -1;
    QString m_whyMissing;
};
