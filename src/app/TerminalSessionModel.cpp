/*
 * Drives one terminal pane's ssh session. start() prepares the askpass helper when a password is
 * used, saves a new SessionRecord and launches ssh on a PTY. The PTY's reader thread posts output
 * and exit through the relay, tagged with an attempt number. handleOutput feeds the view, decides
 * when the remote side is reached and looks for failure hints until then. handleExit and stop()
 * settle the record through finalize, and items of an earlier attempt are dropped.
 */
#include "app/TerminalSessionModel.h"

#include "app/TerminalSurface.h"
#include "models/Clock.h"
#include "models/Server.h"
#include "models/SessionRecord.h"
#include "persistence/ModelContext.h"
#include "services/AskPassInstaller.h"
#include "services/ConnectionHints.h"
#include "services/PTYSession.h"
#include "services/SSHCommandBuilder.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The lower limit for the size at start only, so a view of 10x3 cells starts ssh at 20x5; resize()
// applies no such limit.
constexpr int minimumCols = 20;
constexpr int minimumRows = 5;

// Writes the hint into the terminal as yellow text between line breaks, then resets the
// attributes.
QString hintText(const QString &hint)
{
    return QStringLiteral("\r\n\x1b[33m提示：") + hint + QStringLiteral("\x1b[0m\r\n");
}

// A dim end marker, built once on first use.
const QString &endedText()
{
    static const QString text = QStringLiteral("\r\n\x1b[2m[连接已结束]\x1b[0m\r\n");
    return text;
}

} // namespace

// m_startedAt is set here as well, so it holds a time before the first start(); the relay hands
// each item to handleOutput or handleExit with its attempt number.
TerminalSessionModel::TerminalSessionModel(Server *server, ModelContext *context, int connectTimeout,
                                           QObject *parent)
    : QObject(parent), m_server(server), m_context(context), m_connectTimeout(connectTimeout),
      m_startedAt(Clock::current().now()),
      m_relay(
          this, [this](quint64 attempt, const QByteArray &chunk) { handleOutput(attempt, chunk); },
          [this](quint64 attempt, std::optional<int> code) { handleExit(attempt, code); })
{
    // Quitting ends a running session like closing its pane, with its own end reason.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this,
                [this] { stop(SessionEndReason::appQuit); });
}

TerminalSessionModel::~TerminalSessionModel()
{
    // Joins the reader thread while this object can still receive the calls it posts.
    m_pty.reset();
}

QString TerminalSessionModel::phaseRaw() const
{
    // The Phase key's name as text for QML, through Qt's meta enum.
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(m_phase)));
}

qint64 TerminalSessionModel::childProcessId() const
{
    // 0 while no process runs.
    return m_pty ? m_pty->childPID() : 0;
}

// A view that is not a TerminalSurface receives no output. The first attach queues start() to run
// later; an attach while a process runs, or after the session was settled, only swaps the view.
void TerminalSessionModel::attach(QObject *view)
{
    m_view = view;
    m_surface = dynamic_cast<TerminalSurface *>(view);
    if (!m_pty && !m_finalized)
        QMetaObject::invokeMethod(this, &TerminalSessionModel::start, Qt::QueuedConnection);
}

TerminalSurface *TerminalSessionModel::surface() const
{
    return m_view ? m_surface : nullptr;
}

void TerminalSessionModel::start()
{
    // Does nothing while a process runs, or when the server or the context is missing.
    if (m_pty || !m_server || !m_context)
        return;
    // A new attempt number makes any queued output or exit of the previous process ignored.
    ++m_attempt;
    m_didConnect = false;
    m_hints.reset();
    m_finalized = false;
    m_startedAt = Clock::current().now();
    setPhase(Phase::connecting);

    std::optional<QString> askPassPath;
    if (SSHCommandBuilder::usesPassword(*m_server)) {
        auto script = AskPassInstaller::ensureScript();
        if (!script) {
            qWarning("askpass helper for server %s: %s", qPrintable(m_server->id().toString()),
                     qPrintable(script.error().description()));
            // Fails before a record is created, so this attempt leaves no session history.
            setPhase(Phase::failed, QStringLiteral("无法准备密码助手"));
            return;
        }
        askPassPath = *script;
    }

    // 80x24 when no surface is attached yet.
    QSize size(80, 24);
    if (TerminalSurface *view = surface())
        size = view->sizeInCells();
    setSize(std::max(size.width(), minimumCols), std::max(size.height(), minimumRows));

    auto *record = new SessionRecord;
    record->setStartedAt(m_startedAt);
    // Inserted and saved before ssh starts, with exited as the provisional reason; finalize later
    // sets the end time, duration, exit code and real reason.
    record->setEndReason(SessionEndReason::exited);
    record->setServer(m_server);
    m_context->insert(record);
    saveContext();
    m_record = record;

    // A failed launch settles the record as interrupted, with no exit code.
    if (!startProcess(askPassPath)) {
        setPhase(Phase::failed, QStringLiteral("无法创建终端会话"));
        finalize(std::nullopt, SessionEndReason::interrupted);
    }
}

