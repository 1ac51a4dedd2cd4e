#pragma once

#include "core/export_service/export_host.h"
#include "features/account/models/account_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

class FileSharer;

// Writes the whole ledger as "transactions_export.csv" in the temporary folder and hands the
// file to the share facility. A failure is shown on the calling screen as "导出失败: " and
// the error's text; success is reported to nobody.
class ExportService
{
public:
    // temporaryDirectory: where the file goes (the system's temporary folder in the program).
    ExportService(FileSharer &sharer, QString temporaryDirectory);

    QString exportPath() const;

    // Returns when the file is written and the share facility has returned, or when a failure
    // has been reported. The lists are taken in the order the screens show them.
    QCoro::Task<> exportTransactionsToCsv(QPointer<ExportHost> screen, QList<TransactionModel> transactions,
                                          QList<AccountModel> accounts);

private:
    QCoro::Task<> writeAndShare(QPointer<ExportHost> screen, QList<TransactionModel> transactions,
                                QList<AccountModel> accounts);

    FileSharer &m_sharer;
    QString m_temporaryDirectory;
};
