/*
 * Measures how long a TCP handshake to a host and port takes. connectLatency resolves the name and
 * hands each address in turn to connectOnce, which starts a non-blocking connect and polls the
 * socket together with the cancellation descriptor. The first address that connects ends the
 * search. latency runs connectLatency on the probe thread pool with no cancellation. Socket closes
 * its descriptor on every return path.
 */
#include "services/ConnectionProbe.h"

#include "services/ProbeCancellation.h"
#include "services/ProbeThreads.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ConnectionProbe {

namespace {

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Converts seconds to a poll timeout: negatives become 0, so poll returns at once, and anything
// past INT_MAX milliseconds is capped; 2.5 gives 2500, and 0.0004 truncates to 0.
int pollMilliseconds(double timeoutSeconds)
{
    const double milliseconds = std::max(0.0, timeoutSeconds) * 1000.0;
    return milliseconds >= double(INT_MAX) ? INT_MAX : int(milliseconds);
}

// One timed, non-blocking TCP connect to one resolved address.
std::optional<qint64> connectOnce(const addrinfo &address, double timeoutSeconds,
                                  const ProbeCancellation *cancellation)
{
    Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
    if (socket.fd() < 0)
        return std::nullopt;
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) < 0)
        return std::nullopt;

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto elapsed = [&started] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    };
    if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) == 0)
        return elapsed();
    if (errno != EINPROGRESS)
        return std::nullopt;

    // A negative descriptor is ignored by poll, so without a cancellation only the socket is
    // watched.
    pollfd watched[2] = {{socket.fd(), POLLOUT, 0}, {cancellation ? cancellation->fd() : -1, POLLIN, 0}};
    int ready = 0;
    // Each restart after EINTR waits the full timeout again.
    while ((ready = ::poll(watched, 2, pollMilliseconds(timeoutSeconds))) < 0 && errno == EINTR) {
    }
    // Any event on the cancellation descriptor counts as cancelled, even when the connect finished
    // in the same poll.
    if (ready <= 0 || watched[1].revents != 0)
        return std::nullopt;
    int pending = 0;
    socklen_t length = sizeof(pending);
    // Writability alone does not mean success: SO_ERROR holds the connect's outcome, such as a
    // refusal.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &pending, &length) != 0 || pending != 0)
        return std::nullopt;
    return elapsed();
}

} // namespace

std::optional<qint64> connectLatency(const QString &host, int port, double timeoutSeconds,
                                     const ProbeCancellation *cancellation)
{
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *addresses = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &addresses) !=
        0)
        return std::nullopt;
    std::optional<qint64> latency;
    // Cancellation is checked only between addresses, so the address being tried still runs until
    // poll sees the cancellation or its own outcome.
    for (const addrinfo *address = addresses;
         address && !latency && !(cancellation && cancellation->isCancelled()); address = address->ai_next)
        latency = connectOnce(*address, timeoutSeconds, cancellation);
    ::freeaddrinfo(addresses);
    return latency;
}

QFuture<std::optional<qint64>> latency(const QString &host, int port, double timeoutSeconds)
{
    return QtConcurrent::run(
        probeThreads(), [host, port, timeoutSeconds] { return connectLatency(host, port, timeoutSeconds); });
}

} // namespace ConnectionProbe
