#include "server/storage/database_files.h"

#include <QFile>

namespace DatabaseFiles {
namespace {

constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool fail(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return false;
}

} // namespace

QStringList family(const QString &databasePath)
{
    return {databasePath, databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm")};
}

QString lockPath(const QString &databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

std::optional<QString> setAside(const QString &databasePath, const QString &label, const QDateTime &now,
                                QString *errorMessage)
{
    QString aside = databasePath + u'.' + label + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 2; QFile::exists(aside); ++n)
        aside = databasePath + u'.' + label + u'-' + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-' +
            QString::number(n);

    // The companions first: a -wal left behind under the old name would be read into the next
    // database made there.
    const QStringList from = family(databasePath);
    const QStringList to = family(aside);
    for (qsizetype i = from.size() - 1; i >= 0; --i) {
        if (QFile::exists(from[i]) && !QFile::rename(from[i], to[i])) {
            fail(errorMessage, QStringLiteral("Cannot move %1 aside to %2").arg(from[i], to[i]));
            return std::nullopt;
        }
    }
    return aside;
}

bool makePrivate(const QString &databasePath, QString *errorMessage)
{
    if (!QFile::exists(databasePath)) {
        QFile created(databasePath);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
            return fail(errorMessage, QStringLiteral("Cannot create %1: %2").arg(databasePath, created.errorString()));
    }
    for (const QString &path : family(databasePath)) {
        if (QFile::exists(path) && !QFile::setPermissions(path, OwnerOnly))
            return fail(errorMessage, QStringLiteral("Cannot restrict the permissions of %1").arg(path));
    }
    return true;
}

} // namespace DatabaseFiles
