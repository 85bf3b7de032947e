#pragma once

#include <QList>
#include <QString>

class Server;

// The ProxyCommand that carries ssh to a server through its jump hosts: one "ssh -W" per hop, each
// hop's command given to the next as its own ProxyCommand, the first hop's connecting directly.
//
// ssh expands "%" tokens in a ProxyCommand and hands it to $SHELL -c, once per level of nesting:
// every field is quoted for the shell and every literal "%" is doubled once per level, so that no
// host, user or key path is ever split, expanded, run or taken for an option. "%h" (the name ssh
// resolved through the user's config) names the next host only when that host is a plain word:
// ssh pastes it into the shell unquoted.
namespace ProxyCommand {

// For the ssh that Tidewick starts. With askPassVariables, a password hop's ssh learns its own pid,
// keyring account, user and host, so the askpass helper answers that hop's own password prompt
// only; a key hop's ssh has those variables cleared, so nothing it asks is answered from the
// keyring. chain: the first hop at the front.
QString forLaunch(const QList<Server *> &chain, const Server &target, const QString &sshProgram,
                  int connectTimeout, bool askPassVariables);

// For a probe that must not ask anything: every hop's ssh runs with BatchMode, so a hop that would
// ask for a password or passphrase fails instead. next: the server the last hop forwards to.
QString forProbe(const QList<Server *> &chain, const Server &next, const QString &sshProgram,
                 int connectTimeout);

// For the command a person pastes into a terminal: plain "ssh", every question asked in the terminal.
QString forCopy(const QList<Server *> &chain, const Server &target);

} // namespace ProxyCommand
