#pragma once

#include <QLocalServer>
#include <QObject>

// One window per user session: the first launch listens on a socket in the runtime folder; a
// later launch finds it, asks it to bring its window to the front and ends.
class RunningInstance : public QObject {
    Q_OBJECT

public:
    explicit RunningInstance(QObject *parent = nullptr);

    // $XDG_RUNTIME_DIR/tidewick.socket.
    static QString defaultSocketPath();

    // True when this process is now the running instance; false when another one answered and
    // was asked to come to the front.
    bool claim(const QString &socketPath = defaultSocketPath());

signals:
    void activationRequested();

private:
    QLocalServer m_server;
};
