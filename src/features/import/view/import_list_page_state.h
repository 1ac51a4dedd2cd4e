#pragma once

#include "features/import/models/import_history.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class TransactionsProvider;

// The list of imports whose transactions are still in the ledger, newest first, with the time,
// source, row count and totals of each, and the undo of one.
class ImportListPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString undoing READ undoing NOTIFY changed)

public:
    struct Services
    {
        // The list the screen follows; without it (tests) setTransactions() gives the data.
        TransactionsProvider *transactions = nullptr;
        std::function<QCoro::Task<>(QString)> undoImport;
        std::function<QCoro::Task<>()> refreshAllCaches;
        std::function<void()> restartCollections;
    };

    // QML: the services the program installed (ScreenServices). Tests pass their own.
    explicit ImportListPageState(QObject *parent = nullptr);
    explicit ImportListPageState(Services services, QObject *parent = nullptr);

    void setTransactions(const QList<TransactionModel> &transactions);

    // Each import as {batchId, title, time, rows, totals, undoQuestion}.
    QVariantList entries() const;
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool isEmpty() const { return !m_loading && m_errorText.isEmpty() && m_entries.isEmpty(); }
    // The batch being undone, or empty.
    QString undoing() const { return m_undoing; }

    // The confirmation answered yes: removes the import's transactions and takes back their
    // effects on balances and budgets.
    Q_INVOKABLE void undo(const QString &batchId);

Q_SIGNALS:
    void changed();
    void message(const QString &text);

private:
    QCoro::Task<> runUndo(QString batchId);

    Services m_services;
    QList<ImportHistoryEntry> m_entries;
    bool m_loading = false;
    QString m_errorText;
    QString m_undoing;
};
