#include "PTYSession.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int maxCells = 65535;
constexpr const char *clearedVariables[] = {"SSH_ASKPASS", "SSH_ASKPASS_REQUIRE", "TIDEWICK_ACCOUNT"};

// Everything the child needs, prepared before the fork so that the child only calls execve and
// _exit.
struct ChildStrings {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;

    static std::vector<char *> pointers(std::vector<std::string> &strings)
    {
        std::vector<char *> list;
        list.reserve(strings.size() + 1);
        for (std::string &string : strings)
            list.push_back(string.data());
        list.push_back(nullptr);
        return list;
    }
};

std::string variableName(const char *entry)
{
    const char *equals = std::strchr(entry, '=');
    return equals ? std::string(entry, equals) : std::string(entry);
}

ChildStrings childStrings(const SSHLaunchConfiguration &configuration)
{
    ChildStrings strings;
    strings.path = configuration.executable.toStdString();
    for (const QString &argument : configuration.arguments)
        strings.arguments.push_back(argument.toStdString());

    std::vector<std::string> replaced(std::begin(clearedVariables), std::end(clearedVariables));
    for (auto it = configuration.environment.cbegin(); it != configuration.environment.cend(); ++it)
        replaced.push_back(it.key().toStdString());
    for (char **entry = environ; *entry; ++entry) {
        if (std::find(replaced.begin(), replaced.end(), variableName(*entry)) == replaced.end())
            strings.environment.emplace_back(*entry);
    }
    for (auto it = configuration.environment.cbegin(); it != configuration.environment.cend(); ++it)
        strings.environment.push_back((it.key() + QLatin1Char('=') + it.value()).toStdString());
    return strings;
}

unsigned short clampedCells(int value)
{
    return static_cast<unsigned short>(std::clamp(value, 0, maxCells));
}

// The exit status as a shell reports it: 128 plus the signal for a child ended by a signal.
int decodedStatus(int status)
{
    if ((status & 0x7f) != 0)
        return 128 + (status & 0x7f);
    return (status >> 8) & 0xff;
}

