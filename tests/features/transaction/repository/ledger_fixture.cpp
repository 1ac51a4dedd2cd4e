/*
 * Sets up a signed-in user on a local backend and offers blocking helpers that write and read that
 * user's rows. The constructor picks the address, signs up through the client and then opens the
 * preferences store. Helpers wait for their backend calls through awaitOrFail, so a failed request
 * ends the program instead of returning a made-up number.
 */
#include "ledger_fixture.h"

#include "core/backend/backend_client.h"

namespace {

// Shared by the sign-up in the constructor and the later sign-in from signInElsewhere, which must
// match.
const QString password = QStringLiteral("secret-123");

} // namespace

LedgerFixture::LedgerFixture(Route route)
{
    QUrl url = m_backend.server().url();
    if (route == Route::ThroughProxy) {
        // The proxy must exist before the client is built, because the client is given its
        // address, including the port chosen at run time.
        m_proxy = std::make_unique<InterceptingProxy>(url);
        url = m_proxy->url();
    }
    m_client = std::make_unique<BackendClient>(url, m_backend.server().anonKey(), &m_credentials);
    m_email = signUpFresh(*m_client, password);
    m_store = std::make_unique<PreferencesStore>(m_preferencesDir.path());
}

LedgerFixture::~LedgerFixture() = default;

// Uses the caller's credential store, which keeps this session apart from the fixture's own.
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
    // Asks for the new row's id in the same request, so no second query is needed to find it.
    return awaitOrFail(m_client->from(table).insert(row).select(QStringLiteral("id")).single())
        .value(QStringLiteral("id"))
        .toInteger();
}

qint64 LedgerFixture::addAccount(const QString &name, double balance)
{
    return insertRow(QStringLiteral("accounts"),
                     {{QStringLiteral("name"), name},
                      {QStringLiteral("type"), QStringLiteral("default")},
                      {QStringLiteral("balance"), balance},
                      {QStringLiteral("created_time"), QStringLiteral("2026-01-01T00:00:00.000")},
                      {QStringLiteral("updated_time"), QStringLiteral("2026-01-01T00:00:00.000")}});
}

qint64 LedgerFixture::addBudget(qint64 accountId, const QString &month, double usedAmount, double limitAmount)
{
    return insertRow(QStringLiteral("budgets"),
                     {{QStringLiteral("month"), month},
                      {QStringLiteral("account_id"), accountId},
                      {QStringLiteral("limit_amount"), limitAmount},
                      {QStringLiteral("used_amount"), usedAmount}});
}

double LedgerFixture::balance(qint64 accountId)
{
    // single() expects exactly one row, so an unknown id should surface as a failure and not as a
    // balance of 0.
    return awaitOrFail(m_client->from(QStringLiteral("accounts")).select().eq(QStringLiteral("id"), accountId).single())
        .value(QStringLiteral("balance"))
        .toDouble();
}

double LedgerFixture::usedAmount(qint64 budgetId)
{
    return awaitOrFail(m_client->from(QStringLiteral("budgets")).select().eq(QStringLiteral("id"), budgetId).single())
        .value(QStringLiteral("used_amount"))
        .toDouble();
}

QJsonArray LedgerFixture::rows(const QString &table)
{
    return awaitOrFail(m_client->from(table).select().order(QStringLiteral("id"), false).list());
}

RecordTime localTime(int year, int month, int day, int hour, int minute)
{
    return RecordTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
}

// The counterpart of the template for tasks without a value: there is nothing to return, so only a
// possible error is looked at.
void awaitOrFail(QCoro::Task<> task)
{
    if (const auto error = awaitFailure(std::move(task)))
        qFatal("unexpected failure: %s", qPrintable(error->message()));
}
