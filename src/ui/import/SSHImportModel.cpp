/*
 * Moves the import sheet through its stages. load() clears the counts, reads the default SSH
 * config and plans against the stored servers. performImport() applies that plan and records how
 * many servers were added. Every getter derives its text from the stage, the plan, the added count
 * and the message, and setStage emits the one signal that all those properties share.
 */
#include "ui/import/SSHImportModel.h"

#include "models/Server.h"
#include "persistence/ModelContext.h"

#include <QMetaEnum>

SSHImportModel::SSHImportModel(QObject *parent) : QObject(parent)
{
}

void SSHImportModel::setContext(ModelContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

QString SSHImportModel::stageName() const
{
    // Uses the enum's key name, so Stage::ready yields "ready".
    return QString::fromLatin1(QMetaEnum::fromType<Stage>().valueToKey(int(m_stage)));
}

QVariantList SSHImportModel::hosts() const
{
    QVariantList rows;
    for (const SSHConfigImporter::PlannedServer &server : m_plan.newServers) {
        const SSHConfigImporter::ParsedHost &host = server.host;
        rows.append(QVariantMap{
            {QStringLiteral("alias"), host.alias},
            {QStringLiteral("address"),
             QStringLiteral("%1@%2 · %3").arg(host.user, host.host).arg(host.port)},
            {QStringLiteral("identityFile"), host.identityFile.value_or(QString())},
            {QStringLiteral("route"), SSHConfigImporter::routeText(server)},
            {QStringLiteral("routeIsProblem"), host.jumpIssue != SSHConfigImporter::JumpIssue::none},
        });
    }
    return rows;
}

QString SSHImportModel::skippedText() const
{
    // Outside ready, or with nothing skipped, the text is empty.
    if (m_stage != Stage::ready || m_plan.skipped < 1)
        return {};
    return QStringLiteral("已有 %1 台相同的服务器，将跳过。").arg(m_plan.skipped);
}

QString SSHImportModel::importButtonText() const
{
    return QStringLiteral("导入 %1 台").arg(m_plan.newServers.size());
}

QString SSHImportModel::doneText() const
{
    return QStringLiteral("新增 %1 台，跳过 %2 台").arg(m_added).arg(m_plan.skipped);
}

void SSHImportModel::load()
{
    // State is cleared before reading, so a retry after done or failed starts from zero.
    m_plan = {};
    m_added = 0;
    m_message.clear();
    setStage(Stage::loading);

    auto parsed = SSHConfigImporter::loadDefaultConfig();
    if (!parsed) {
        m_message = parsed.error().description();
        setStage(Stage::failed);
        return;
    }
    QList<Server *> servers;
    // Without a context the plan is made against an empty list of servers.
    if (m_context) {
        if (auto fetched = m_context->fetch<Server>())
            servers = *fetched;
    }
    m_plan = SSHConfigImporter::makePlan(*parsed, servers);
    setStage(Stage::ready);
}

void SSHImportModel::performImport()
{
    // Calls in any other stage, including a second call after done, do nothing.
    if (m_stage != Stage::ready)
        return;
    if (!m_context) {
        m_message = QStringLiteral("导入失败：未找到数据库位置");
        setStage(Stage::failed);
        return;
    }
    auto added = SSHConfigImporter::apply(m_plan, *m_context);
    if (!added) {
        m_message = QStringLiteral("导入失败：") + added.error().description();
        setStage(Stage::failed);
        return;
    }
    m_added = *added;
    // Hosts that another process stored after the plan was made were skipped as well.
    m_plan.skipped += m_plan.newServers.size() - *added;
    setStage(Stage::done);
}

void SSHImportModel::setStage(Stage stage)
{
    // Every change of stage also changes what it shows, so listeners hear of a reload too.
    m_stage = stage;
    emit stageChanged();
}
