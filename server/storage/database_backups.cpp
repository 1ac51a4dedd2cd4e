#include "server/storage/database_backups.h"

#include "server/storage/database_files.h"
#include "server/storage/sqlite_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace {

const QRegularExpression backupName(QStringLiteral("^pennyloft-\\d{4}-\\d{2}-\\d{2}\\.sqlite3$"));

} // namespace

DatabaseBackups::DatabaseBackups(QString databasePath)
    : m_databasePath(std::move(databasePath))
{
}

QString DatabaseBackups::folder() const
{
    return QFileInfo(m_databasePath).dir().filePath(QStringLiteral("backups"));
}

QStringList DatabaseBackups::list() const
{
    const QDir dir(folder());
    QStringList paths;
    // Names sort by their date.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        if (backupName.match(name).hasMatch())
            paths.append(dir.filePath(name));
    }
    return paths;
}

bool DatabaseBackups::backUpOnce(const QDate &today, QString *errorMessage)
{
    QDir dir(folder());
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral("."))) {
            if (errorMessage)
                *errorMessage = QStringLiteral("Cannot create the backup folder %1").arg(folder());
            return false;
        }
        QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const QString target = dir.filePath(QStringLiteral("pennyloft-%1.sqlite3").arg(today.toString(Qt::ISODate)));
    if (!QFile::exists(target)) {
        // Made under another name and renamed when complete, so that a copy cut off by a crash
        // never passes for the day's backup.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!SqliteFile::copy(m_databasePath, partial, errorMessage))
            return false;
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            if (errorMessage)
                *errorMessage = QStringLiteral("Cannot rename %1 to %2").arg(partial, target);
            return false;
        }
    }

    const QStringList backups = list();
    for (qsizetype i = kept; i < backups.size(); ++i)
        QFile::remove(backups[i]);
    return true;
}

DatabaseBackups::Restored DatabaseBackups::restore(const QString &databasePath, const QString &backupPath,
                                                   const QDateTime &now)
{
    if (!QFileInfo(backupPath).isFile())
        return {QStringLiteral("%1 is not a file").arg(backupPath), {}};
    const SqliteFile::Check check = SqliteFile::quickCheck(backupPath);
    if (check.health != SqliteFile::Health::Sound)
        return {QStringLiteral("%1 is not a sound database: %2").arg(backupPath, check.detail), {}};
    if (!SqliteFile::tables(backupPath).contains(QStringLiteral("auth_users")))
        return {QStringLiteral("%1 is not a Pennyloft database").arg(backupPath), {}};

    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    QLockFile lock(DatabaseFiles::lockPath(databasePath));
    if (!lock.tryLock(0))
        return {QStringLiteral("The database %1 is in use; close Pennyloft first").arg(databasePath), {}};

    // The copy is complete before anything is moved, so a failure leaves the database as it was.
    const QString incoming = databasePath + QStringLiteral(".restoring");
    QFile::remove(incoming);
    QString error;
    if (!SqliteFile::copy(backupPath, incoming, &error))
        return {error, {}};

    Restored restored;
    const QStringList family = DatabaseFiles::family(databasePath);
    if (std::any_of(family.begin(), family.end(), [](const QString &path) { return QFile::exists(path); })) {
        const std::optional<QString> aside = DatabaseFiles::setAside(databasePath, QStringLiteral("before-restore"), now, &error);
        if (!aside) {
            QFile::remove(incoming);
            return {error, {}};
        }
        restored.replacedPath = *aside;
    }
    if (!QFile::rename(incoming, databasePath))
        return {QStringLiteral("Cannot move %1 to %2").arg(incoming, databasePath), restored.replacedPath};
    return restored;
}
