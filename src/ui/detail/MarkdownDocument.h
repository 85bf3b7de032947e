#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A note for the Markdown view: its blocks, each as { kind, level, text, items } where text and
// items are rich text (code blocks keep their raw text), and the links it lets out.
class MarkdownDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY textChanged)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY textChanged)

public:
    explicit MarkdownDocument(QObject *parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QVariantList blocks() const { return m_blocks; }

    // Opens http, https and mailto links in the desktop's programs; refuses every other scheme.
    Q_INVOKABLE bool openLink(const QString &url) const;

signals:
    void textChanged();

private:
    void rebuild();

    QString m_text;
    QColor m_linkColor;
    QVariantList m_blocks;
};
