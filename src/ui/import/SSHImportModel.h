#pragma once

#include "services/SSHConfigImporter.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ModelContext;
Q_MOC_INCLUDE("persistence/ModelContext.h")

// The SSH import sheet's one piece of state: loading, ready with the hosts to add, done with the
// counts, or failed with the message. Reading ~/.ssh/config is small and capped, so it runs on the
// main thread.
class SSHImportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    // The stage for QML: "loading", "ready", "done" or "failed".
    Q_PROPERTY(QString stageName READ stageName NOTIFY stageChanged)
    // Each new server as a map: alias, address ("user@host · port"), identityFile (empty without
    // one), route ("经由 <name>", or why its ProxyJump is not followed; empty when direct) and
    // routeIsProblem.
    Q_PROPERTY(QVariantList hosts READ hosts NOTIFY stageChanged)
    Q_PROPERTY(QString skippedText READ skippedText NOTIFY stageChanged)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY stageChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY stageChanged)
    Q_PROPERTY(QString message READ message NOTIFY stageChanged)

public:
    enum class Stage { loading, ready, done, failed };
    Q_ENUM(Stage)

    explicit SSHImportModel(QObject *parent = nullptr);

    ModelContext *context() const { return m_context; }
    void setContext(ModelContext *context);
    Stage stage() const { return m_stage; }
    QString stageName() const;
    QVariantList hosts() const;
    // Empty unless some entries are skipped as already present.
    QString skippedText() const;
    QString importButtonText() const;
    QString doneText() const;
    QString message() const { return m_message; }

    // Reads the file again (also "重试") and plans against the servers in the store.
    Q_INVOKABLE void load();
    // Only in ready: creates one server per listed host.
    Q_INVOKABLE void performImport();

signals:
    void contextChanged();
    void stageChanged();

private:
    void setStage(Stage stage);

    QPointer<ModelContext> m_context;
    Stage m_stage = Stage::loading;
    SSHConfigImporter::ImportPlan m_plan;
    qint64 m_added = 0;
    QString m_message;
};
