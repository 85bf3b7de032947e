/*
 * Fills the tray's QMenu from the stored servers and the hooks. rebuild clears and refills it on
 * every aboutToShow, so the entries match the servers and windows of that opening. Each entry
 * holds a QPointer to its server or window and checks it when chosen, in case the target is
 * deleted while the menu is open. The handlers take this object as their context, so they end with
 * it.
 */
#include "ui/tray/TrayMenu.h"

#include "app/AppStore.h"
#include "models/Server.h"
#include "persistence/ModelContext.h"
#include "ui/terminal/TerminalWindows.h"
#include "ui/tray/RecentServers.h"

#include <QFont>
#include <QWindow>

TrayMenu::TrayMenu(AppStore *store, ModelContext *context, Hooks hooks, QObject *parent)
    : QObject(parent), m_store(store), m_context(context), m_hooks(std::move(hooks))
{
    // The tray's menu is drawn by the widgets, which do not know the window's typeface.
    m_menu.setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayMenu::rebuild);
    // The first build runs here, so the menu has entries before it is ever shown.
    rebuild();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::rebuild()
{
    m_menu.clear();
    const QList<Server *> recent = recentServers();
    addServerEntries(recent);
    addNewWindowEntries(recent);
    addOpenTerminalEntries();
    m_menu.addSeparator();
    m_menu.addAction(QStringLiteral("新增服务器…"), this, [this] {
        m_hooks.presentMainWindow();
        if (m_store)
            m_store->presentNewServerEditor();
    });
    m_menu.addAction(QStringLiteral("设置…"), this, [this] {
        m_hooks.presentMainWindow();
        m_hooks.showSettings();
    });
    m_menu.addSeparator();
    QAction *quit = m_menu.addAction(QStringLiteral("退出 Tidewick"), this, [this] { m_hooks.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

QList<Server *> TrayMenu::recentServers() const
{
    QList<Server *> servers;
    if (m_context) {
        // A failed fetch leaves the list empty, so the menu offers only the entry that opens the
        // main window.
        if (auto fetched = m_context->fetch<Server>())
            servers = *fetched;
    }
    return RecentServers::pick(servers, RecentServers::trayLimit);
}

void TrayMenu::addServerEntries(const QList<Server *> &recent)
{
    if (recent.isEmpty()) {
        m_menu.addAction(QStringLiteral("打开 Tidewick"), this, [this] { m_hooks.presentMainWindow(); });
        return;
    }
    for (Server *server : recent) {
        QPointer<Server> target(server);
        m_menu.addAction(server->name() + QStringLiteral(" · ") + server->hostLine(), this, [this, target] {
            m_hooks.presentMainWindow();
            if (m_store && target)
                m_store->openTerminal(target);
        });
    }
}

void TrayMenu::addNewWindowEntries(const QList<Server *> &recent)
{
    // The hook is optional, so an unset one leaves the submenu out rather than calling an empty
    // std::function, which would throw.
    if (recent.isEmpty() || !m_hooks.connectInNewWindow)
        return;
    QMenu *submenu = m_menu.addMenu(QStringLiteral("在新窗口中连接"));
    for (Server *server : recent) {
        QPointer<Server> target(server);
        submenu->addAction(server->name() + QStringLiteral(" · ") + server->hostLine(), this, [this, target] {
            if (target)
                m_hooks.connectInNewWindow(target);
        });
    }
}

void TrayMenu::addOpenTerminalEntries()
{
    // Without the optional hook no terminal windows are listed.
    const QList<QWindow *> windows = m_hooks.openTerminals ? m_hooks.openTerminals() : QList<QWindow *>();
    if (windows.isEmpty())
        return;
    QMenu *submenu = m_menu.addMenu(QStringLiteral("已打开的终端"));
    for (QWindow *window : windows) {
        QPointer<QWindow> target(window);
        // A window closed after the menu was built leaves the pointer null, and raise then returns
        // at once.
        submenu->addAction(window->title(), this, [target] { TerminalWindows::raise(target); });
    }
}
