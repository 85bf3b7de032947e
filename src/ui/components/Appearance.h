#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DesktopColorScheme;
class QJSEngine;
class QQmlEngine;
class SettingsStore;

// Whether the windows are drawn dark: the appearance setting, and for "system" the desktop's
// colour-scheme preference, followed live. The Theme's colours are resolved against it.
class Appearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    Appearance(SettingsStore *settings, DesktopColorScheme *desktop, QObject *parent = nullptr);

    static Appearance *create(QQmlEngine *engine, QJSEngine *);

    bool dark() const { return m_dark; }

signals:
    void darkChanged();

private:
    void update();

    QPointer<SettingsStore> m_settings;
    QPointer<DesktopColorScheme> m_desktop;
    bool m_dark = false;
};
