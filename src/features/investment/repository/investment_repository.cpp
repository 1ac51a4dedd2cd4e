#include "features/investment/repository/investment_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/ledger/ledger_tables.h"

namespace {

const QString investmentsTable = QStringLiteral("investments");

// The whole row of an edited holding: the id selects the row and is not rewritten; a missing
// code or share count is written as null so the stored one does not outlive the edit.
QJsonObject rowReplacing(const InvestmentModel &investment)
{
    QJsonObject row = investment.toJson();
    row.remove(QStringLiteral("id"));
    for (const QString &nullable : {QStringLiteral("fund_code"), QStringLiteral("shares")}) {
        if (!row.contains(nullable))
            row.insert(nullable, QJsonValue::Null);
    }
    return row;
}

} // namespace

InvestmentRepository::InvestmentRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{}

CollectionSource InvestmentRepository::watchInvestments() const
{
    return tableCollectionSource(m_client, LedgerTables::investments(), m_store);
}

QCoro::Task<> InvestmentRepository::addInvestment(InvestmentModel investment)
{
    QJsonObject row = investment.toJson();
    row.remove(QStringLiteral("id"));
    co_await m_client->from(investmentsTable).insert(row).execute();
}

QCoro::Task<> InvestmentRepository::updateInvestmentFull(InvestmentModel investment)
{
    if (!investment.id())
        throw AppError::invalidArgument(QStringLiteral("只能修改已保存的投资"));
    const QJsonObject row = rowReplacing(investment);
    co_await m_client->from(investmentsTable).update(row).eq(QStringLiteral("id"), *investment.id()).execute();
}

QCoro::Task<> InvestmentRepository::deleteInvestment(qint64 id)
{
    co_await m_client->from(investmentsTable).remove().eq(QStringLiteral("id"), id).execute();
}

QCoro::Task<> InvestmentRepository::updateAllInvestments(QList<InvestmentModel> investments)
{
    for (const InvestmentModel &investment : investments) {
        if (!investment.id())
            continue;
        QJsonObject row;
        row.insert(QStringLiteral("current_value"), investment.currentValue());
        row.insert(QStringLiteral("update_time"), investment.updateTime().toIsoText());
        co_await m_client->from(investmentsTable).update(row).eq(QStringLiteral("id"), *investment.id()).execute();
    }
}
