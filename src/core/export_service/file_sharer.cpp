#include "core/export_service/file_sharer.h"

#include "core/errors/app_error.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

DesktopFileSharer::DesktopFileSharer(std::function<void(const QString &text)> notify)
    : m_notify(std::move(notify))
{}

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
    const QString shownPath = QDir::toNativeSeparators(file.absoluteFilePath());
    // The file is written by now: a failure names it, so the user can still find it.
    if (!fileManager.startDetached())
        throw AppError::invalidArgument(
            QStringLiteral("文件已写入 %1，但无法打开所在的文件夹: %2").arg(shownPath, fileManager.errorString()));
    if (m_notify)
        m_notify(QStringLiteral("已导出到 %1").arg(shownPath));
    co_return;
}
