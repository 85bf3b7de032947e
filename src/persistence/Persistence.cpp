#include "Persistence.h"

#include "ModelContainer.h"
#include "ModelContext.h"
#include "SqliteDatabase.h"
#include "TidewickMigrationPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *storeName = "Tidewick";

Expected<std::unique_ptr<ModelContainer>, StoreError> openDatabase(const QString &path, const QString &location)
{
    auto database = SqliteDatabase::open(path);
    if (!database)
        return Unexpected{database.error()};
    if (auto migrated = TidewickMigrationPlan::migrate(**database); !migrated)
        return Unexpected{migrated.error()};
    auto context = ModelContext::load(**database);
    if (!context)
        return Unexpected{context.error()};
    return std::make_unique<ModelContainer>(std::move(*database), std::move(*context), location);
}

// The folder and the file are private to the user: the inventory says where every server is.
Expected<void, StoreError> preparePrivateFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Unexpected{StoreError(StoreError::Kind::cannotOpen, folder)};
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return Unexpected{StoreError(StoreError::Kind::cannotOpen, QString::fromLocal8Bit(strerror(errno)))};
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return {};
}

} // namespace

namespace Persistence {

QString defaultStoreLocation()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dataHome + QLatin1Char('/') + QLatin1StringView(storeName) + QLatin1Char('/') +
           QLatin1StringView(storeName) + QStringLiteral(".sqlite");
}

Expected<std::unique_ptr<ModelContainer>, StoreError> makeContainer(bool inMemory)
{
    if (inMemory)
        return openDatabase(QString::fromLatin1(SqliteDatabase::inMemoryPath), QString());
    return openContainer(defaultStoreLocation());
}

Expected<std::unique_ptr<ModelContainer>, StoreError> openContainer(const QString &path)
{
    if (auto prepared = preparePrivateFile(path); !prepared)
        return Unexpected{prepared.error()};
    return openDatabase(path, path);
}

} // namespace Persistence
