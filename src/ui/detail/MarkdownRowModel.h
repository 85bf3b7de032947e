#pragma once

#include "ui/detail/MarkdownRow.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A note for the Markdown view, as rows for a list view or repeater: { kind, level, number,
// continues, piece, text }, where text is rich text made when a row is asked for (code keeps its
// raw text), so a list view pays only for the rows on screen. With `opening` set it holds only
// the first rows of a note too large to draw whole, and `complete` says whether that was all.
class MarkdownRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
    Q_PROPERTY(bool opening READ opening WRITE setOpening NOTIFY openingChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY rowsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY rowsChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, LevelRole, NumberRole, ContinuesRole, PieceRole, TextRole };

    // How much of a note is drawn in place before it is shown in part: about a screen.
    static constexpr qsizetype openingCharacters = 3000;
    static constexpr qsizetype openingRows = 30;

    explicit MarkdownRowModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    bool opening() const { return m_opening; }
    void setOpening(bool opening);
    bool complete() const { return m_complete; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Opens http, https and mailto links in the desktop's programs; refuses every other scheme.
    Q_INVOKABLE bool openLink(const QString &url) const;

signals:
    void textChanged();
    void linkColorChanged();
    void openingChanged();
    void rowsChanged();

private:
    void rebuild();

    QString m_text;
    QColor m_linkColor;
    QString m_linkColorName;
    bool m_opening = false;
    bool m_complete = true;
    QList<MarkdownRow> m_rows;
};
