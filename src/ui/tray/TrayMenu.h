#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

class AppStore;
class ModelContext;

// The tray's menu: the five servers connected most recently (or "打开 Tidewick"), then
// "新增服务器…", "设置…" and "退出 Tidewick". It is rebuilt each time it opens, so it always
// reflects the servers as they are. Every entry first shows and raises the main window.
class TrayMenu : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> presentMainWindow;
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    TrayMenu(AppStore *store, ModelContext *context, Hooks hooks, QObject *parent = nullptr);
    ~TrayMenu() override;

    QMenu *menu() { return &m_menu; }
    void rebuild();

private:
    void addServerEntries();

    QPointer<AppStore> m_store;
    QPointer<ModelContext> m_context;
    Hooks m_hooks;
    QMenu m_menu;
};
