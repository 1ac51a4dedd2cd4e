#include "core/export_service/export_service.h"

#include "core/errors/app_error.h"
#include "core/export_service/file_sharer.h"
#include "core/export_service/transactions_csv.h"
#include "core/store/private_files.h"

#include <QCoroFuture>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

// Builds and writes the file; gives the error's text, or nothing on success. Runs on a worker
// thread, so a ledger of many thousand rows does not hold up the window.
std::optional<QString> writeCsv(const QString &path, const QList<TransactionModel> &transactions,
                                const QList<AccountModel> &accounts)
{
    const QByteArray bytes = transactionsCsv(transactions, accounts);
    QSaveFile file(path);
    // The whole ledger: readable by the user alone, like the data it comes from.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(bytes) != bytes.size()
        || !file.commit())
        return QStringLiteral("无法写入 %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace

ExportService::ExportService(FileSharer &sharer, QString temporaryDirectory)
    : m_sharer(sharer)
    , m_temporaryDirectory(std::move(temporaryDirectory))
{
}

QString ExportService::exportPath() const
{
    return m_temporaryDirectory + QStringLiteral("/transactions_export.csv");
}

QCoro::Task<> ExportService::exportTransactionsToCsv(QPointer<ExportHost> screen,
                                                     QList<TransactionModel> transactions,
                                                     QList<AccountModel> accounts)
{
    try {
        co_await writeAndShare(screen, std::move(transactions), std::move(accounts));
    } catch (const AppError &error) {
        if (screen)
            screen->showTransientMessage(QStringLiteral("导出失败: ") + error.message());
    }
}

QCoro::Task<> ExportService::writeAndShare(QPointer<ExportHost> screen, QList<TransactionModel> transactions,
                                           QList<AccountModel> accounts)
{
    if (m_temporaryDirectory.isEmpty())
        throw AppError::invalidArgument(QStringLiteral("找不到临时文件夹"));
    const QString path = exportPath();

    // A named future: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<std::optional<QString>> writing = QtConcurrent::run(writeCsv, path, transactions, accounts);
    if (const std::optional<QString> writeError = co_await writing)
        throw AppError::format(*writeError);

    if (!screen)
        co_return;
    const QString shareText = QStringLiteral("这是我的账单数据导出");
    const QRect anchor = screen->shareAnchor();
    co_await m_sharer.shareFile(path, shareText, anchor);
}
