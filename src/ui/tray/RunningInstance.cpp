/*
 * Keeps one running process per user. claim first tries to connect to the socket; an answer within
 * a second means another instance runs and is asked to come forward. Otherwise it removes any
 * socket left behind and listens, and each later connection is closed at once and counted as one
 * activation request.
 */
#include "RunningInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int answerTimeoutMs = 1000;

} // namespace

RunningInstance::RunningInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit activationRequested();
        }
    });
}

QString RunningInstance::defaultSocketPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("tidewick.socket"));
}

bool RunningInstance::claim(const QString &socketPath)
{
    QLocalSocket other;
    other.connectToServer(socketPath);
    if (other.waitForConnected(answerTimeoutMs)) {
        other.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left behind by a process that ended is taken over.
    QLocalServer::removeServer(socketPath);
    // UserAccessOption limits the socket to the user who made it.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketPath))
        qWarning().noquote() << "cannot listen for later launches:" << m_server.errorString();
    return true;
}
