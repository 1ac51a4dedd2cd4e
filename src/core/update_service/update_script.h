#pragma once

#include <QString>

// The script that replaces the program's files once the program has ended, and restarts it.

// Windows command script ("update.bat"): waits, ends every process with the program's file
// name, unpacks the zip archive over the program folder with tar, restarts, deletes itself.
// Paths may be given with "/" or "\".
QString windowsUpdateScript(const QString &executablePath, const QString &archivePath);

// The command line after "cmd" that starts the Windows script in a console window of its own
// without waiting: /c start "" "<absolute script path with backslashes>".
QString windowsScriptLaunchArguments(const QString &absoluteScriptPath);

// POSIX shell script ("update.sh"), the same steps for a .tar.gz archive; the running program
// is ended by its process id.
QString linuxUpdateScript(const QString &executablePath, const QString &archivePath, qint64 processId);
