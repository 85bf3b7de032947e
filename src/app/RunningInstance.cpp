/*
 * Keeps one running instance per user. claim() tries the socket, and an answer within a second
 * means another instance runs and has been contacted; otherwise a stale socket is removed and this
 * process listens. Every incoming connection is closed at once and turned into
 * activationRequested(), so connecting is itself the request.
 */
#include "app/RunningInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int answerTimeoutMs = 1000;

// Uses lstat rather than stat, so a link in the folder's place fails S_ISDIR. The folder must
// belong to the effective user and have no group or other bits set, so mode 0700 passes and 0750
// does not.
bool isPrivateFolder(const QString &path)
{
    struct stat info {};
    return QDir::isAbsolutePath(path) && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

RunningInstance::RunningInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // Drains all pending connections in one signal and emits once for each, so two quick
        // launches raise the window twice.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit activationRequested();
        }
    });
}

QString RunningInstance::privateFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/tidewick-") + QString::number(::geteuid());
    // mkdir neither follows a link nor takes over what is already there; whatever stands at the
    // name afterwards is checked.
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    if (isPrivateFolder(own))
        return own;
    return {};
}

QString RunningInstance::defaultSocketPath()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tidewick.socket");
}

bool RunningInstance::claim(const QString &socketPath)
{
    if (socketPath.isEmpty()) {
        qWarning().noquote() << "no folder of this user's own for the single-instance socket;"
                                " later launches open windows of their own";
        // With no socket path this process counts as the instance and does not listen.
        return true;
    }
    QLocalSocket other;
    other.connectToServer(socketPath);
    // Waits up to answerTimeoutMs, 1000 ms, for a running instance.
    if (other.waitForConnected(answerTimeoutMs)) {
        other.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left behind by a process that ended is taken over.
    QLocalServer::removeServer(socketPath);
    // UserAccessOption limits the socket to this user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketPath))
        qWarning().noquote() << "cannot listen for later launches:" << m_server.errorString();
    return true;
}
