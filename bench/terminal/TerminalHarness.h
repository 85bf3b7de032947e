#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class ModelContainer;
class QQuickWindow;
class Server;
class TerminalSessionModel;
class TerminalView;

// Hosts a TerminalView in a window with a program behind it, for the benchmarks that compare it
// with real terminals. The program runs the way the application runs ssh: a TerminalSessionModel
// of a server in a store of its own starts it in a PTYSession, whose reader thread hands the
// output through the session's relay to the view.
class TerminalHarness : public QObject {
    Q_OBJECT

public:
    TerminalHarness(int columns, int rows);
    ~TerminalHarness() override;

    // Runs the program until it exits and its last output is on screen; the seconds this took.
    double run(const QStringList &command);
    // Milliseconds from key presses to the frames that show their echo, one per press.
    QList<double> keystrokeLatencies(int presses);
    // Fills the scrollback with `lines` lines of full width, draws, and reports resident MB.
    double residentMegabytesWithScrollback(int lines);
    // Runs the program for `seconds`, clicks the cell `click` (when not negative) and waits as long
    // again, then saves the window as a PNG; for pictures beside a real terminal's.
    bool screenshot(const QStringList &command, double seconds, QPoint click, const QString &path);

private:
    bool start(const QStringList &command);
    bool finished() const;
    void waitForFrame();
    void show();

    QTemporaryDir m_folder;
    std::unique_ptr<ModelContainer> m_store;
    Server *m_server = nullptr;
    std::unique_ptr<TerminalSessionModel> m_session;
    std::unique_ptr<QQuickWindow> m_window;
    TerminalView *m_view = nullptr;
    // Key-to-frame measurement: 1 = echo fed, 2 = synchronised into the scene, 3 = on screen.
    std::atomic<int> m_echoState{0};
    std::atomic<qint64> m_echoShownNs{0};
    QElapsedTimer m_clock;
};
