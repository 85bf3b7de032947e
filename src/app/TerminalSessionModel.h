#pragma once

#include "app/HintScanner.h"
#include "models/SessionEndReason.h"
#include "services/SessionRelay.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ModelContext;
class PTYSession;
class Server;
class SessionRecord;
class TerminalSurface;
Q_MOC_INCLUDE("persistence/ModelContext.h")
Q_MOC_INCLUDE("models/Server.h")

// One interactive connection to one server: prepares the password helper, runs ssh in a
// pseudo-terminal, moves bytes between it and the terminal view, decides when the connection
// counts as established or failed, shows at most one hint per attempt and keeps the session
// record. Main thread only; the pseudo-terminal's output and exit report are posted here.
class TerminalSessionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a session is started by the terminal pane or window")
    Q_PROPERTY(Server *server READ server CONSTANT)
    Q_PROPERTY(ModelContext *context READ context CONSTANT)
    Q_PROPERTY(int connectTimeout READ connectTimeout CONSTANT)
    Q_PROPERTY(QString phase READ phaseRaw NOTIFY phaseChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)
    Q_PROPERTY(QVariant exitCode READ exitCodeVariant NOTIFY phaseChanged)
    Q_PROPERTY(int cols READ cols NOTIFY colsChanged)
    Q_PROPERTY(int rows READ rows NOTIFY rowsChanged)

public:
    enum class Phase { connecting, connected, failed, ended };
    Q_ENUM(Phase)

    static constexpr int historyLimit = 200;

    TerminalSessionModel(Server *server, ModelContext *context, int connectTimeout,
                         QObject *parent = nullptr);
    ~TerminalSessionModel() override;

    Server *server() const { return m_server; }
    ModelContext *context() const { return m_context; }
    int connectTimeout() const { return m_connectTimeout; }

    Phase phase() const { return m_phase; }
    QString phaseRaw() const;
    // The text shown after "连接失败 · " while the phase is failed.
    QString failureMessage() const { return m_failureMessage; }
    // The child's exit code once ended, when it reported one.
    std::optional<int> exitCode() const { return m_exitCode; }
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }

    // The view must implement TerminalSurface; it is held weakly. Schedules the first start.
    Q_INVOKABLE void attach(QObject *view);
    Q_INVOKABLE void start();
    Q_INVOKABLE void send(const QByteArray &bytes);
    Q_INVOKABLE void resize(int cols, int rows);
    // The active buffer's text; empty when there is none or it holds only blanks.
    Q_INVOKABLE QString copyBuffer() const;
    void stop(SessionEndReason reason);
    // The pane was closed by the user.
    Q_INVOKABLE void close() { stop(SessionEndReason::userClosed); }
    Q_INVOKABLE void retry();

    // Seam for tests: the program run in place of /usr/bin/ssh (a wrapper that points the client at
    // a temporary configuration).
    void setProgram(const QString &path) { m_program = path; }
    // The running child's process id, 0 when none runs.
    qint64 childProcessId() const;

signals:
    void phaseChanged();
    void colsChanged();
    void rowsChanged();

private:
    TerminalSurface *surface() const;
    void setPhase(Phase phase, const QString &failureMessage = {}, std::optional<int> exitCode = {});
    void setSize(int cols, int rows);
    bool startProcess(const std::optional<QString> &askPassPath);
    void handleOutput(quint64 attempt, const QByteArray &chunk);
    void handleExit(quint64 attempt, std::optional<int> code);
    void markConnected();
    void finalize(std::optional<int> code, SessionEndReason reason);
    void trimHistory();
    void saveContext();

    QPointer<Server> m_server;
    QPointer<ModelContext> m_context;
    int m_connectTimeout = 10;
    QPointer<QObject> m_view;
    TerminalSurface *m_surface = nullptr;
    std::unique_ptr<PTYSession> m_pty;
    QPointer<SessionRecord> m_record;
    bool m_finalized = false;
    bool m_didConnect = false;
    HintScanner m_hints;
    Phase m_phase = Phase::connecting;
    QString m_failureMessage;
    std::optional<int> m_exitCode;
    QDateTime m_startedAt;
    int m_cols = 80;
    int m_rows = 24;

    // Output and exit reports of an earlier attempt, still queued after a retry, are dropped.
    quint64 m_attempt = 0;
    SessionRelay m_relay;
    QString m_program;

    QVariant exitCodeVariant() const;
};
