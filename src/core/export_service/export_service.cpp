#include "core/export_service/export_service.h"

#include "core/errors/app_error.h"
#include "core/export_service/file_sharer.h"
#include "core/store/private_files.h"

#include <QCoroFuture>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

// Builds and writes the file; gives the error's text, or nothing on success. Runs on a worker
// thread.
std::optional<QString> buildAndWrite(const QString &path, const std::function<QByteArray()> &build)
{
    const QByteArray bytes = build();
    QSaveFile file(path);
    // An export holds the user's data: readable by the user alone, like the data it comes from.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(bytes) != bytes.size() ||
        !file.commit())
        return QStringLiteral("无法写入 %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace

ExportService::ExportService(FileSharer &sharer, QString temporaryDirectory)
    : m_sharer(sharer)
    , m_temporaryDirectory(std::move(temporaryDirectory))
{}

QString ExportService::pathOf(const QString &fileName) const
{
    return m_temporaryDirectory + u'/' + fileName;
}

QCoro::Task<> ExportService::exportFile(QPointer<ExportHost> screen, QString fileName, QString shareText,
                                        std::function<QByteArray()> build)
{
    try {
        co_await writeAndShare(screen, std::move(fileName), std::move(shareText), std::move(build));
    } catch (const AppError &error) {
        if (screen)
            screen->showTransientMessage(QStringLiteral("导出失败: ") + error.message());
    }
}

QCoro::Task<> ExportService::writeAndShare(QPointer<ExportHost> screen, QString fileName, QString shareText,
                                           std::function<QByteArray()> build)
{
    if (m_temporaryDirectory.isEmpty())
        throw AppError::invalidArgument(QStringLiteral("找不到临时文件夹"));
    const QString path = pathOf(fileName);

    if (const std::optional<QString> writeError = co_await QtConcurrent::run(buildAndWrite, path, build))
        throw AppError::format(*writeError);

    if (!screen)
        co_return;
    const QRect anchor = screen->shareAnchor();
    co_await m_sharer.shareFile(path, shareText, anchor);
}
