#include "services/PTYSession.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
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
// The askpass settings a session gets only from its own configuration, never from the application's
// environment.
constexpr const char *clearedVariables[] = {"SSH_ASKPASS",       "SSH_ASKPASS_REQUIRE", "TIDEWICK_ACCOUNT",
                                            "TIDEWICK_SSH_USER", "TIDEWICK_SSH_HOST",   "TIDEWICK_SSH_PID"};
// Room for the decimal digits of any process id and the terminating NUL.
constexpr std::size_t pidRoom = 24;

// Everything the child needs, prepared before the fork so that the child only calls execve and
// _exit.
struct ChildStrings {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    // The variable that receives the child's own process id: its entry in `environment` and where
    // the digits go, or no entry.
    std::optional<std::size_t> pidEntry;
    std::size_t pidOffset = 0;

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
    const std::string pidVariable = configuration.ownPidVariable.toStdString();
    if (!pidVariable.empty())
        replaced.push_back(pidVariable);
    for (char **entry = environ; *entry; ++entry) {
        if (std::find(replaced.begin(), replaced.end(), variableName(*entry)) == replaced.end())
            strings.environment.emplace_back(*entry);
    }
    for (auto it = configuration.environment.cbegin(); it != configuration.environment.cend(); ++it)
        strings.environment.push_back((it.key() + QLatin1Char('=') + it.value()).toStdString());
    if (!pidVariable.empty()) {
        strings.pidEntry = strings.environment.size();
        strings.pidOffset = pidVariable.size() + 1;
        strings.environment.push_back(pidVariable + '=' + std::string(pidRoom, '\0'));
    }
    return strings;
}

// Writes the decimal digits of a process id and a NUL; safe between fork and execve.
void writeDecimal(char *out, pid_t value)
{
    char reversed[pidRoom];
    std::size_t count = 0;
    do {
        reversed[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < pidRoom - 1);
    while (count > 0)
        *out++ = reversed[--count];
    *out = '\0';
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
    char *pidDigits = strings.pidEntry ? envp[*strings.pidEntry] + strings.pidOffset : nullptr;

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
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
        if (pidDigits)
            writeDecimal(pidDigits, ::getpid());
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
    wakeReader();
    m_reader.join();
    ::close(m_masterFD);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    if (!m_reaped)
        reapInBackground(m_childPID);
}

void PTYSession::write(QByteArrayView bytes)
{
    bool wasIdle = false;
    {
        std::lock_guard guard(m_lock);
        if (m_finished || bytes.isEmpty())
            return;
        wasIdle = !m_hasPendingInput.load(std::memory_order_relaxed);
        m_pendingInput.append(bytes);
        if (wasIdle)
            writePendingInput();
    }
    // The reader watches for room only while something waits.
    if (wasIdle && m_hasPendingInput.load(std::memory_order_acquire))
        wakeReader();
}

// Called with m_lock held. The master is non-blocking: this takes only what fits now.
void PTYSession::writePendingInput()
{
    while (m_pendingStart < m_pendingInput.size()) {
        const ssize_t written = ::write(m_masterFD, m_pendingInput.constData() + m_pendingStart,
                                        std::size_t(m_pendingInput.size() - m_pendingStart));
        if (written > 0)
            m_pendingStart += written;
        else if (written < 0 && errno == EINTR)
            continue;
        else if (written < 0 && errno == EAGAIN)
            break;
        else // the terminal is gone (EIO once the child's side is closed): the input has nowhere to go
            m_pendingStart = m_pendingInput.size();
    }
    if (m_pendingStart == m_pendingInput.size()) {
        m_pendingInput.clear();
        m_pendingStart = 0;
    }
    m_hasPendingInput.store(!m_pendingInput.isEmpty(), std::memory_order_release);
}

void PTYSession::wakeReader()
{
    const char wake = 1;
    while (::write(m_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
}

void PTYSession::drainWakeups()
{
    char discarded[64];
    while (::read(m_wakeRead, discarded, sizeof discarded) > 0) {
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
    // (which also sees a release and queued input) is only entered when there is nothing to read.
    std::vector<char> buffer(static_cast<std::size_t>(chunkSize));
    while (!m_released.load(std::memory_order_acquire)) {
        if (m_hasPendingInput.load(std::memory_order_acquire)) {
            std::lock_guard guard(m_lock);
            writePendingInput();
        }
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
            waitForTerminal();
            continue;
        }
        // End of file; on Linux the master reads EIO once the child's side is closed.
        finish();
        return;
    }
}

// Waits until there is output to read, room for queued input, or a wake-up.
void PTYSession::waitForTerminal()
{
    const short events = POLLIN | (m_hasPendingInput.load(std::memory_order_acquire) ? POLLOUT : 0);
    pollfd watched[2] = {{m_masterFD, events, 0}, {m_wakeRead, POLLIN, 0}};
    if (::poll(watched, 2, -1) > 0 && watched[1].revents != 0)
        drainWakeups();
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
        m_pendingInput.clear();
        m_pendingStart = 0;
        m_hasPendingInput.store(false, std::memory_order_release);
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
    // A wake-up may also be input that arrived just before the end: only a release stops the wait.
    while (!m_released.load(std::memory_order_acquire)) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents != 0)
            break;
        drainWakeups();
    }
    ::close(pidFD);
    return !m_released.load(std::memory_order_acquire);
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
