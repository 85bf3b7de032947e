#include "services/BannerProbe.h"

#include "services/ProbeCancellation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace BannerProbe {

namespace {

using Clock = std::chrono::steady_clock;

// Enough for the banner line and for ssh's complaints; anything longer is not looked at.
constexpr qsizetype maximumKept = 16384;

class Pipe {
public:
    Pipe() { m_ok = ::pipe2(m_ends, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    bool ok() const { return m_ok; }
    int read() const { return m_ends[0]; }
    int write() const { return m_ends[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int end)
    {
        if (m_ends[end] >= 0)
            ::close(m_ends[end]);
        m_ends[end] = -1;
    }
    int m_ends[2] = {-1, -1};
    bool m_ok = false;
};

// The child's environment: the application's own, with the configuration's variables in place of
// inherited ones of the same name.
std::vector<QByteArray> environmentOf(const SSHLaunchConfiguration &configuration)
{
    std::vector<QByteArray> entries;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        const QString name = QString::fromLocal8Bit(text.left(text.indexOf('=')));
        if (!configuration.environment.contains(name))
            entries.push_back(text);
    }
    for (auto it = configuration.environment.cbegin(); it != configuration.environment.cend(); ++it)
        entries.push_back(it.key().toLocal8Bit() + '=' + it.value().toLocal8Bit());
    return entries;
}

std::vector<char *> pointersTo(std::vector<QByteArray> &texts)
{
    std::vector<char *> pointers;
    for (QByteArray &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the ssh in a new session with its streams on the pipes; its pid, or -1.
pid_t spawn(const SSHLaunchConfiguration &configuration, const Pipe &input, const Pipe &output,
            const Pipe &errors)
{
    std::vector<QByteArray> arguments;
    for (const QString &argument : configuration.arguments)
        arguments.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environment = environmentOf(configuration);
    std::vector<char *> argv = pointersTo(arguments);
    std::vector<char *> envp = pointersTo(environment);
    const QByteArray program = configuration.executable.toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, input.read(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.write(), STDERR_FILENO);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A session of its own: no controlling terminal to ask a passphrase on, and one process
    // group to end with everything it started (the jump hosts' ssh).
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, INT_MAX));
}

// Appends what the descriptor has; false at its end.
bool readInto(int fd, QByteArray &kept)
{
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (count <= 0)
        return false;
    if (kept.size() < maximumKept)
        kept.append(buffer, std::min<qsizetype>(count, maximumKept - kept.size()));
    return true;
}

} // namespace

Outcome failureOutcome(const QByteArray &errors)
{
    // "channel 0: open failed: connect failed: Connection refused", then "stdio forwarding failed".
    return errors.contains("open failed") || errors.contains("stdio forwarding failed")
               ? Outcome::targetUnreachable
               : Outcome::chainFailed;
}

Result run(const SSHLaunchConfiguration &configuration, double deadlineSeconds,
           const ProbeCancellation *cancellation)
{
    Pipe input;
    Pipe output;
    Pipe errors;
    if (!input.ok() || !output.ok() || !errors.ok())
        return {Outcome::chainFailed, std::nullopt};
    const auto started = Clock::now();
    const auto deadline =
        started + std::chrono::milliseconds(qint64(std::clamp(deadlineSeconds, 0.0, 3600.0) * 1000.0));
    const pid_t pid = spawn(configuration, input, output, errors);
    input.closeRead();
    output.closeWrite();
    errors.closeWrite();
    if (pid < 0)
        return {Outcome::chainFailed, std::nullopt};

    // The write end of standard input stays open: at its end ssh would close the channel.
    QByteArray out;
    QByteArray err;
    bool outOpen = true;
    bool errOpen = true;
    Result result{Outcome::targetUnreachable, std::nullopt};
    for (;;) {
        if (out.contains('\n')) {
            if (out.startsWith("SSH-"))
                result = {
                    Outcome::banner,
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()};
            break;
        }
        if (!outOpen && !errOpen) {
            result = {failureOutcome(err), std::nullopt};
            break;
        }
        pollfd watched[3] = {{outOpen ? output.read() : -1, POLLIN, 0},
                             {errOpen ? errors.read() : -1, POLLIN, 0},
                             {cancellation ? cancellation->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(watched, 3, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || watched[2].revents != 0)
            break; // the deadline, or cancelled: no answer from the far end
        if (watched[0].revents != 0)
            outOpen = readInto(output.read(), out);
        if (watched[1].revents != 0)
            errOpen = readInto(errors.read(), err);
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return result;
}

} // namespace BannerProbe
