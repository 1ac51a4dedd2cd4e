#pragma once

#include "features/transaction/models/transaction_model.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// Booking the ticked rows of an import as one batch: how far it has come, and a cancel between
// two requests that leaves nothing half-booked. It reports how it ended; the screen then
// leaves, or goes back to its preview.
class ImportBookingState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the import screen's state.")
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)

public:
    struct Services
    {
        // ImportRepository::book: writes the batch, reporting each step, asking between two
        // whether to stop; false when stopped (and what was written deleted again).
        std::function<QCoro::Task<bool>(QString, QList<TransactionModel>, std::function<void(int)>,
                                        std::function<bool()>)>
            book;
        std::function<QCoro::Task<>()> refreshAllCaches;
        std::function<void()> restartCollections;
    };

    explicit ImportBookingState(Services services, QObject *parent = nullptr);
    ~ImportBookingState() override;

    double progress() const;
    QString progressText() const;
    bool cancelling() const { return m_cancelRequested; }

    // Books `transactions` as the batch `batchId`.
    void start(QString batchId, QList<TransactionModel> transactions);
    // Asks the booking to stop between two requests; what was written is deleted again.
    void cancel();

Q_SIGNALS:
    void changed();
    // All `count` transactions were booked (the caches are refreshed and the collections
    // restarted even when this object has gone by then).
    void booked(int count);
    // Stopped by a cancel: nothing is booked.
    void cancelled();
    void failed(const QString &error);

private:
    QCoro::Task<> run(QString batchId, QList<TransactionModel> transactions);

    Services m_services;
    int m_booked = 0;
    int m_toBook = 0;
    bool m_cancelRequested = false;
    // Set when this goes: a booking still running stops and deletes what it wrote.
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
};
