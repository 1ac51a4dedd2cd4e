#include "core/update_service/update_installer.h"

#include "core/errors/app_error.h"
#include "core/update_service/update_script.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

void SystemUpdateInstaller::startScript(const QString &scriptPath)
{
    QProcess process;
#ifdef Q_OS_WIN
    // cmd /c start "" "<script>": the script runs in a console window of its own. The
    // arguments are passed as written, since QProcess would escape the empty title's quotes.
    process.setProgram(QStringLiteral("cmd"));
    process.setNativeArguments(windowsScriptLaunchArguments(QDir(scriptPath).absolutePath()));
#else
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QDir(scriptPath).absolutePath()});
#endif
    if (!process.startDetached())
        throw AppError::invalidArgument(
            QStringLiteral("Cannot start the update script: %1").arg(process.errorString()));
}

void SystemUpdateInstaller::quit()
{
    QCoreApplication::exit(0);
}
