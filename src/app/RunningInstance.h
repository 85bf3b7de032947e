#pragma once

#include <QLocalServer>
#include <QObject>

// One window per user session: the first launch listens on a socket in a folder private to the
// user; a later launch finds it, asks it to bring its window to the front and ends.
class RunningInstance : public QObject {
    Q_OBJECT

public:
    explicit RunningInstance(QObject *parent = nullptr);

    // $XDG_RUNTIME_DIR, or else tidewick-<uid> in the temporary folder (created with mode 0700),
    // taken only when it is a folder itself (not a link), owned by this user and closed to
    // everyone else. Empty when neither is: in a folder another user can enter or made, that
    // user could answer every launch in place of the running window and learn its process.
    static QString privateFolder();
    // tidewick.socket in the private folder; empty when there is none.
    static QString defaultSocketPath();

    // True when this process is now the running instance; false when another one answered and
    // was asked to come to the front. Without a socket path every launch is its own instance.
    bool claim(const QString &socketPath = defaultSocketPath());

signals:
    void activationRequested();

private:
    QLocalServer m_server;
};
