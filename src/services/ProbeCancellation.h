#pragma once

#include <atomic>

// Stops blocking probes from another thread: a probe waits on fd() beside its socket or child, so
// cancel() ends its wait at once instead of at its timeout.
class ProbeCancellation {
public:
    ProbeCancellation();
    ~ProbeCancellation();
    ProbeCancellation(const ProbeCancellation &) = delete;
    ProbeCancellation &operator=(const ProbeCancellation &) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Readable once cancelled; -1 when it could not be made (cancelling then only sets the flag,
    // which a probe checks between its steps).
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::atomic_bool m_cancelled = false;
};
