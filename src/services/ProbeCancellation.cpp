/*
 * Owns a nonblocking eventfd that cancel() makes readable, beside an atomic flag, and closes the
 * descriptor on destruction.
 */
#include "services/ProbeCancellation.h"

#include <sys/eventfd.h>
#include <unistd.h>

ProbeCancellation::ProbeCancellation() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ProbeCancellation::~ProbeCancellation()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ProbeCancellation::cancel()
{
    m_cancelled = true;
    if (m_fd >= 0)
        ::eventfd_write(m_fd, 1);
}
