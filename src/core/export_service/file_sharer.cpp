#include "core/export_service/file_sharer.h"

#include "core/errors/app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QCoro::Task<> DesktopFileSharer::shareFile(QString path, QString text, QRect anchor)
{
    Q_UNUSED(text)
    Q_UNUSED(anchor)
    const QFileInfo file(path);
    QProcess fileManager;
#if defined(Q_OS_WIN)
    // Explorer opens the folder with the file selected; it takes the path quoted after "/select,".
    fileManager.setProgram(QStringLiteral("explorer.exe"));
    fileManager.setNativeArguments(
        QStringLiteral("/select,\"%1\"").arg(QDir::toNativeSeparators(file.absoluteFilePath())));
#elif defined(Q_OS_MACOS)
    fileManager.setProgram(QStringLiteral("open"));
    fileManager.setArguments({QStringLiteral("-R"), file.absoluteFilePath()});
#else
    fileManager.setProgram(QStringLiteral("xdg-open"));
    fileManager.setArguments({file.absolutePath()});
#endif
    if (!fileManager.startDetached())
        throw AppError::invalidArgument(
            QStringLiteral("无法打开文件所在的文件夹: %1").arg(fileManager.errorString()));
    co_return;
}
