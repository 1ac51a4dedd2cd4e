#pragma once

#include <QString>

// `pennyloft --restore-backup FILE`: puts the backup in place of the embedded backend's
// database in the program's data folder, while the program is closed, and says on the console
// what it did (and where the replaced database is) or why it could not. Gives the exit code.
int restoreBackupCommand(const QString &backupPath, const QString &dataDir);
