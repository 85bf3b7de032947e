#include "persistence/Persistence.h"

#include "persistence/ModelContainer.h"
#include "persistence/ModelContext.h"
#include "persistence/SqliteDatabase.h"
#include "persistence/TidewickMigrationPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *storeName = "Tidewick";

Expected<std::unique_ptr<ModelContainer>, StoreError> openDatabase(const QString &path,
                                                                   const QString &location)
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

StoreError systemError(const QString &path, int error)
{
    return StoreError(StoreError::Kind::cannotOpen,
                      path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(error)));
}

// The folder must exist and be writable by its owner. A folder the user made read-only is refused
// as it is: root could write into it anyway, and its mode is the user's decision.
Expected<void, StoreError> checkFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return Unexpected{StoreError(StoreError::Kind::cannotOpen, folder)};
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return Unexpected{systemError(folder, errno)};
    if ((info.st_mode & S_IWUSR) == 0)
        return Unexpected{systemError(folder, EACCES)};
    return {};
}

// A missing store file is created private to the user; an existing path must be a regular file
// (a FIFO would block the open, a device would feed the engine endless bytes). Nothing's mode is
// changed here: that waits until the file has proved to be a store of ours.
Expected<void, StoreError> checkFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return Unexpected{systemError(path, errno)};
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular)
        return Unexpected{StoreError(StoreError::Kind::cannotOpen, path + QStringLiteral(": 不是普通文件"))};
    return {};
}

// The folder and the file are private to the user: the inventory says where every server is.
void makePrivate(const QString &path)
{
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), S_IRWXU);
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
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
    if (auto folder = checkFolder(QFileInfo(path).absolutePath()); !folder)
        return Unexpected{folder.error()};
    if (auto file = checkFile(path); !file)
        return Unexpected{file.error()};
    auto container = openDatabase(path, path);
    if (!container)
        return container;
    makePrivate(path);
    return container;
}

} // namespace Persistence