bool TerminalSessionModel::startProcess(const std::optional<QString> &askPassPath)
{
    // An empty m_program means the builder's default ssh path.
    const SSHLaunchConfiguration configuration = SSHCommandBuilder::launchConfiguration(
        *m_server, askPassPath, m_connectTimeout,
        m_program.isEmpty() ? QString::fromLatin1(SSHCommandBuilder::sshPath) : m_program);
    // Both run on the reader thread; the relay hands their items to this object's thread in order.
    // The destructor joins that thread before the relay goes.
    const quint64 attempt = m_attempt;
    auto onOutput = [this, attempt](QByteArray chunk) { m_relay.pushChunk(attempt, std::move(chunk)); };
    auto onExit = [this, attempt](std::optional<int> code) { m_relay.pushExit(attempt, code); };
    auto onIdle = [this] { m_relay.flush(); };
    m_pty = PTYSession::start(configuration, m_cols, m_rows, std::move(onOutput), std::move(onExit),
                              std::move(onIdle));
    return m_pty != nullptr;
}

void TerminalSessionModel::send(const QByteArray &bytes)
{
    if (m_pty)
        m_pty->write(bytes);
}

void TerminalSessionModel::resize(int cols, int rows)
{
    setSize(cols, rows);
    if (m_pty)
        m_pty->resize(cols, rows);
}

QString TerminalSessionModel::copyBuffer() const
{
    if (!surface())
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding flags invalid UTF-8 rather than carrying partial bytes; invalid text, or
    // text that is only whitespace, gives an empty result.
    const QString text = decoder(surface()->activeBufferText());
    if (decoder.hasError() || text.trimmed().isEmpty())
        return {};
    return text;
}

// Ends the process first and then settles the attempt once. A failed phase keeps its message, and
// any other phase becomes ended. A second call finds the attempt settled and leaves the record
// alone.
void TerminalSessionModel::stop(SessionEndReason reason)
{
    if (m_pty)
        m_pty->terminate();
    if (!m_finalized)
        finalize(std::nullopt, reason);
    m_pty.reset();
    if (m_phase != Phase::failed)
        setPhase(Phase::ended);
}

// The previous record is let go without being settled here; start() creates a new one under the
// next attempt number.
void TerminalSessionModel::retry()
{
    if (m_pty)
        m_pty->terminate();
    m_pty.reset();
    m_record = nullptr;
    m_finalized = false;
    start();
}

void TerminalSessionModel::handleOutput(quint64 attempt, const QByteArray &chunk)
{
    // Drops output of an earlier attempt, output after the attempt was settled, and output once
    // the server is gone.
    if (attempt != m_attempt || m_finalized || !m_server)
        return;
    // Output counts as the remote side's only once ssh has opened the remote terminal (it then
    // leaves line mode): before that everything is ssh's own talk, whatever it says.
    if (!m_didConnect && m_pty && m_pty->reachedRawMode()) {
        const QString text = QString::fromUtf8(chunk);
        const bool looksLikeFailure = ConnectionHints::message(text, *m_server).has_value() ||
                                      text.toLower().contains(QLatin1StringView("warning:"));
        if (!looksLikeFailure)
            markConnected();
    }
    // The output is fed before the hint, so the hint appears below the text that caused it.
    if (TerminalSurface *view = surface())
        view->feed(chunk);
    // Hints explain why ssh could not connect: once the remote shell runs, its output ("No such file
    // or directory" from a command) is no reason for one, and is not read for them.
    if (m_didConnect)
        return;
    // The scanner keeps only the latest output, so only the end of a large chunk is read.
    const QByteArrayView recent = QByteArrayView(chunk).last(std::min(chunk.size(), HintScanner::limit));
    // A chunk of 20000 bytes passes only its last 8192 bytes, matching what the scanner would keep
    // anyway.
    if (const auto hint = m_hints.scan(QString::fromUtf8(recent), *m_server)) {
        if (TerminalSurface *view = surface())
            view->feedText(hintText(*hint));
    }
}

