#pragma once

#include "models/BackupDocument.h"
#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class ModelContext;
class Server;

// Turns the store into a backup file and back. Import runs in three steps so that the user can
// confirm before anything changes: decode (read and validate), makePlan (which servers are added
// and which skipped by name) and apply (one transaction). Groups and tags are reused by name; servers are
// never merged or overwritten. Main thread only; keeps nothing between calls.
namespace BackupService {

inline constexpr qint64 supportedVersion = BackupDocument::currentVersion;

// What importing a document will do to the store as it is now.
struct ImportPlan {
    QList<ServerDTO> newServers;
    QStringList skippedServerNames;
    qint64 sessionCount = 0;
    // New servers whose jump host is not in the file (or would close a cycle): they connect directly.
    qint64 directServers = 0;

    bool operator==(const ImportPlan &) const = default;
};

struct ImportSummary {
    qint64 importedServers = 0;
    qint64 skippedServers = 0;
    qint64 importedSessions = 0;

    bool operator==(const ImportSummary &) const = default;
};

// Why a file cannot be imported, with the text the user sees.
class ImportError {
public:
    enum class Kind { unsupportedVersion, invalid, unreadable, cannotRead };

    static ImportError unsupportedVersion(qint64 version)
    {
        return ImportError(Kind::unsupportedVersion, version, {});
    }
    static ImportError invalid(const QString &reason) { return ImportError(Kind::invalid, 0, reason); }
    static ImportError unreadable() { return ImportError(Kind::unreadable, 0, {}); }
    // The file itself could not be read (missing, not a regular file, a read error).
    static ImportError cannotRead(const QString &reason) { return ImportError(Kind::cannotRead, 0, reason); }

    Kind kind() const { return m_kind; }
    qint64 version() const { return m_version; }
    QString reason() const { return m_reason; }
    QString description() const;

    bool operator==(const ImportError &) const = default;

private:
    ImportError(Kind kind, qint64 version, QString reason)
        : m_kind(kind), m_version(version), m_reason(std::move(reason))
    {
    }

    Kind m_kind;
    qint64 m_version;
    QString m_reason;
};

// The whole store; session records without a server are left out.
Expected<BackupDocument, StoreError> makeDocument(ModelContext &context);
// Indented UTF-8 JSON with sorted keys and every "/" escaped.
QByteArray encode(const BackupDocument &document);
// The whole store written to a file, mode 0600 (it holds the whole inventory), through
// AtomicFileWriter: a failure leaves an earlier file at that path untouched, a link's target gets
// the backup, and a device, FIFO or folder is refused. The error is the reason the user reads
// after "导出失败：".
Expected<void, QString> exportTo(ModelContext &context, const QString &path);
Expected<BackupDocument, ImportError> decode(const QByteArray &bytes);
// Reads the file as it goes, holding its records but never the whole file or a tree of it. Only a
// regular file is read: a FIFO or a device is refused without waiting.
Expected<BackupDocument, ImportError> decodeFile(const QString &path);
Expected<void, ImportError> validate(const BackupDocument &document);
// A server whose name is in the store, or earlier in the document, is skipped. A new server's jump
// host is the server imported from that identifier, or the existing one its name resolved to.
ImportPlan makePlan(const BackupDocument &document, const QList<Server *> &existingServers);
// Writes the planned servers (and every group and tag of the document) in one transaction, checking
// names and identifiers again under the store's write lock against everything any process has
// saved; session records are written as rows, without records in memory. A failure rolls back,
// so nothing of the import remains. All at once: BackupImportRun takes the same steps one by one.
Expected<ImportSummary, StoreError> apply(BackupDocument document, ImportPlan plan, ModelContext &context);

// Links each new server to its jump host, in the file's order: the server imported from that
// identifier, else the server the identifier's name stands for (an existing one that made the
// file's server skipped). Returns how many new servers named a jump host they cannot have: one
// missing from the file, or one whose chain would pass back through them or grow too long.
qint64 linkJumpServers(const QList<ServerDTO> &planned, const QHash<QUuid, Server *> &serverFor,
                       const QHash<QString, Server *> &serverNamed, const BackupDocument &document);

// The question put to the user before apply.
QString confirmationMessage(const ImportPlan &plan);
// What the user is told after apply.
QString summaryMessage(const ImportSummary &summary);

} // namespace BackupService
