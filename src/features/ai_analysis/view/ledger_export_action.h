#pragma once

#include "core/export_service/export_host.h"
#include "core/view/app_context.h"
#include "features/account/models/account_model.h"
#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The ledger's CSV export as an action a control or a shortcut triggers: while the
// transactions or the accounts have no list yet it says "数据加载中，请稍后再试"; otherwise it
// exports both lists as they are, anchored at its screen, which also shows a failure.
class LedgerExportAction : public ExportHost
{
    Q_OBJECT
    QML_ELEMENT
    // The screen the export is started from.
    Q_PROPERTY(QQuickItem *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    struct Services
    {
        // The lists as they are now; nothing for a collection that has no list yet.
        std::function<std::optional<QList<TransactionModel>>()> currentTransactions;
        std::function<std::optional<QList<AccountModel>>()> currentAccounts;
        std::function<QCoro::Task<>(QPointer<ExportHost>, QList<TransactionModel>, QList<AccountModel>)>
            exportTransactionsToCsv;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit LedgerExportAction(QObject *parent = nullptr);
    LedgerExportAction(Services services, QObject *parent = nullptr);

    QQuickItem *screen() const { return m_screen; }
    void setScreen(QQuickItem *screen);
    bool running() const { return m_running; }

    // Does nothing while an export runs.
    Q_INVOKABLE void trigger();

    QRect shareAnchor() const override;
    void showTransientMessage(const QString &text) override;

Q_SIGNALS:
    void screenChanged();
    void runningChanged();
    void message(const QString &text, AppContext::Tone tone, int durationMs);

private:
    QCoro::Task<> run(QList<TransactionModel> transactions, QList<AccountModel> accounts);
    void setRunning(bool running);

    Services m_services;
    QPointer<QQuickItem> m_screen;
    bool m_running = false;
};
