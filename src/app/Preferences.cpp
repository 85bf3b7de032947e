#include "app/Preferences.h"

#include "services/AtomicFileWriter.h"
#include "services/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcPreferences, "tidewick.preferences")

namespace {

// Four small values; anything near this size is not a file the application wrote.
constexpr qint64 maxPreferencesBytes = 1024 * 1024;

} // namespace

Preferences::Preferences(QString path) : m_path(std::move(path))
{
    // Read before the window appears: a FIFO or a device in its place must neither block the
    // start nor feed it without end, so only a regular file of sensible size is read.
    auto file = RegularFile::open(m_path, maxPreferencesBytes);
    if (!file) {
        if (file.error().kind != RegularFile::Error::Kind::notFound)
            qCWarning(lcPreferences) << "ignoring preferences file" << m_path << file.error().message;
        return;
    }
    const auto bytes = file->readAll();
    if (!bytes) {
        qCWarning(lcPreferences) << "ignoring preferences file" << m_path << bytes.error().message;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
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
    // Through a link the file it leads to is rewritten; a device or FIFO is left alone.
    const auto written = AtomicFileWriter::writeThroughLinks(
        m_path, QJsonDocument(m_values).toJson(QJsonDocument::Indented), S_IRUSR | S_IWUSR);
    if (!written)
        qCWarning(lcPreferences) << "cannot write preferences file" << m_path << written.error();
}
