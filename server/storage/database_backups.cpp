#include "server/storage/database_backups.h"

#include "server/storage/database_files.h"
#include "server/storage/sqlite_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace {

const QRegularExpression dailyName(QStringLiteral("^pennyloft-(\\d{4}-\\d{2}-\\d{2})\\.sqlite3$"));
const QRegularExpression atCloseName(QStringLiteral("^pennyloft-close-(\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.sqlite3$"));
const QString atCloseTimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// The backups whose names match, newest first: the names sort by their time.
QStringList matching(const QString &folder, const QRegularExpression &pattern)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        if (pattern.match(name).hasMatch())
            paths.append(dir.filePath(name));
    }
    return paths;
}

// Of backups newest first, removes all but the first `kept`.
void keepNewest(const QStringList &backups, int kept)
{
    for (qsizetype i = kept; i < backups.size(); ++i)
        QFile::remove(backups[i]);
}

} // namespace

DatabaseBackups::DatabaseBackups(QString databasePath)
    : m_databasePath(std::move(databasePath))
{}

QString DatabaseBackups::folder() const
{
    return QFileInfo(m_databasePath).dir().filePath(QStringLiteral("backups"));
}

QStringList DatabaseBackups::daily() const
{
    return matching(folder(), dailyName);
}

QStringList DatabaseBackups::atClose() const
{
    return matching(folder(), atCloseName);
}

bool DatabaseBackups::backUpOnce(const QDate &today, QString *errorMessage)
{
    const QString target =
        QDir(folder()).filePath(QStringLiteral("pennyloft-%1.sqlite3").arg(today.toString(Qt::ISODate)));
    if (!QFile::exists(target) && !copyTo(target, errorMessage))
        return false;
    keepNewest(daily(), keptDaily);
    return true;
}

bool DatabaseBackups::backUpAtClose(const QDateTime &now, QString *errorMessage)
{
    const QString target =
        QDir(folder()).filePath(QStringLiteral("pennyloft-close-%1.sqlite3").arg(now.toString(atCloseTimeFormat)));
    if (!copyTo(target, errorMessage))
        return false;
    keepNewest(atClose(), keptAtClose);
    return true;
}

bool DatabaseBackups::copyTo(const QString &target, QString *errorMessage) const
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
    // Made under another name and renamed when complete, so that a copy cut off by a crash
    // never passes for a backup.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!SqliteFile::copy(m_databasePath, partial, errorMessage))
        return false;
    QFile::remove(target); // a close backup of the same second: the later one is the newer
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        if (errorMessage)
            *errorMessage = QStringLiteral("Cannot rename %1 to %2").arg(partial, target);
        return false;
    }
    return true;
}

std::optional<DatabaseBackups::Summary> DatabaseBackups::latestSound() const
{
    // The time a backup was made, from its name.
    const auto timeIn = [](const QString &path, const QRegularExpression &pattern) {
        return pattern.match(QFileInfo(path).fileName()).captured(1);
    };
    QList<Summary> candidates;
    for (const QString &path : daily())
        candidates.append({path, QDate::fromString(timeIn(path, dailyName), Qt::ISODate).startOfDay(), false, 0});
    for (const QString &path : atClose())
        candidates.append({path, QDateTime::fromString(timeIn(path, atCloseName), atCloseTimeFormat), true, 0});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Summary &a, const Summary &b) { return a.takenAt > b.takenAt; });
    for (Summary &candidate : candidates) {
        if (!unusableBecause(candidate.path).isEmpty())
            continue;
        const std::optional<qint64> transactions = SqliteFile::rowCount(candidate.path, QStringLiteral("transactions"));
        if (!transactions)
            continue;
        candidate.transactions = *transactions;
        return candidate;
    }
    return std::nullopt;
}

QString DatabaseBackups::unusableBecause(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 is not a file").arg(path);
    const SqliteFile::Check check = SqliteFile::quickCheck(path);
    if (check.health != SqliteFile::Health::Sound)
        return QStringLiteral("%1 is not a sound database: %2").arg(path, check.detail);
    if (!SqliteFile::tables(path).contains(QStringLiteral("auth_users")))
        return QStringLiteral("%1 is not a Pennyloft database").arg(path);
    return {};
}

DatabaseBackups::Restored DatabaseBackups::restore(const QString &databasePath, const QString &backupPath,
                                                   const QDateTime &now, const QString &replacedLabel)
{
    if (const QString unusable = unusableBecause(backupPath); !unusable.isEmpty())
        return {unusable, {}};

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
        const std::optional<QString> aside = DatabaseFiles::setAside(databasePath, replacedLabel, now, &error);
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
