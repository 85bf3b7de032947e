/*
 * Runs the program's commands that need no window: exporting a backup, importing a backup or the
 * SSH config, and printing help or the version. The caller checks isCommand first; run then builds
 * a console application, splits off the command and the --yes flag, opens the local store and
 * hands its main context to one command. Each command prints its plan or outcome to stdout, asks
 * on the terminal unless --yes was given, and its return value is the process's exit status.
 */
#include "app/CommandLine.h"

#include "models/Server.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"
#include "services/BackupService.h"
#include "services/SSHConfigImporter.h"
#include "services/ServerFieldRules.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace CommandLine {

namespace {

// Exit statuses: failed for work that failed or was declined, misused for a command line that run
// does not accept; success is 0.
constexpr int failed = 1;
constexpr int misused = 2;

// Names and hosts come from files: a control character among them would act on the terminal
// (an escape sequence can set the clipboard, clear the screen or retitle the window), so each is
// printed as visible text instead, like "\x1B".
QString visible(const QString &text)
{
    // Only the escapes make the text longer. ESC (27) becomes "\x1B", and BEL (7) is padded by
    // rightJustified to "\x07".
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (ServerFieldRules::isControlCharacter(c.unicode()))
            shown +=
                QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            shown += c;
    }
    return shown;
}

void say(const QString &text)
{
    // Flushed so that each line is on screen before a following prompt or error text.
    std::fputs(text.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

// Failure texts may quote a file (a server's name in a backup's validation message).
int fail(const QString &text)
{
    std::fputs(visible(text).toUtf8().append('\n').constData(), stderr);
    return failed;
}

const char *const usageText = "用法：tidewick                        打开窗口\n"
                              "      tidewick export 文件            导出备份\n"
                              "      tidewick import 文件 [--yes]    导入备份\n"
                              "      tidewick import-ssh-config [--yes]\n"
                              "      tidewick --help | --version\n";

int usage()
{
    // The same text as --help, but on stderr and with misused as the status.
    std::fputs(usageText, stderr);
    return misused;
}

// Help and version need no display and no store: they print and end.
int helpOrVersion(const QString &option)
{
    if (option == u"--version" || option == u"-v")
        say(QStringLiteral("tidewick %1").arg(QStringLiteral(TIDEWICK_VERSION)));
    else
        std::fputs(usageText, stdout);
    return 0;
}

bool isHelpOrVersion(const char *argument)
{
    const QByteArray option(argument);
    return option == "--help" || option == "-h" || option == "--version" || option == "-v";
}

// Asks on the terminal; anything but y or yes (or the end of input) declines.
bool confirmed(const QString &question)
{
    // The prompt has no newline, so it is flushed before reading the answer.
    std::fputs((question + QStringLiteral(" [y/N] ")).toUtf8().constData(), stdout);
    std::fflush(stdout);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    // "  Yes " counts as yes: the reply is trimmed and lowercased first.
    const QString reply = QString::fromStdString(answer).trimmed().toLower();
    return reply == u"y" || reply == u"yes";
}

// Servers to plan against; a store that cannot list them counts as empty, as in the windows.
QList<Server *> existingServers(ModelContext &context)
{
    // A failed fetch gives an empty list rather than an error.
    auto servers = context.fetch<Server>();
    return servers ? *servers : QList<Server *>();
}

int exportBackup(ModelContext &context, const QString &path)
{
    if (auto exported = BackupService::exportTo(context, path); !exported)
        return fail(QStringLiteral("导出失败：") + exported.error());
    say(QStringLiteral("备份已导出"));
    return 0;
}

int importBackup(ModelContext &context, const QString &path, bool assumeYes)
{
    const QString prefix = QStringLiteral("导入失败：");
    auto document = BackupService::decodeFile(path);
    if (!document)
        return fail(prefix + document.error().description());

    const auto plan = BackupService::makePlan(*document, existingServers(context));
    say(BackupService::confirmationMessage(plan));
    // The plan is always printed; --yes only skips the question.
    if (!assumeYes && !confirmed(QStringLiteral("导入备份？")))
        return fail(QStringLiteral("已取消，没有导入任何内容"));
    auto summary = BackupService::apply(std::move(*document), plan, context);
    if (!summary)
        return fail(prefix + summary.error().description());
    say(BackupService::summaryMessage(*summary));
    return 0;
}

int importSSHConfig(ModelContext &context, bool assumeYes)
{
    auto hosts = SSHConfigImporter::loadDefaultConfig();
    if (!hosts)
        return fail(hosts.error().description());
    const auto plan = SSHConfigImporter::makePlan(*hosts, existingServers(context));
    for (const SSHConfigImporter::PlannedServer &server : plan.newServers) {
        const SSHConfigImporter::ParsedHost &host = server.host;
        QString line = QStringLiteral("%1\t%2@%3 · %4")
                           .arg(visible(host.alias), visible(host.user), visible(host.host))
                           .arg(host.port);
        if (host.identityFile)
            line += u'\t' + visible(*host.identityFile);
        if (const QString route = SSHConfigImporter::routeText(server); !route.isEmpty())
            line += u'\t' + visible(route);
        say(line);
    }
    if (plan.skipped > 0)
        say(QStringLiteral("已有 %1 台相同的服务器，将跳过。").arg(plan.skipped));
    // The question is asked even when the plan has no new servers.
    if (!assumeYes && !confirmed(QStringLiteral("导入 %1 台？").arg(plan.newServers.size())))
        return fail(QStringLiteral("已取消，没有导入任何内容"));
    // The count added can be lower than planned. With 2 skipped, 5 planned and 4 added, the
    // message reports 4 added and 3 skipped.
    auto added = SSHConfigImporter::apply(plan, context);
    if (!added)
        return fail(QStringLiteral("导入失败：") + added.error().description());
    // Hosts that another process stored after the plan was made were skipped as well.
    say(QStringLiteral("新增 %1 台，跳过 %2 台")
            .arg(*added)
            .arg(plan.skipped + plan.newServers.size() - *added));
    return 0;
}

} // namespace

bool isCommand(int argc, char **argv)
{
    // A first argument without a leading dash is a command, even an unknown one, which run then
    // answers with the usage text. Other dashed options, such as "-platform xcb", leave the
    // process to the windows.
    return argc > 1 && (argv[1][0] != '-' || isHelpOrVersion(argv[1]));
}

int run(int &argc, char **argv)
{
    // The application takes argc by reference and may remove Qt's own options from the arguments.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tidewick"));
    // Requires that isCommand held, so the list without the program's name has at least one entry
    // for takeFirst.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.takeFirst();
    if (isHelpOrVersion(argv[1]))
        return helpOrVersion(command);
    // --yes may appear anywhere, even more than once. It is removed so that it does not count as
    // the file argument.
    const bool assumeYes = arguments.removeAll(QStringLiteral("--yes")) > 0;

    const bool takesFile = command == u"export" || command == u"import";
    const bool known = takesFile || command == u"import-ssh-config";
    // "import a b" gives two arguments and "export f --yes" has a flag export does not take: both
    // end in usage.
    if (!known || arguments.size() != (takesFile ? 1 : 0) || (command == u"export" && assumeYes))
        return usage();

    auto container = Persistence::makeContainer(false);
    if (!container)
        return fail(QStringLiteral("无法打开本地数据库：") + container.error().description());
    ModelContext &context = *(*container)->mainContext();
    if (command == u"export")
        return exportBackup(context, arguments.first());
    if (command == u"import")
        return importBackup(context, arguments.first(), assumeYes);
    return importSSHConfig(context, assumeYes);
}

} // namespace CommandLine
