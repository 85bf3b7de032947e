#pragma once

#include "models/BackupDocument.h"
#include "models/Clock.h"
#include "services/BackupImportRun.h"
#include "services/BackupService.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class FeedbackToast;
class ModelContext;
Q_MOC_INCLUDE("ui/components/FeedbackToast.h")
Q_MOC_INCLUDE("persistence/ModelContext.h")

// What the settings window does beyond editing preferences: the database file (reveal, copy its
// path), backup export and import with the confirmation in between, and the window's toast.
// Reading and writing backup files runs on a worker thread while `busy`; only the store work
// (collecting the document, planning, applying) runs on the main thread, the import in steps
// between which the windows draw (also `busy`).
class SettingsActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QString databaseLocation READ databaseLocation WRITE setDatabaseLocation NOTIFY
                   databaseLocationChanged)
    Q_PROPERTY(QString databasePathText READ databasePathText NOTIFY databaseLocationChanged)
    Q_PROPERTY(FeedbackToast *toast READ toast CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool confirmingImport READ confirmingImport NOTIFY pendingImportChanged)
    Q_PROPERTY(QString importConfirmMessage READ importConfirmMessage NOTIFY pendingImportChanged)

public:
    explicit SettingsActions(QObject *parent = nullptr);

    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    QString databaseLocation() const { return m_databaseLocation; }
    void setDatabaseLocation(const QString &location);
    // The location as the window shows it: "未知" without one.
    QString databasePathText() const;
    FeedbackToast *toast() const { return m_toast; }
    bool busy() const { return m_busy; }
    bool confirmingImport() const { return m_pendingImport.has_value(); }
    QString importConfirmMessage() const;

    // The save dialog's suggestion, with today's local date.
    Q_INVOKABLE static QString
    defaultExportName(const QDate &date = Clock::current().now().toLocalTime().date());
    // Where backups go and come from first: the user's documents folder, the home folder
    // without one.
    Q_INVOKABLE static QString backupFolder();
    // The suggested name in that folder.
    Q_INVOKABLE static QUrl suggestedExportFile();

    Q_INVOKABLE void revealDatabase();
    Q_INVOKABLE void copyDatabasePath();
    // The answers of the save and open dialogs.
    Q_INVOKABLE void exportTo(const QUrl &file);
    Q_INVOKABLE void importFrom(const QUrl &file);
    // The confirmation's two buttons; both close it.
    Q_INVOKABLE void confirmImport();
    Q_INVOKABLE void cancelImport();

signals:
    void contextChanged();
    void databaseLocationChanged();
    void busyChanged();
    void pendingImportChanged();

private:
    void setBusy(bool busy);
    void setPending(std::optional<BackupDocument> document, std::optional<BackupService::ImportPlan> plan);
    void importDecoded(Expected<BackupDocument, BackupService::ImportError> decoded);
    void importStep();

    QPointer<ModelContext> m_context;
    QString m_databaseLocation;
    FeedbackToast *m_toast;
    bool m_busy = false;
    std::optional<BackupDocument> m_pendingImport;
    std::optional<BackupService::ImportPlan> m_pendingPlan;
    std::unique_ptr<BackupImportRun> m_importRun;
};
