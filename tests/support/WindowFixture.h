#pragma once

#include "MemoryKeyring.h"
#include "TestEnvironment.h"
#include "app/AppStore.h"
#include "app/Preferences.h"
#include "app/SettingsStore.h"
#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/Persistence.h"
#include "ui/DesktopApp.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// The real main window, loaded as the application loads it, over a store file in a temporary
// home: fill the store, open the window, find its items by objectName, act with keys and the
// mouse, wait for frames, and grab pictures for a person to look at. Passwords go to a keyring
// in memory: no window test reaches a Secret Service.
class WindowFixture {
public:
    // `prepare` fills the store before the window opens (it then saves).
    explicit WindowFixture(const std::function<void(ModelContext *)> &prepare = {},
                           const QString &appearance = QStringLiteral("light"))
    {
        auto container = Persistence::openContainer(m_environment.path("store.sqlite"));
        if (!container)
            qFatal("cannot open the test store");
        if (prepare) {
            prepare((*container)->mainContext());
            (void)(*container)->mainContext()->save();
        }
        m_app = std::make_unique<DesktopApp>(std::move(*container),
                                             Preferences(m_environment.path("config/settings.json")));
        m_app->store()->setKeyring(&m_keyring);
        m_app->settings()->setAppearance(fromRawValue<AppearanceMode>(appearance));
        m_app->settings()->setAutoProbeOnDetailOpen(false);
        QObject::connect(&m_engine, &QQmlEngine::warnings,
                         [this](const QList<QQmlError> &list) { m_warnings << list; });
        TidewickApp::prepareEngine(m_engine);
        m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tidewick/ui/window/Main.qml")));
        if (m_engine.rootObjects().isEmpty())
            qFatal("the main window did not load");
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    }

    ~WindowFixture() { m_engine.clearComponentCache(); }

    QQuickWindow *window() const { return m_window; }
    DesktopApp *app() const { return m_app.get(); }
    AppStore *store() const { return m_app->store(); }
    ModelContext *context() const { return m_app->context(); }
    MemoryKeyring &keyring() { return m_keyring; }
    const TestEnvironment &environment() const { return m_environment; }
    QList<QQmlError> warnings() const { return m_warnings; }

    bool show()
    {
        m_window->show();
        m_window->requestActivate();
        return QTest::qWaitForWindowExposed(m_window) && settle();
    }

    // Lets queued work, bindings, polish and animations run, then waits for a rendered frame.
    bool settle(int milliseconds = 150)
    {
        QTest::qWait(milliseconds);
        m_window->update();
        QSignalSpy swapped(m_window, &QQuickWindow::frameSwapped);
        return swapped.wait(2000) || swapped.count() > 0;
    }

    template <typename T = QQuickItem> T *find(const QString &objectName) const
    {
        return m_window->findChild<T *>(objectName);
    }

    // The first visible item with that objectName in the window's item tree (delegates and
    // popups included), searched depth first.
    QQuickItem *findVisible(const QString &objectName) const { return findVisibleIn(m_window, objectName); }

    // The same in another of the application's windows (the settings window).
    static QQuickItem *findVisibleIn(QQuickWindow *window, const QString &objectName)
    {
        QList<QQuickItem *> pending{window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (!item->isVisible())
                continue;
            if (item->objectName() == objectName)
                return item;
            pending = item->childItems() + pending;
        }
        return nullptr;
    }

    // Scrolls the item into view first, as a person would before clicking it.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton) const
    {
        clickIn(m_window, item, button);
    }

    static void clickIn(QQuickWindow *window, QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY2(item, "nothing to click");
        scrollIntoView(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, button, Qt::NoModifier, centre.toPoint());
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(m_window, Qt::Key(key), modifiers);
    }

    // Types text into the focused item, one character per key event (Chinese included).
    void type(const QString &text) const
    {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(m_window, &press);
            QCoreApplication::sendEvent(m_window, &release);
        }
    }

    // Saves the window as a PNG under <build>/screenshots and returns its path.
    QString grab(const QString &name)
    {
        settle();
        const QImage picture = m_window->grabWindow();
        const QString folder = QStringLiteral(TIDEWICK_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        if (picture.isNull() || !picture.save(path))
            return {};
        return path;
    }

private:
    // Moves every scrolling area around the item so that the whole item lies inside it (the
    // window's resize edges take the last pixels of a half-shown item at the bottom).
    static void scrollIntoView(QQuickItem *item)
    {
        for (QQuickItem *area = item->parentItem(); area; area = area->parentItem()) {
            if (!area->inherits("QQuickFlickable"))
                continue;
            const QRectF shown = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
            if (shown.top() >= 0 && shown.bottom() <= area->height())
                continue;
            const qreal contentY = area->property("contentY").toReal();
            const qreal highest = std::max(0.0, area->property("contentHeight").toReal() - area->height());
            area->setProperty("contentY",
                              std::clamp(contentY + shown.center().y() - area->height() / 2, 0.0, highest));
        }
    }

    TestEnvironment m_environment;
    MemoryKeyring m_keyring;
    std::unique_ptr<DesktopApp> m_app;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
    QList<QQmlError> m_warnings;
};
