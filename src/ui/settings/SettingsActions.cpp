/*
 * Carries out the settings window's database-file and backup commands and reports each outcome on
 * its own FeedbackToast. Export builds the backup document on the main thread, then encodes and
 * writes it in the background. Import decodes in the background and plans against the stored
 * servers. It then waits in the pending pair until confirmImport or cancelImport, and applies
 * through a BackupImportRun one step per event-loop turn. m_busy is set while a file is read or
 * written and while the import steps run; exportTo and importFrom do nothing while it is set.
 */
#include "ui/settings/SettingsActions.h"

#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "services/AtomicFileWriter.h"
#include "ui/components/FeedbackToast.h"
#include "ui/settings/FileReveal.h"

#include <QClipboard>
#include <QDir>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent>

#include <sys/stat.h>

namespace {

const QString missingDatabase = QStringLiteral("未找到数据库位置");

// Runs `work` on the thread pool and hands its result to `done` on this object's thread; a
// result that arrives after the object is gone is dropped.
template <typename Work, typename Done> void runInBackground(QObject *owner, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    // Parenting the watcher to owner and using owner as the connection's context is what drops a
    // late result. deleteLater frees the watcher once done has returned.
    auto *watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, owner, [watcher, done] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

SettingsActions::SettingsActions(QObject *parent) : QObject(parent), m_toast(new FeedbackToast(this))
{
}

void SettingsActions::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

void SettingsActions::setDatabaseLocation(const QString &location)
{
    if (m_databaseLocation == location)
        return;
    m_databaseLocation = location;
    emit databaseLocationChanged();
}

QString SettingsActions::databasePathText() const
{
    return m_databaseLocation.isEmpty() ? QStringLiteral("未知") : m_databaseLocation;
}

QString SettingsActions::importConfirmMessage() const
{
    return m_pendingPlan ? BackupService::confirmationMessage(*m_pendingPlan) : QString();
}

QString SettingsActions::defaultExportName(const QDate &date)
{
    return QStringLiteral("Tidewick-备份-") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

QString SettingsActions::backupFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty answer, or a documents path that does not exist on disk, falls back to the home
    // folder.
    return documents.isEmpty() || !QDir(documents).exists() ? QDir::homePath() : documents;
}

QUrl SettingsActions::suggestedExportFile()
{
    return QUrl::fromLocalFile(QDir(backupFolder()).filePath(defaultExportName()));
}

void SettingsActions::revealDatabase()
{
    if (m_databaseLocation.isEmpty()) {
        m_toast->showFailure(missingDatabase);
        return;
    }
    FileReveal::show(m_databaseLocation);
}

void SettingsActions::copyDatabasePath()
{
    if (m_databaseLocation.isEmpty()) {
        m_toast->showFailure(missingDatabase);
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_databaseLocation);
    m_toast->show(QStringLiteral("已复制数据库路径"));
}

void SettingsActions::exportTo(const QUrl &file)
{
    // A second export or import while one is reading or writing is ignored, with no toast.
    if (m_busy)
        return;
    if (!m_context) {
        m_toast->showFailure(QStringLiteral("导出失败：") + missingDatabase);
        return;
    }
    // The document is collected from the store here, on the main thread; only its encoding and the
    // write move to the worker.
    auto document = BackupService::makeDocument(*m_context);
    if (!document) {
        m_toast->showFailure(QStringLiteral("导出失败：") + document.error().description());
        return;
    }
    setBusy(true);
    const QString path = file.toLocalFile();
    runInBackground(
        this,
        [document = std::move(*document), path] {
            // The file is written with owner-only read and write permission.
            return AtomicFileWriter::writeThroughLinks(path, BackupService::encode(document),
                                                       S_IRUSR | S_IWUSR);
        },
        [this](const Expected<void, QString> &written) {
            setBusy(false);
            if (written)
                m_toast->show(QStringLiteral("备份已导出"));
            else
                m_toast->showFailure(QStringLiteral("导出失败：") + written.error());
        });
}

void SettingsActions::importFrom(const QUrl &file)
{
    if (m_busy)
        return;
    setBusy(true);
    const QString path = file.toLocalFile();
    runInBackground(
        this, [path] { return BackupService::decodeFile(path); },
        [this](Expected<BackupDocument, BackupService::ImportError> decoded) {
            setBusy(false);
            importDecoded(std::move(decoded));
        });
}

void SettingsActions::importDecoded(Expected<BackupDocument, BackupService::ImportError> decoded)
{
    if (!decoded) {
        m_toast->showFailure(QStringLiteral("导入失败：") + decoded.error().description());
        return;
    }
    QList<Server *> servers;
    // Without a context, or if the fetch fails, the plan is made against no existing servers.
    if (m_context) {
        if (auto fetched = m_context->fetch<Server>())
            servers = *fetched;
    }
    BackupService::ImportPlan plan = BackupService::makePlan(*decoded, servers);
    // Storing the pair makes confirmingImport true, which opens the confirmation.
    setPending(std::move(*decoded), std::move(plan));
}

void SettingsActions::confirmImport()
{
    if (!m_pendingImport || !m_pendingPlan)
        return;
    if (!m_context) {
        m_toast->showFailure(QStringLiteral("导入失败：") + missingDatabase);
        setPending(std::nullopt, std::nullopt);
        return;
    }
    // The moved-from optionals still hold values. The setPending call below therefore passes its
    // early return and emits pendingImportChanged, closing the confirmation.
    m_importRun =
        std::make_unique<BackupImportRun>(std::move(*m_pendingImport), std::move(*m_pendingPlan), *m_context);
    setPending(std::nullopt, std::nullopt);
    setBusy(true);
    // The first step is deferred too, so confirmImport returns before any server is applied.
    QTimer::singleShot(0, this, &SettingsActions::importStep);
}

// One step per turn of the event loop, so that the windows draw and take in the new servers
// between them.
void SettingsActions::importStep()
{
    if (!m_importRun)
        return;
    auto stepped = m_importRun->step();
    // A successful step that returns false means the run has more to do. A step returning true
    // ends the run with the summary, and an error ends it with a failure toast.
    if (stepped && !*stepped) {
        QTimer::singleShot(0, this, &SettingsActions::importStep);
        return;
    }
    if (stepped)
        m_toast->show(BackupService::summaryMessage(m_importRun->summary()));
    else
        m_toast->showFailure(QStringLiteral("导入失败：") + stepped.error().description());
    // Resetting the run before clearing busy means a stray queued importStep finds nothing and
    // returns.
    m_importRun.reset();
    setBusy(false);
}

void SettingsActions::cancelImport()
{
    setPending(std::nullopt, std::nullopt);
}

void SettingsActions::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SettingsActions::setPending(std::optional<BackupDocument> document,
                                 std::optional<BackupService::ImportPlan> plan)
{
    // Clearing when nothing is pending emits nothing, so cancelling twice signals once.
    if (!document && !m_pendingImport)
        return;
    m_pendingImport = std::move(document);
    m_pendingPlan = std::move(plan);
    emit pendingImportChanged();
}
