#include "features/investment/repository/investment_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/ledger/ledger_tables.h"

using namespace Qt::StringLiterals;

namespace {

const QString investmentsTable = u"investments"_s;

// The whole row of an edited holding: the id selects the row and is not rewritten; a missing
// code or share count is written as null so the stored one does not outlive the edit.
QJsonObject rowReplacing(const InvestmentModel &investment)
{
    QJsonObject row = investment.toJson();
    row.remove(u"id"_s);
    for (const QString &nullable : {u"fund_code"_s, u"shares"_s}) {
        if (!row.contains(nullable))
            row.insert(nullable, QJsonValue::Null);
    }
    return row;
}

} // namespace

InvestmentRepository::InvestmentRepository(BackendClient *client, PreferencesStore *store)
    : m_client(client)
    , m_store(store)
{
}

CollectionSource InvestmentRepository::watchInvestments() const
{
    return tableCollectionSource(m_client, LedgerTables::investments(), m_store);
}

QCoro::Task<> InvestmentRepository::addInvestment(InvestmentModel investment)
{
    QJsonObject row = investment.toJson();
    row.remove(u"id"_s);
    co_await m_client->from(investmentsTable).insert(row).execute();
}

QCoro::Task<> InvestmentRepository::updateInvestmentFull(InvestmentModel investment)
{
    if (!investment.id())
        throw AppError::invalidArgument(u"只能修改已保存的投资"_s);
    const QJsonObject row = rowReplacing(investment);
    co_await m_client->from(investmentsTable).update(row).eq(u"id"_s, *investment.id()).execute();
}

QCoro::Task<> InvestmentRepository::deleteInvestment(qint64 id)
{
    co_await m_client->from(investmentsTable).remove().eq(u"id"_s, id).execute();
}

QCoro::Task<> InvestmentRepository::updateAllInvestments(QList<InvestmentModel> investments)
{
    for (const InvestmentModel &investment : investments) {
        if (!investment.id())
            continue;
        QJsonObject row;
        row.insert(u"current_value"_s, investment.currentValue());
        row.insert(u"update_time"_s, investment.updateTime().toIsoText());
        co_await m_client->from(investmentsTable).update(row).eq(u"id"_s, *investment.id()).execute();
    }
}
