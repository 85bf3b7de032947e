#pragma once

#include "LocalListener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <pwd.h>
#include <unistd.h>

// An OpenSSH server of the test's own on a free port of a loopback address, with host keys and
// authorized_keys in a temporary folder, and client wrappers that run the real /usr/bin/ssh with a
// configuration of that folder: ssh finds ~/.ssh through the password database, not $HOME, so
// without "-F" it would read the user's own files.
class SshdFixture {
public:
    struct Client {
        bool password = false;            // password authentication only, else the fixture's key only
        bool changedHostKey = false;      // known_hosts holds another key for the server
        bool unknownHostKey = false;      // known_hosts is empty: ssh asks whether to trust the server
        bool keyboardInteractive = false; // with password: the server's own prompts (PAM) instead
        QString hostBlocks = {};          // configuration ahead of the fixture's "Host *" (first value wins)
        QStringList otherKnownHosts = {}; // known_hosts lines of other servers (knownHostLine())
    };

    // How the server authenticates. A PAM stack of the test's own is written to /etc/pam.d under a
    // name of its own (sshd names its PAM service after the name it was started as), so it needs
    // root; it is removed when the fixture ends.
    struct ServerOptions {
        QString pamStack = {};
        bool keyboardInteractive = false;
        QString listenAddress = QStringLiteral("127.0.0.1"); // any of 127.0.0.0/8
        QString authenticationMethods = {};                  // sshd's AuthenticationMethods
    };

    ~SshdFixture()
    {
        if (m_sshd.state() != QProcess::NotRunning) {
            m_sshd.terminate();
            if (!m_sshd.waitForFinished(5000)) {
                m_sshd.kill();
                m_sshd.waitForFinished(5000);
            }
        }
        if (!m_pamService.isEmpty())
            QFile::remove(QStringLiteral("/etc/pam.d/") + m_pamService);
    }

    // Why sshd cannot run here, or empty once it listens.
    QString start(const QString &folder) { return start(folder, ServerOptions()); }
    QString start(const QString &folder, const ServerOptions &server)
    {
        m_folder = folder;
        for (const char *tool : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"}) {
            if (!QFileInfo(QString::fromLatin1(tool)).isExecutable())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        }
        QDir().mkpath(folder);
        for (const char *key : {"host_key", "other_host_key", "client_key"}) {
            if (!run("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", path(key)}))
                return QStringLiteral("ssh-keygen failed");
        }
        QFile::copy(path("client_key.pub"), path("authorized_keys"));
        if (::getuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd")); // sshd's privilege separation folder

        m_address = server.listenAddress;
        m_port = LocalListener(false).port(); // free now; sshd binds it next
        if (m_port == 0)
            return QStringLiteral("no free port on 127.0.0.1");
        QString program = QStringLiteral("/usr/sbin/sshd");
        if (!server.pamStack.isEmpty()) {
            if (::getuid() != 0)
                return QStringLiteral("a PAM stack of the test's own needs root");
            m_pamService = QStringLiteral("tidewick-test-%1").arg(QRandomGenerator::global()->generate());
            QFile stack(QStringLiteral("/etc/pam.d/") + m_pamService);
            if (!stack.open(QIODevice::WriteOnly) || stack.write(server.pamStack.toUtf8()) < 0)
                return QStringLiteral("cannot write ") + stack.fileName();
            program = path(m_pamService);
            QFile::link(QStringLiteral("/usr/sbin/sshd"), program);
        }
        // DEBUG1 logs each forwarded channel ("target ADDR port P"), which a jump host's test reads.
        write("sshd_config",
              QStringLiteral("ListenAddress %7\nPort %1\nHostKey %2\nPidFile none\n"
                             "AuthorizedKeysFile %3\nStrictModes no\nUsePAM %4\n"
                             "PasswordAuthentication %5\nKbdInteractiveAuthentication %6\n"
                             "PermitRootLogin yes\nPrintMotd no\nPrintLastLog no\nUseDNS no\n"
                             "LogLevel DEBUG1\n%8")
                  .arg(m_port)
                  .arg(path("host_key"), path("authorized_keys"),
                       server.pamStack.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"),
                       server.keyboardInteractive ? QStringLiteral("no") : QStringLiteral("yes"),
                       server.keyboardInteractive ? QStringLiteral("yes") : QStringLiteral("no"), m_address,
                       server.authenticationMethods.isEmpty()
                           ? QString()
                           : QStringLiteral("AuthenticationMethods ") + server.authenticationMethods + "\n"));
        m_sshd.setProcessChannelMode(QProcess::MergedChannels);
        m_sshd.start(program, {"-D", "-e", "-f", path("sshd_config")});
        if (!m_sshd.waitForStarted(5000))
            return QStringLiteral("sshd did not start: ") + m_sshd.errorString();
        const QByteArray ready =
            "Server listening on " + m_address.toLatin1() + " port " + QByteArray::number(m_port);
        if (!waitForLog(ready))
            return QStringLiteral("sshd did not start listening: ") + QString::fromLocal8Bit(m_log);
        return {};
    }

