#pragma once

#include "ui/palette/PaletteRanking.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;
class LiveQuery;
class TerminalWindows;
Q_MOC_INCLUDE("app/AppStore.h")
Q_MOC_INCLUDE("ui/terminal/TerminalWindows.h")
Q_MOC_INCLUDE("persistence/LiveQuery.h")

// The command palette's results for its query over every server, the highlighted row, and the
// choice: filters cleared, the server selected, the palette closed.
class PaletteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveQuery *servers READ servers WRITE setServers NOTIFY serversChanged)
    Q_PROPERTY(AppStore *store MEMBER m_store NOTIFY storeChanged)
    Q_PROPERTY(TerminalWindows *terminalWindows MEMBER m_terminalWindows NOTIFY terminalWindowsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ServerRole = Qt::UserRole + 1 };

    explicit PaletteModel(QObject *parent = nullptr);

    LiveQuery *servers() const { return m_servers; }
    void setServers(LiveQuery *servers);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int highlighted() const { return m_highlighted; }
    int count() const { return int(m_results.size()); }
    const QList<Server *> &results() const { return m_results; }

    // Up (-1) and Down (+1); stops at either end.
    Q_INVOKABLE void move(int delta);
    // Return: chooses the highlighted row, if any.
    Q_INVOKABLE void chooseHighlighted();
    Q_INVOKABLE void choose(int row);
    // Shift+Return: the same choice, and the server's terminal opens in a window of its own.
    Q_INVOKABLE void chooseHighlightedInNewWindow();
    Q_INVOKABLE void close();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void serversChanged();
    void storeChanged();
    void terminalWindowsChanged();
    void queryChanged();
    void highlightedChanged();
    void countChanged();

private:
    void serversDidChange();
    void recompute();
    void setHighlighted(int row);

    QPointer<LiveQuery> m_servers;
    QPointer<AppStore> m_store;
    QPointer<TerminalWindows> m_terminalWindows;
    QString m_query;
    int m_highlighted = 0;
    QCollator m_collator = PaletteRanking::nameCollator();
    QList<PaletteRanking::Candidate> m_candidates;
    bool m_candidatesStale = true;
    QList<Server *> m_results;
};
