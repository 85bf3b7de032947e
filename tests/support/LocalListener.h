#pragma once

#include <QtGlobal>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP socket bound to a free port of 127.0.0.1, listening or not: connecting to a bound port
// that does not listen is refused at once. A listening one never accepts: its queue holds the
// connections of many probes.
class LocalListener {
public:
    explicit LocalListener(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
            (listening && ::listen(m_fd, SOMAXCONN) != 0))
            return;
        m_port = ntohs(address.sin_port);
    }
    ~LocalListener() { ::close(m_fd); }
    LocalListener(const LocalListener &) = delete;
    LocalListener &operator=(const LocalListener &) = delete;

    // 0 when the socket could not be set up.
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