    // Waits until sshd's log (its own and its sessions') holds the text.
    bool waitForLog(const QByteArray &text)
    {
        m_log += m_sshd.readAll();
        while (!m_log.contains(text)) {
            if (!m_sshd.waitForReadyRead(10000))
                return false;
            m_log += m_sshd.readAll();
        }
        return true;
    }
    QByteArray log()
    {
        m_log += m_sshd.readAll();
        return m_log;
    }
    // What sshd logs when a client forwards a channel through it to the address and port.
    static QByteArray forwardedChannel(const QString &address, int port)
    {
        return "target " + address.toLatin1() + " port " + QByteArray::number(port);
    }

    int port() const { return m_port; }
    QString address() const { return m_address; }
    // This server's line for a client's known_hosts.
    QString knownHostLine() const
    {
        QFile key(path("host_key.pub"));
        key.open(QIODevice::ReadOnly);
        const QString keyText = QString::fromLatin1(key.readAll()).section(QLatin1Char(' '), 0, 1);
        return QStringLiteral("[%1]:%2 %3").arg(m_address).arg(m_port).arg(keyText);
    }
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    static QString currentUser()
    {
        const passwd *entry = ::getpwuid(::getuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }

    // A program to run in place of /usr/bin/ssh: the real client with its own configuration.
    QString clientProgram(const Client &client)
    {
        const QString name = QStringLiteral("client%1").arg(++m_clients);
        const QString hostKey = client.changedHostKey ? path("other_host_key.pub") : path("host_key.pub");
        QFile key(hostKey);
        key.open(QIODevice::ReadOnly);
        const QString keyText = QString::fromLatin1(key.readAll()).section(QLatin1Char(' '), 0, 1);
        QStringList knownHosts = client.otherKnownHosts;
        if (!client.unknownHostKey)
            knownHosts << QStringLiteral("[%1]:%2 %3").arg(m_address).arg(m_port).arg(keyText);
        write(name + ".known_hosts", knownHosts.isEmpty() ? QString() : knownHosts.join('\n') + '\n');
        QString config =
            client.hostBlocks +
            QStringLiteral("Host *\n  UserKnownHostsFile %1\n  GlobalKnownHostsFile /dev/null\n"
                           "  StrictHostKeyChecking %3\n  IdentityAgent none\n  IdentitiesOnly yes\n"
                           "  IdentityFile %2\n")
                .arg(path(name + ".known_hosts"), path("client_key"),
                     client.unknownHostKey ? QStringLiteral("ask") : QStringLiteral("yes"));
        if (!client.password)
            config += QStringLiteral("  PasswordAuthentication no\n  KbdInteractiveAuthentication no\n");
        else if (client.keyboardInteractive)
            config += QStringLiteral(
                "  PubkeyAuthentication no\n  KbdInteractiveAuthentication yes\n"
                "  PreferredAuthentications keyboard-interactive\n  NumberOfPasswordPrompts 1\n");
        else
            config += QStringLiteral("  PubkeyAuthentication no\n  PasswordAuthentication yes\n"
                                     "  KbdInteractiveAuthentication no\n"
                                     "  PreferredAuthentications password\n  NumberOfPasswordPrompts 1\n");
        write(name + ".config", config);
        write(name,
              QStringLiteral("#!/bin/sh\nexec /usr/bin/ssh -F %1 \"$@\"\n").arg(path(name + ".config")));
        QFile::setPermissions(path(name),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path(name);
    }

private:
    void write(const QString &name, const QString &text)
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
    }

    static bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString m_folder;
    QString m_pamService;
    QString m_address;
    QByteArray m_log;
    int m_port = 0;
    int m_clients = 0;
    QProcess m_sshd;
};

// A local account that exists only for one test, with a random password; only root can make one.
class ThrowawayAccount {
public:
    ~ThrowawayAccount()
    {
        if (!m_name.isEmpty())
            QProcess::execute(QStringLiteral("/usr/sbin/userdel"), {m_name});
    }

    // Why it cannot be created, or empty.
    QString create()
    {
        if (::getuid() != 0)
            return QStringLiteral("creating a throwaway account needs root");
        const QString name = QStringLiteral("twtest%1").arg(QRandomGenerator::global()->generate() % 1000000);
        QProcess add;
        add.start(QStringLiteral("/usr/sbin/useradd"), {"-M", "-N", "-d", "/tmp", "-s", "/bin/sh", name});
        if (!add.waitForFinished(30000) || add.exitCode() != 0)
            return QStringLiteral("useradd failed: ") + QString::fromLocal8Bit(add.readAllStandardError());
        m_name = name;
        static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        for (int i = 0; i < 24; ++i)
            m_password +=
                QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
        QProcess setPassword; // the password goes through standard input, never the arguments
        setPassword.start(QStringLiteral("/usr/sbin/chpasswd"), {});
        setPassword.write((m_name + QLatin1Char(':') + m_password + QLatin1Char('\n')).toUtf8());
        setPassword.closeWriteChannel();
        if (!setPassword.waitForFinished(30000) || setPassword.exitCode() != 0)
            return QStringLiteral("chpasswd failed");
        return {};
    }

    QString name() const { return m_name; }
    QString password() const { return m_password; }

private:
    QString m_name;
    QString m_password;
};
