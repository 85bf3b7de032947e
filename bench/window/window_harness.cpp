// The main window under measurement, for bench_window_peers:
//   window_harness generate DATA_HOME REMMINA_DIR   the benchmark inventory as our store and as
//                                                  Remmina profiles (one small INI file each)
//   window_harness startup BINARY RUNS              process start to the first frame of `tidewick`
//                                                  (its own report), median ms and resident MB
//   window_harness interaction KEYS                 in-process, with the store of XDG_DATA_HOME:
//                                                  keystroke in the search field to the frame with
//                                                  the narrowed list, and frame times while the
//                                                  whole list scrolls (p50 and p95, ms)

#include "BenchInventory.h"
#include "app/AppStore.h"
#include "app/Preferences.h"
#include "persistence/ModelContainer.h"
#include "persistence/Persistence.h"
#include "ui/DesktopApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

Q_IMPORT_QML_PLUGIN(TidewickPlugin)

namespace {

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(fraction * double(values.size())))];
}

int generate(const QString &dataHome, const QString &remminaDir)
{
    const QString storeFile = dataHome + QStringLiteral("/Tidewick/Tidewick.sqlite");
    QFile::remove(storeFile);
    auto container = Persistence::openContainer(storeFile);
    if (!container)
        return 1;
    BenchInventory::generate((*container)->mainContext(), 0);

    QDir().mkpath(remminaDir);
    auto servers = (*container)->mainContext()->fetch<Server>();
    int index = 0;
    for (const Server *server : *servers) {
        QFile profile(remminaDir + QStringLiteral("/%1.remmina").arg(++index));
        if (!profile.open(QIODevice::WriteOnly))
            return 1;
        QTextStream out(&profile);
        out << "[remmina]\nname=" << server->name() << "\nprotocol=SSH\nserver=" << server->host()
            << "\nssh_username=" << server->username()
            << "\ngroup=" << (server->group() ? server->group()->name() : QString()) << "\n";
    }
    return 0;
}

int startup(const QString &binary, int runs)
{
    QList<double> milliseconds;
    QList<double> megabytes;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TIDEWICK_REPORT_FIRST_FRAME"), QStringLiteral("quit"));
        process.setProcessEnvironment(environment);
        const qint64 started = monotonicNanoseconds();
        process.start(binary, {});
        if (!process.waitForFinished(60000))
            return 1;
        const QString report = QString::fromUtf8(process.readAllStandardError());
        const auto field = [&](const QString &name) {
            const qsizetype at = report.indexOf(name + u'=');
            return at < 0
                       ? -1.0
                       : report.mid(at + name.size() + 1).section(u' ', 0, 0).section(u'\n', 0, 0).toDouble();
        };
        const double frame = field(QStringLiteral("monotonic-ns"));
        if (frame < 0) {
            std::fprintf(stderr, "no first-frame report: %s\n", qPrintable(report));
            return 1;
        }
        milliseconds << (frame - double(started)) / 1e6;
        megabytes << field(QStringLiteral("rss-kb")) / 1024.0;
    }
    std::printf("%.0f %.1f\n", percentile(milliseconds, 0.5), percentile(megabytes, 0.5));
    return 0;
}

// Waits for the next frame the window presents, up to a second.
bool nextFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

int interaction(int argc, char **argv, int keys)
{
    QApplication app(argc, argv);
    auto container = Persistence::makeContainer(false);
    if (!container)
        return 1;
    DesktopApp tidewick(std::move(*container), Preferences(Preferences::defaultLocation()));
    QQmlApplicationEngine engine;
    TidewickApp::prepareEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/window/Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    while (!window->isExposed())
        nextFrame(window);
    for (int i = 0; i < 10; ++i)
        nextFrame(window);

    QQuickItem *field = findItem(window->contentItem(), QStringLiteral("searchField"));
    if (!field)
        return 1;
    field->forceActiveFocus();
    // Keys that narrow or widen the list: the digits of a server number typed one by one, then
    // erased one by one. The store publishes the new list from the event loop right after the
    // key, so the next frame after that is the one showing it.
    QList<double> keyLatencies;
    const QStringList numbers{QStringLiteral("4271"), QStringLiteral("9038"), QStringLiteral("5516"),
                              QStringLiteral("7702"), QStringLiteral("3149"), QStringLiteral("8625")};
    for (int i = 0; keyLatencies.size() < keys; ++i) {
        const QString number = numbers[i % numbers.size()];
        QList<std::pair<int, QString>> strokes;
        for (const QChar digit : number)
            strokes.append({0, QString(digit)});
        for (qsizetype erase = 0; erase < number.size(); ++erase)
            strokes.append({Qt::Key_Backspace, QString()});
        for (const auto &[key, text] : strokes) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            bool listChanged = false;
            const auto connection = QObject::connect(tidewick.store(), &AppStore::filteredServersChanged,
                                                     [&] { listChanged = true; });
            QElapsedTimer timer;
            timer.start();
            QCoreApplication::sendEvent(window, &press);
            QCoreApplication::sendEvent(window, &release);
            QCoreApplication::processEvents(); // the store publishes the new list from the event loop
            QObject::disconnect(connection);
            if (!listChanged)
                continue; // the same servers match: nothing to draw, nothing to measure
            nextFrame(window);
            keyLatencies << double(timer.nsecsElapsed()) / 1e6;
            nextFrame(window);
        }
    }

    tidewick.store()->setSearchText(QString());
    for (int i = 0; i < 5; ++i)
        nextFrame(window);
    auto *list = findItem(window->contentItem(), QStringLiteral("serverList"));
    if (!list)
        return 1;
    QList<double> frameTimes;
    QElapsedTimer frame;
    frame.start();
    const qreal end = list->property("contentHeight").toReal() - list->height();
    // A fast fling's pace: 40 px a frame, the whole list from top to bottom.
    for (qreal y = 0; y < end; y += 40) {
        list->setProperty("contentY", y);
        if (!nextFrame(window))
            continue;
        frameTimes << double(frame.nsecsElapsed()) / 1e6;
        frame.restart();
    }
    std::printf("%.1f %.1f %.1f %.1f %lld\n", percentile(keyLatencies, 0.5), percentile(keyLatencies, 0.95),
                percentile(frameTimes, 0.5), percentile(frameTimes, 0.95),
                static_cast<long long>(frameTimes.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == u"generate" && argc == 4) {
        QCoreApplication app(argc, argv);
        return generate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (mode == u"startup" && argc == 4) {
        QCoreApplication app(argc, argv);
        return startup(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt());
    }
    if (mode == u"interaction" && argc == 3)
        return interaction(argc, argv, QString::fromLocal8Bit(argv[2]).toInt());
    std::fprintf(
        stderr,
        "usage: window_harness generate DATA_HOME REMMINA_DIR | startup BINARY RUNS | interaction KEYS\n");
    return 2;
}
