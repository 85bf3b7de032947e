// Throughput of a session's output: `cat` of a 64 MB file read through PTYSession until every chunk
// has reached the main thread, against a plain blocking read loop on a pseudo-terminal in the same
// run. Prints both rates and their ratio; fails when the session reaches less than 80 %.

#include "services/PTYSession.h"
#include "services/SessionRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 fileSize = 64 * 1024 * 1024;
constexpr int rounds = 5;
constexpr double requiredRatio = 0.8;

QString makeFile(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("payload"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray block(1024 * 1024, 'x'); // no line feeds: the terminal passes every byte as it is
    for (qint64 written = 0; written < fileSize; written += block.size())
        file.write(block);
    return path;
}

// Bytes per second of cat through forkpty and a blocking read loop.
double plainReadLoop(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    QElapsedTimer timer;
    timer.start();
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execl("/bin/cat", "cat", file.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    std::vector<char> buffer(static_cast<std::size_t>(PTYSession::chunkSize));
    qint64 total = 0;
    for (;;) {
        const ssize_t count = ::read(master, buffer.data(), buffer.size());
        if (count > 0)
            total += count;
        else if (count == 0 || errno != EINTR)
            break;
    }
    ::waitpid(pid, nullptr, 0);
    ::close(master);
    return double(total) / (double(timer.nsecsElapsed()) / 1e9);
}

// Bytes per second of cat through PTYSession and the relay the session model uses, counted on the
// main thread.
double throughSession(const QString &path)
{
    QEventLoop loop;
    QObject receiver;
    qint64 total = 0;
    SessionRelay relay(
        &receiver, [&total](quint64, const QByteArray &chunk) { total += chunk.size(); },
        [&loop](quint64, std::optional<int>) { loop.quit(); });
    QElapsedTimer timer;
    timer.start();
    auto session = PTYSession::start(
        {QStringLiteral("/bin/cat"), {QStringLiteral("/bin/cat"), path}, {}}, 80, 24,
        [&relay](QByteArray chunk) { relay.pushChunk(0, std::move(chunk)); },
        [&relay](std::optional<int> code) { relay.pushExit(0, code); }, [&relay] { relay.flush(); });
    if (!session)
        return 0;
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    session.reset();
    return total == fileSize ? double(total) / seconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = makeFile(folder);
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot write the payload file\n");
        return 1;
    }
    double plain = 0;
    double session = 0;
    for (int round = 0; round < rounds; ++round) {
        plain = std::max(plain, plainReadLoop(path));
        session = std::max(session, throughSession(path));
    }
    const double ratio = session / plain;
    std::printf("pty output, 64 MB of cat (best of %d)\n", rounds);
    std::printf("  plain blocking read loop: %8.1f MB/s\n", plain / 1e6);
    std::printf("  PTYSession to main thread: %8.1f MB/s\n", session / 1e6);
    std::printf("  ratio: %.2f (required: at least %.2f)\n", ratio, requiredRatio);
    return ratio >= requiredRatio ? 0 : 1;
}
