#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// Keeps read-only text from swallowing the window's shortcuts. Qt's TextEdit claims every key
// combination that reaches it while it has the focus (after a click or a selection in it), even
// the ones it cannot use, so Ctrl+K or Ctrl+N did nothing there. Declared inside a text item,
// this lets only the keys read-only text uses (copy, select all) through to it and leaves every
// other combination to the window's shortcuts.
class ReadOnlyTextKeys : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

public:
    explicit ReadOnlyTextKeys(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