void TerminalSessionModel::markConnected()
{
    // Runs once per attempt, because every caller checks m_didConnect first; it sets the phase and
    // the server's last-connected time and saves.
    m_didConnect = true;
    setPhase(Phase::connected);
    m_server->setLastConnectedAt(Clock::current().now());
    saveContext();
}

void TerminalSessionModel::handleExit(quint64 attempt, std::optional<int> code)
{
    if (attempt != m_attempt || m_finalized)
        return;
    // A remote shell that ended before printing anything was still reached.
    if (!m_didConnect && m_server && m_pty && m_pty->reachedRawMode())
        markConnected();
    if (TerminalSurface *view = surface())
        view->feedText(endedText());
    // A connected session that exits with 255 becomes ended with code 255. An unconnected one
    // becomes failed with "ssh 退出码 255", and with no code the message shows 1. Exit code 0 always
    // counts as ended.
    if (m_didConnect || code == 0) {
        finalize(code, SessionEndReason::exited);
        setPhase(Phase::ended, {}, code);
    } else {
        finalize(code, SessionEndReason::interrupted);
        setPhase(Phase::failed, QStringLiteral("ssh 退出码 ") + QString::number(code.value_or(1)));
    }
    m_pty.reset();
}

void TerminalSessionModel::finalize(std::optional<int> code, SessionEndReason reason)
{
    // Runs once per attempt, because start() clears the flag. Without a record it only marks the
    // attempt as settled.
    if (m_finalized)
        return;
    m_finalized = true;
    if (!m_record)
        return;
    const QDateTime endedAt = Clock::current().now();
    m_record->setEndedAt(endedAt);
    // Whole seconds, truncated and never negative: 90500 ms gives 90, and an end time before the
    // start gives 0.
    m_record->setDurationSeconds(std::max<qint64>(0, m_record->startedAt().msecsTo(endedAt) / 1000));
    m_record->setExitCode(code);
    m_record->setEndReason(reason);
    trimHistory();
    saveContext();
}

void TerminalSessionModel::trimHistory()
{
    if (!m_server || !m_context)
        return;
    // Keeps the historyLimit newest sessions by start time and removes the rest from the context.
    // stable_sort leaves equal start times in list order, so with one record over the limit the
    // oldest is removed.
    QList<SessionRecord *> sessions = m_server->sessions();
    if (sessions.size() <= historyLimit)
        return;
    std::stable_sort(sessions.begin(), sessions.end(), [](const SessionRecord *a, const SessionRecord *b) {
        return a->startedAt() > b->startedAt();
    });
    for (qsizetype i = historyLimit; i < sessions.size(); ++i)
        m_context->remove(sessions.at(i));
}

void TerminalSessionModel::saveContext()
{
    // Session records and the last-connected time are kept in memory when a save fails.
    if (m_context && !m_context->save())
        qWarning("session history of a server could not be saved");
}

void TerminalSessionModel::setPhase(Phase phase, const QString &failureMessage, std::optional<int> exitCode)
{
    // Emits only when the phase, the message or the code differs, so one signal covers all three.
    if (m_phase == phase && m_failureMessage == failureMessage && m_exitCode == exitCode)
        return;
    m_phase = phase;
    m_failureMessage = failureMessage;
    m_exitCode = exitCode;
    emit phaseChanged();
}

void TerminalSessionModel::setSize(int cols, int rows)
{
    if (m_cols != cols) {
        m_cols = cols;
        emit colsChanged();
    }
    if (m_rows != rows) {
        m_rows = rows;
        emit rowsChanged();
    }
}

QVariant TerminalSessionModel::exitCodeVariant() const
{
    // With no exit code an invalid QVariant is returned, which QML sees as undefined.
    return m_exitCode ? QVariant(*m_exitCode) : QVariant();
}
