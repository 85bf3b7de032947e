#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPreferences, "tidewick.preferences")

Preferences::Preferences(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcPreferences) << "ignoring unreadable preferences file" << m_path;
        return;
    }
    m_values = document.object();
}

QString Preferences::defaultLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tidewick/settings.json");
}

void Preferences::setValue(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    write();
}

void Preferences::write() const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPreferences) << "cannot write preferences file" << m_path << file.errorString();
        return;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        qCWarning(lcPreferences) << "cannot write preferences file" << m_path << file.errorString();
}
