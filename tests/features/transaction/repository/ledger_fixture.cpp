#include "ledger_fixture.h"

#include "core/backend/backend_client.h"

using namespace Qt::StringLiterals;

namespace {

const QString password = u"secret-123"_s;

} // namespace

LedgerFixture::LedgerFixture(Route route)
{
    QUrl url = m_backend.server().url();
    if (route == Route::ThroughProxy) {
        m_proxy = std::make_unique<InterceptingProxy>(url);
        url = m_proxy->url();
    }
    m_client = std::make_unique<BackendClient>(url, m_backend.server().anonKey(), &m_credentials);
    m_email = signUpFresh(*m_client, password);
    m_store = std::make_unique<PreferencesStore>(m_preferencesDir.path());
}

LedgerFixture::~LedgerFixture() = default;

std::unique_ptr<BackendClient> LedgerFixture::signInElsewhere(MemoryCredentialStore *credentials)
{
    auto client = m_backend.client(credentials);
    const AuthResponse response = awaitOrFail(client->auth().signInWithPassword(m_email, password));
    if (!response.session)
        qFatal("sign-in opened no session");
    return client;
}

qint64 LedgerFixture::insertRow(const QString &table, const QJsonObject &row)
{
    return awaitOrFail(m_client->from(table).insert(row).select(u"id"_s).single()).value(u"id"_s).toInteger();
}

qint64 LedgerFixture::addAccount(const QString &name, double balance)
{
    return insertRow(u"accounts"_s, {{u"name"_s, name},
                                     {u"type"_s, u"default"_s},
                                     {u"balance"_s, balance},
                                     {u"created_time"_s, u"2026-01-01T00:00:00.000"_s},
                                     {u"updated_time"_s, u"2026-01-01T00:00:00.000"_s}});
}

qint64 LedgerFixture::addBudget(qint64 accountId, const QString &month, double usedAmount, double limitAmount)
{
    return insertRow(u"budgets"_s, {{u"month"_s, month},
                                    {u"account_id"_s, accountId},
                                    {u"limit_amount"_s, limitAmount},
                                    {u"used_amount"_s, usedAmount}});
}

double LedgerFixture::balance(qint64 accountId)
{
    return awaitOrFail(m_client->from(u"accounts"_s).select().eq(u"id"_s, accountId).single())
        .value(u"balance"_s)
        .toDouble();
}

double LedgerFixture::usedAmount(qint64 budgetId)
{
    return awaitOrFail(m_client->from(u"budgets"_s).select().eq(u"id"_s, budgetId).single())
        .value(u"used_amount"_s)
        .toDouble();
}

QJsonArray LedgerFixture::rows(const QString &table)
{
    return awaitOrFail(m_client->from(table).select().order(u"id"_s, false).list());
}

RecordTime localTime(int year, int month, int day, int hour, int minute)
{
    return RecordTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
}

void awaitOrFail(QCoro::Task<> task)
{
    if (const auto error = awaitFailure(std::move(task)))
        qFatal("unexpected failure: %s", qPrintable(error->message()));
}
