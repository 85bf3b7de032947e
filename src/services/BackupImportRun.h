#pragma once

#include "services/BackupService.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <optional>

class ModelContext;
class Server;
class ServerGroup;
class Tag;

// A backup import applied in steps of bounded work, so that a window can draw between them: the
// first step takes the store's write lock and checks names and identifiers against everything
// any process has saved; the next ones add the servers, then their session records in the
// file's order (written as rows, none kept in memory); the last commits. Until then nothing is in
// the file: a process that ends between steps leaves the store as it was, and a failing step
// undoes the whole import. Main thread only.
class BackupImportRun {
public:
    // Each step writes at most this many servers or session records.
    static constexpr qsizetype rowsPerStep = 2000;

    BackupImportRun(BackupDocument document, BackupService::ImportPlan plan, ModelContext &context);
    ~BackupImportRun();
    BackupImportRun(const BackupImportRun &) = delete;
    BackupImportRun &operator=(const BackupImportRun &) = delete;

    // One step; true once the import is committed. After an error nothing of the import remains
    // and every further step gives that error again.
    Expected<bool, StoreError> step();
    const BackupService::ImportSummary &summary() const { return m_summary; }

private:
    Expected<void, StoreError> begin();
    Expected<void, StoreError> addServers();
    Expected<void, StoreError> addSessions();
    Expected<bool, StoreError> failed(const StoreError &error);

    BackupDocument m_document;
    BackupService::ImportPlan m_plan;
    // The application's context outlives a run; a test's may not.
    QPointer<ModelContext> m_context;
    BackupService::ImportSummary m_summary;
    bool m_begun = false;
    bool m_finished = false;
    std::optional<StoreError> m_failure;
    qsizetype m_nextServer = 0;
    qsizetype m_nextSession = 0;
    QSet<QString> m_names;
    // The identifiers of the servers, stored and imported.
    QSet<QUuid> m_usedIds;
    QHash<QUuid, ServerGroup *> m_groupFor;
    QHash<QUuid, Tag *> m_tagFor;
    // The servers added, by their identifier in the file.
    QHash<QUuid, Server *> m_serverFor;
    // Stored and added servers by name: a jump host the file names may be one the import skipped.
    QHash<QString, Server *> m_serverNamed;
};