// A child sent SIGHUP when its session was released must not stay defunct for the rest of the run.
void reapInBackground(pid_t pid)
{
    if (::waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

std::unique_ptr<PTYSession> PTYSession::start(const SSHLaunchConfiguration &configuration, int cols, int rows,
                                              OutputHandler onOutput, ExitHandler onExit, IdleHandler onIdle)
{
    ChildStrings strings = childStrings(configuration);
    std::vector<char *> argv = ChildStrings::pointers(strings.arguments);
    std::vector<char *> envp = ChildStrings::pointers(strings.environment);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        return nullptr;

    winsize size{};
    size.ws_row = clampedCells(rows);
    size.ws_col = clampedCells(cols);
    // Until execve the child is a copy of this process with its signal handlers: a SIGHUP from
    // terminate() arriving in that window must end the child, not run the application's handler.
    // Signals stay blocked across the fork and the child restores the defaults before unblocking.
    sigset_t all;
    sigset_t previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    int masterFD = -1;
    const pid_t pid = ::forkpty(&masterFD, nullptr, nullptr, &size);
    if (pid == 0) {
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &defaults, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        ::execve(strings.path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
        ::close(wake[0]);
        ::close(wake[1]);
        return nullptr;
    }
    // Another session's child must never inherit this terminal.
    ::fcntl(masterFD, F_SETFD, FD_CLOEXEC);
    ::fcntl(masterFD, F_SETFL, ::fcntl(masterFD, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<PTYSession>(new PTYSession(masterFD, pid, wake[0], wake[1], std::move(onOutput),
                                                      std::move(onExit), std::move(onIdle)));
}

PTYSession::PTYSession(int masterFD, pid_t childPID, int wakeRead, int wakeWrite, OutputHandler onOutput,
                       ExitHandler onExit, IdleHandler onIdle)
    : m_masterFD(masterFD), m_childPID(childPID), m_wakeRead(wakeRead), m_wakeWrite(wakeWrite),
      m_onOutput(std::move(onOutput)), m_onExit(std::move(onExit)), m_onIdle(std::move(onIdle))
{
    m_reader = std::thread(&PTYSession::readLoop, this);
    ::pthread_setname_np(m_reader.native_handle(), "tidewick-pty");
}

PTYSession::~PTYSession()
{
    bool wasFinished = false;
    {
        std::lock_guard guard(m_lock);
        wasFinished = m_finished;
        m_finished = true;
    }
    m_released.store(true, std::memory_order_release);
    if (!wasFinished)
        ::kill(m_childPID, SIGHUP);
    const char wake = 1;
    while (::write(m_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
    m_reader.join();
    ::close(m_masterFD);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    if (!m_reaped)
        reapInBackground(m_childPID);
}

void PTYSession::write(QByteArrayView bytes)
{
    {
        std::lock_guard guard(m_lock);
        if (m_finished)
            return;
    }
    const char *data = bytes.data();
    qsizetype remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(m_masterFD, data, std::size_t(remaining));
        if (written > 0) {
            data += written;
            remaining -= written;
        } else if (written < 0 && errno == EAGAIN) {
            // The descriptor is non-blocking for the reader; input still waits for room.
            pollfd watched{m_masterFD, POLLOUT, 0};
            if (::poll(&watched, 1, -1) < 0 && errno != EINTR)
                return;
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

void PTYSession::resize(int cols, int rows)
{
    if (cols <= 0 || rows <= 0)
        return;
    winsize size{};
    size.ws_row = clampedCells(rows);
    size.ws_col = clampedCells(cols);
    ::ioctl(m_masterFD, TIOCSWINSZ, &size);
}

void PTYSession::terminate()
{
    std::lock_guard guard(m_lock);
    if (!m_finished)
        ::kill(m_childPID, SIGHUP);
}

void PTYSession::readLoop()
{
    // The master is non-blocking: while output keeps coming, chunks are read back to back, and poll
    // (which also sees a release) is only entered when there is nothing to read.
    std::vector<char> buffer(static_cast<std::size_t>(chunkSize));
    while (!m_released.load(std::memory_order_acquire)) {
        const ssize_t count = ::read(m_masterFD, buffer.data(), buffer.size());
        if (count > 0) {
            noteTerminalMode();
            m_onOutput(QByteArray(buffer.data(), count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN) {
            if (m_onIdle)
                m_onIdle();
            pollfd watched[2] = {{m_masterFD, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
            if (::poll(watched, 2, -1) >= 0 || errno == EINTR)
                continue;
        }
        // End of file; on Linux the master reads EIO once the child's side is closed.
        finish();
        return;
    }
}

void PTYSession::noteTerminalMode()
{
    if (m_reachedRawMode.load(std::memory_order_relaxed))
        return;
    termios mode{};
    if (::tcgetattr(m_masterFD, &mode) == 0 && (mode.c_lflag & ICANON) == 0)
        m_reachedRawMode.store(true, std::memory_order_release);
}

void PTYSession::finish()
{
    {
        std::lock_guard guard(m_lock);
        if (m_finished)
            return;
        m_finished = true;
    }
    noteTerminalMode(); // a child that left line mode and ended without a word
    if (!awaitChildExit())
        return;
    m_onExit(reapChild());
}

// Waits until the child can be reaped, or until the session is released meanwhile (false): a child
// that closed its terminal but lives on must not hold up its owner.
bool PTYSession::awaitChildExit()
{
    const int pidFD = int(::syscall(SYS_pidfd_open, m_childPID, 0));
    if (pidFD < 0)
        return true; // no process descriptor: wait for the child itself
    pollfd watched[2] = {{pidFD, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    int ready = 0;
    while ((ready = ::poll(watched, 2, -1)) < 0 && errno == EINTR) {
    }
    ::close(pidFD);
    return watched[1].revents == 0;
}

std::optional<int> PTYSession::reapChild()
{
    int status = 0;
    pid_t result = 0;
    while ((result = ::waitpid(m_childPID, &status, 0)) < 0 && errno == EINTR) {
    }
    if (result != m_childPID)
        return std::nullopt;
    m_reaped = true;
    return decodedStatus(status);
}
