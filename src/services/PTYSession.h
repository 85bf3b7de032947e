#pragma once

#include "services/SSHLaunchConfiguration.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

// One program running as the child of a new pseudo-terminal: its output as raw byte chunks, its
// keyboard input, its window size, and its exit status reported exactly once. A reader thread per
// session ("tidewick-pty") reads and waits in poll, and calls the handlers, never the main thread.
//
// Owner's calling order: start; any number of write and resize; then either wait for the exit
// report, or terminate() and release the session. Releasing a running session sends SIGHUP,
// closes the master descriptor and reports nothing; its child is reaped in the background.
class PTYSession {
public:
    using OutputHandler = std::function<void(QByteArray chunk)>;
    using ExitHandler = std::function<void(std::optional<int> code)>;
    // The reader has read everything there was and is about to wait for more.
    using IdleHandler = std::function<void()>;

    static constexpr qsizetype chunkSize = 32768;

    // Forks the child and starts reading before it returns; nothing when the pseudo-terminal cannot
    // be created. Inherited askpass settings (SSH_ASKPASS, SSH_ASKPASS_REQUIRE and the TIDEWICK_
    // variables of the helper) are removed
    // before the configuration's variables are applied.
    static std::unique_ptr<PTYSession> start(const SSHLaunchConfiguration &configuration, int cols, int rows,
                                             OutputHandler onOutput, ExitHandler onExit,
                                             IdleHandler onIdle = {});
    ~PTYSession();

    PTYSession(const PTYSession &) = delete;
    PTYSession &operator=(const PTYSession &) = delete;

    // Keyboard input and pastes. Written at once as far as the terminal takes them; the rest waits
    // in order and the reader thread writes it as room appears, so the caller never waits on a
    // stalled connection. Dropped once the session has finished or the terminal is gone.
    void write(QByteArrayView bytes);
    // Non-positive sizes change nothing; larger than 65535 is applied as 65535.
    void resize(int cols, int rows);
    // SIGHUP to the child unless the session has finished; no escalation, no wait.
    void terminate();

    pid_t childPID() const { return m_childPID; }
    // Whether the child has switched its terminal out of line mode (no ICANON) since it started.
    // ssh does that only once a session with a remote terminal is open, after the login, so this is
    // how a reached remote shell is told from ssh's own messages, whatever their wording.
    bool reachedRawMode() const { return m_reachedRawMode.load(std::memory_order_acquire); }
    int masterFD() const { return m_masterFD; }

private:
    PTYSession(int masterFD, pid_t childPID, int wakeRead, int wakeWrite, OutputHandler onOutput,
               ExitHandler onExit, IdleHandler onIdle);

    void readLoop();
    void waitForTerminal();
    void drainWakeups();
    void wakeReader();
    void writePendingInput();
    void finish();
    bool awaitChildExit();
    std::optional<int> reapChild();

    const int m_masterFD;
    const pid_t m_childPID;
    // Writing a byte here wakes the reader when the session is released.
    const int m_wakeRead;
    const int m_wakeWrite;
    const OutputHandler m_onOutput;
    const ExitHandler m_onExit;
    const IdleHandler m_onIdle;

    std::mutex m_lock;
    bool m_finished = false; // guarded by m_lock; the exit report is delivered at most once
    // Input the terminal has not taken yet, from m_pendingStart on; guarded by m_lock.
    QByteArray m_pendingInput;
    qsizetype m_pendingStart = 0;
    // Whether m_pendingInput holds anything, for the reader to check without the lock.
    std::atomic<bool> m_hasPendingInput{false};

    // Set by the reader, checked after each read before the chunk is handed on: a chunk printed
    // by the remote shell finds it set.
    std::atomic<bool> m_reachedRawMode{false};
    void noteTerminalMode();

    // Set when the owner releases the session: the reader stops at once, even amid a flood.
    std::atomic<bool> m_released{false};

    // Written by the reader thread only, read by the destructor after joining it.
    bool m_reaped = false;
    std::thread m_reader;
};
