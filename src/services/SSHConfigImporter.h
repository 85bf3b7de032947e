#pragma once

#include "models/Expected.h"
#include "persistence/StoreError.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class ModelContext;
class Server;

// Reads the Host entries of the user's OpenSSH client configuration and turns each usable one into
// a new server, resolved as ssh resolves it (SSHConfigResolver). A ProxyJump becomes the new
// server's chain of jump hosts; a ProxyCommand does not carry over (the server connects directly).
// The file is never written. Main thread only; keeps nothing between calls.
namespace SSHConfigImporter {

// One hop of the chain a ProxyJump asks for, resolved from the file as ssh resolves it.
struct JumpHop {
    QString name;             // the alias the ProxyJump names, else its user@host:port
    bool isPlainName = false; // written as a bare name: a stored server of that name may stand for it
    QString host;
    QString user;
    qint64 port = 22;
    std::optional<QString> identityFile;

    bool operator==(const JumpHop &) const = default;
};

// Why an entry's ProxyJump cannot be followed; such an entry is imported to connect directly.
enum class JumpIssue { none, cycle, tooLong, malformed };

// One usable Host alias, with what ssh itself would use for what the file leaves out.
struct ParsedHost {
    QString alias;
    QString host;
    QString user;
    qint64 port = 22;
    std::optional<QString> identityFile; // exactly as written, "~" not expanded
    // The hops to this host, the one reached directly first (a first hop's own ProxyJump counts,
    // as in ssh); at most Server::maxJumpHops. Empty when it connects directly.
    QList<JumpHop> jumps = {};
    JumpIssue jumpIssue = JumpIssue::none;

    bool operator==(const ParsedHost &) const = default;
};

// The server a new one goes through: another new one, a stored one, or none.
struct PlannedJump {
    qsizetype planned = -1; // index into ImportPlan::newServers
    QUuid stored;
    QString name;

    bool isNone() const { return planned < 0 && stored.isNull(); }
    bool operator==(const PlannedJump &) const = default;
};

struct PlannedServer {
    ParsedHost host; // its alias is the new server's name
    PlannedJump jump = {};
    // Made for a hop that no entry or stored server stands for with the right chain; it is
    // recognised again by name and address, not by address alone.
    bool isHop = false;

    bool operator==(const PlannedServer &) const = default;
};

struct ImportPlan {
    QList<PlannedServer> newServers;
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

// Every alias the Host lines name, resolved; aliases with control characters or absurdly long
// values are left out, and so are hops with them (the entry then connects directly).
QList<ParsedHost> parse(const QString &text);
Expected<QList<ParsedHost>, ImportError> parseFile(const QString &path);
// ~/.ssh/config of the current user; an empty result is noValidHosts.
Expected<QList<ParsedHost>, ImportError> loadDefaultConfig();
// A host whose user@host:port a stored server or an earlier host has is skipped. Each new host's
// hops are linked to the servers that stand for them: the entry of that alias, a stored server of
// that name or address, or a new server made for the hop. Stored servers are never changed: a hop
// whose server goes through another chain than the ProxyJump asks for gets a server of its own.
ImportPlan makePlan(const QList<ParsedHost> &hosts, const QList<Server *> &existingServers);
// Creates the planned servers and their links, saved at once; a server that another process
// stored meanwhile is not added again. A save that fails is rolled back.
Expected<qint64, StoreError> apply(const ImportPlan &plan, ModelContext &context);

// How a new server is reached, for the list the user confirms: "经由 <name>", why its ProxyJump is
// not followed, or empty when it connects directly.
QString routeText(const PlannedServer &server);

// What makes two servers the same machine for the import: host, port and user, compared exactly.
QString addressKey(const QString &host, qint64 port, const QString &user);

// The login name of the user running the program: what ssh uses when an entry names no User.
QString currentUserName();

} // namespace SSHConfigImporter
