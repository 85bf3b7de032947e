#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

class AppStore;
class ModelContext;
class QWindow;
class Server;

// The tray's menu: the five servers connected most recently (or "打开 Tidewick"), the same five
// under "在新窗口中连接", the open terminal windows under "已打开的终端", then "新增服务器…",
// "设置…" and "退出 Tidewick". It is rebuilt each time it opens, so it always reflects the servers
// and windows as they are. Every entry but those of terminal windows first shows and raises the
// main window; a terminal window's entry raises that window.
class TrayMenu : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> presentMainWindow;
        std::function<void()> showSettings;
        std::function<void()> quit;
        // Optional: a server's terminal in a window of its own, and the open terminal windows.
        std::function<void(Server *)> connectInNewWindow = {};
        std::function<QList<QWindow *>()> openTerminals = {};
    };

    TrayMenu(AppStore *store, ModelContext *context, Hooks hooks, QObject *parent = nullptr);
    ~TrayMenu() override;

    QMenu *menu() { return &m_menu; }
    void rebuild();

private:
    // The recent servers, or nothing when none was ever connected.
    QList<Server *> recentServers() const;
    void addServerEntries(const QList<Server *> &recent);
    void addNewWindowEntries(const QList<Server *> &recent);
    void addOpenTerminalEntries();

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    Hooks m_hooks;
    QMenu m_menu;
};
