/*
 * Test plugin loaded into the application's own process: the ListWatch it creates filters all of
 * the application's events. On a window's Expose it follows that window's frame swaps, and after
 * each frame it searches the scene for the item named serverList. Once found, it stops watching,
 * ties the item's count notify signal to report and prints the count once, so the test can read
 * every count from standard output.
 */
#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace {

// Depth first, returning the first match in pre-order, or null when nothing matches.
QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (root->objectName() == objectName)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

// Watches the running application from inside its own process: once a window shows the server
// list, prints "servers N" on standard output with the list's row count, and again at every change.
class ListWatch : public QObject {
    Q_OBJECT

public:
    ListWatch() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_list) {
            // UniqueConnection keeps repeated Expose events from connecting look more than once.
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                connect(window, &QQuickWindow::frameSwapped, this, &ListWatch::look, Qt::UniqueConnection);
        }
        return false;
    }

private slots:
    void look()
    {
        auto *window = qobject_cast<QQuickWindow *>(sender());
        if (m_list || !window)
            return;
        m_list = findItem(window->contentItem(), QStringLiteral("serverList"));
        if (!m_list)
            return;
        disconnect(window, &QQuickWindow::frameSwapped, this, &ListWatch::look);
        qApp->removeEventFilter(this);
        const QMetaObject *type = m_list->metaObject();
        const QMetaProperty count = type->property(type->indexOfProperty("count"));
        // The list's type is known only at run time, so its notify signal and the report slot are
        // both looked up as meta-methods.
        connect(m_list, count.notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("report()")));
        report();
    }

    void report()
    {
        std::printf("servers %d\n", m_list->property("count").toInt());
        // Output to a pipe is buffered, so flushing lets the reader see each line at once.
        std::fflush(stdout);
    }

private:
    QQuickItem *m_list = nullptr;
};

class ListWatchPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "listwatch.json")

public:
    QObject *create(const QString &, const QString &) override { return new ListWatch; }
};

#include "ListWatchPlugin.moc"
