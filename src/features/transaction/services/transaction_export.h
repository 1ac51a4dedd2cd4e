#pragma once

#include "core/export_service/export_host.h"
#include "features/account/models/account_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

class ExportService;

// The ledger's CSV export: the whole ledger as "transactions_export.csv" (see transactionsCsv)
// in the temporary folder, handed to the share facility by the export service, which also
// shows a failure on the calling screen.
class TransactionExport
{
public:
    // The service must outlive the export.
    explicit TransactionExport(ExportService &files);

    QString exportPath() const;

    // Returns when the file is written and the share facility has returned, or when a failure
    // has been reported. The lists are taken in the order the screens show them.
    QCoro::Task<> exportTransactionsToCsv(QPointer<ExportHost> screen, QList<TransactionModel> transactions,
                                          QList<AccountModel> accounts);

private:
    ExportService &m_files;
};
