#include "features/transaction/services/transaction_export.h"

#include "core/export_service/export_service.h"
#include "features/transaction/services/transactions_csv.h"

namespace {
const QString fileName = QStringLiteral("transactions_export.csv");
} // namespace

TransactionExport::TransactionExport(ExportService &files)
    : m_files(files)
{}

QString TransactionExport::exportPath() const
{
    return m_files.pathOf(fileName);
}

QCoro::Task<> TransactionExport::exportTransactionsToCsv(QPointer<ExportHost> screen,
                                                         QList<TransactionModel> transactions,
                                                         QList<AccountModel> accounts)
{
    // The lists are copied into the builder, which runs on a worker thread.
    auto build = [transactions = std::move(transactions), accounts = std::move(accounts)] {
        return transactionsCsv(transactions, accounts);
    };
    return m_files.exportFile(screen, fileName, QStringLiteral("这是我的账单数据导出"), std::move(build));
}
