#include "app/restore_backup_command.h"

#include "app/app_root.h"
#include "server/local_server.h"
#include "server/storage/database_backups.h"

#include <QDateTime>
#include <QDir>
#include <QTextStream>

int restoreBackupCommand(const QString &backupPath, const QString &dataDir)
{
    const QString database = LocalServer::databasePath(AppRoot::backendDataDir(dataDir));
    const DatabaseBackups::Restored restored =
        DatabaseBackups::restore(database, QDir(backupPath).absolutePath(), QDateTime::currentDateTime());
    if (!restored.error.isEmpty()) {
        QTextStream(stderr) << "pennyloft: cannot restore the backup: " << restored.error << Qt::endl;
        return 1;
    }
    QTextStream out(stdout);
    out << "Restored " << QDir::toNativeSeparators(backupPath) << " as " << QDir::toNativeSeparators(database)
        << Qt::endl;
    if (!restored.replacedPath.isEmpty())
        out << "The database it replaced is now " << QDir::toNativeSeparators(restored.replacedPath) << Qt::endl;
    return 0;
}
