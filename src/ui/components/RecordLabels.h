#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The words of the records' enumerations for views that show or pick them, taken from the
// enumerations themselves so that no view keeps a copy of its own.
class RecordLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The environments in the order a picker offers them: raw values and their short labels.
    Q_PROPERTY(QStringList environmentValues READ environmentValues CONSTANT)
    Q_PROPERTY(QStringList environmentLabels READ environmentLabels CONSTANT)

public:
    using QObject::QObject;

    static QStringList environmentValues();
    static QStringList environmentLabels();
    // "密码" or "SSH Key / agent" for a stored authentication mode.
    Q_INVOKABLE static QString authModeLabel(const QString &raw);
};
