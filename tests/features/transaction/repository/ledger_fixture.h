#pragma once

#include "intercepting_proxy.h"
#include "local_backend.h"

#include "await_result.h"
#include "core/store/memory_credential_store.h"
#include "core/store/preferences_store.h"
#include "core/time/record_time.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

// The real local server with one freshly signed-up user, a client signed in as that user
// (straight to the server, or through an InterceptingProxy in front of it), an empty
// preferences store, and short-hands to put rows in and read numbers back.
class LedgerFixture
{
public:
    enum class Route
    {
        Direct,
        ThroughProxy
    };

    explicit LedgerFixture(Route route = Route::Direct);
    ~LedgerFixture();

    BackendClient &client() { return *m_client; }
    PreferencesStore &store() { return *m_store; }
    InterceptingProxy &proxy() { return *m_proxy; } // only on Route::ThroughProxy
    QString userId() const { return m_client->currentUserId(); }

    // Another installation signed in as the same user, straight to the server.
    std::unique_ptr<BackendClient> signInElsewhere(MemoryCredentialStore *credentials);

    qint64 addAccount(const QString &name, double balance);
    qint64 addBudget(qint64 accountId, const QString &month, double usedAmount, double limitAmount = 1000);
    qint64 insertRow(const QString &table, const QJsonObject &row);

    double balance(qint64 accountId);
    double usedAmount(qint64 budgetId);
    // The user's rows, lowest id first.
    QJsonArray rows(const QString &table);

private:
    LocalBackend m_backend;
    std::unique_ptr<InterceptingProxy> m_proxy;
    MemoryCredentialStore m_credentials;
    std::unique_ptr<BackendClient> m_client;
    QTemporaryDir m_preferencesDir;
    std::unique_ptr<PreferencesStore> m_store;
    QString m_email;
};

// A local wall-clock time, as the entry screen makes them.
RecordTime localTime(int year, int month, int day, int hour = 12, int minute = 0);

// Runs a task that must succeed; a failure ends the test program with the error's text.
template<typename T>
T awaitOrFail(QCoro::Task<T> task)
{
    auto result = awaitResult(std::move(task));
    if (auto *error = std::get_if<AppError>(&result))
        qFatal("unexpected failure: %s", qPrintable(error->message()));
    return std::get<T>(std::move(result));
}

void awaitOrFail(QCoro::Task<> task);
