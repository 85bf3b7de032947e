/*
 * Turns SQLite result codes into store error kinds and gives each kind the fixed text the user
 * sees.
 */
#include "persistence/StoreError.h"

#include <sqlite3.h>

StoreError::StoreError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail))
{
}

StoreError StoreError::fromSqlite(int resultCode, const QString &message, Kind otherwise)
{
    // Masking with 0xff drops an extended code to its primary code: SQLITE_CONSTRAINT_UNIQUE
    // (2067) becomes SQLITE_CONSTRAINT (19), which has no case here and so falls to otherwise.
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return {Kind::damaged, message};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {Kind::busy, message};
    case SQLITE_FULL:
        return {Kind::diskFull, message};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return {Kind::cannotOpen, message};
    default:
        return {otherwise, message};
    }
}

QString StoreError::description() const
{
    QString text;
    switch (m_kind) {
    case Kind::cannotOpen:
        text = QStringLiteral("无法打开或创建数据库文件");
        break;
    case Kind::damaged:
        text = QStringLiteral("数据库文件已损坏，或不是 Tidewick 的数据库");
        break;
    // Returns at once, because its detail is the file's version number set into the sentence, not
    // appended in parentheses.
    case Kind::newerSchema:
        return QStringLiteral("数据库由更新版本的 Tidewick 创建（数据版本 %1），当前版本无法打开")
            .arg(m_detail);
    case Kind::busy:
        text = QStringLiteral("数据库正被其他程序占用");
        break;
    case Kind::diskFull:
        text = QStringLiteral("磁盘空间不足");
        break;
    case Kind::readFailed:
        text = QStringLiteral("读取数据库失败");
        break;
    case Kind::writeFailed:
        text = QStringLiteral("写入数据库失败");
        break;
    case Kind::invalidQuery:
        text = QStringLiteral("查询条件无效");
        break;
    case Kind::importing:
        text = QStringLiteral("正在导入备份，请在导入完成后重试");
        break;
    }
    // Every other kind appends the detail in full-width parentheses, and only when the detail is
    // not empty.
    if (!m_detail.isEmpty())
        text += QStringLiteral("（%1）").arg(m_detail);
    return text;
}
