#pragma once

#include "Expected.h"
#include "StoreError.h"

#include <QList>
#include <QString>

#include <optional>

class ModelContext;
class Server;

// Reads the Host entries of the user's OpenSSH client configuration and turns each usable one into
// a new server. Only Host, HostName, User, Port and IdentityFile are understood; the file is never
// written. Main thread only; keeps nothing between calls.
namespace SSHConfigImporter {

// One usable Host entry, with the defaults ssh itself would use for what the entry leaves out.
struct ParsedHost {
    QString alias;
    QString host;
    QString user;
    qint64 port = 22;
    std::optional<QString> identityFile; // exactly as written, "~" not expanded

    bool operator==(const ParsedHost &) const = default;
};

struct ImportPlan {
    QList<ParsedHost> newHosts;
    qint64 skipped = 0;

    bool operator==(const ImportPlan &) const = default;
};

// Why the configuration cannot be imported, with the text the user sees.
class ImportError {
public:
    enum class Kind { readFailed, fileNotFound, noValidHosts };

    static ImportError readFailed(const QString &reason) { return ImportError(Kind::readFailed, reason); }
    static ImportError fileNotFound() { return ImportError(Kind::fileNotFound, {}); }
    static ImportError noValidHosts() { return ImportError(Kind::noValidHosts, {}); }

    Kind kind() const { return m_kind; }
    QString reason() const { return m_reason; }
    QString description() const;

    bool operator==(const ImportError &) const = default;

private:
    ImportError(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}

    Kind m_kind;
    QString m_reason;
};

// No real configuration comes near this; a larger file is refused before it is read.
inline constexpr qint64 maxConfigBytes = 16 * 1024 * 1024;

// Host entries with control characters or absurdly long values are left out, like wildcard ones.
QList<ParsedHost> parse(const QString &text);
Expected<QList<ParsedHost>, ImportError> parseFile(const QString &path);
// ~/.ssh/config of the current user; an empty result is noValidHosts.
Expected<QList<ParsedHost>, ImportError> loadDefaultConfig();
ImportPlan makePlan(const QList<ParsedHost> &hosts, const QList<Server *> &existingServers);
// One new server per host, saved at once. A save that fails is rolled back.
Expected<qint64, StoreError> apply(const QList<ParsedHost> &hosts, ModelContext &context);

// The login name of the user running the program: what ssh uses when an entry names no User.
QString currentUserName();

} // namespace SSHConfigImporter
