#include "features/import/view/import_booking_state.h"

#include "core/errors/app_error.h"
#include "core/logging/log_categories.h"

#include <QPointer>

ImportBookingState::ImportBookingState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

ImportBookingState::~ImportBookingState()
{
    *m_gone = true;
}

double ImportBookingState::progress() const
{
    return m_toBook > 0 ? double(m_booked) / m_toBook : 0;
}

QString ImportBookingState::progressText() const
{
    if (m_cancelRequested)
        return QStringLiteral("正在取消…");
    return QStringLiteral("已写入 %1 / %2 笔").arg(m_booked).arg(m_toBook);
}

void ImportBookingState::start(QString batchId, QList<TransactionModel> transactions)
{
    m_toBook = static_cast<int>(transactions.size());
    m_booked = 0;
    m_cancelRequested = false;
    Q_EMIT changed();
    run(std::move(batchId), std::move(transactions));
}

void ImportBookingState::cancel()
{
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    Q_EMIT changed();
}

QCoro::Task<> ImportBookingState::run(QString batchId, QList<TransactionModel> transactions)
{
    QPointer<ImportBookingState> self(this);
    const Services services = m_services;
    const int count = static_cast<int>(transactions.size());
    std::function<void(int)> progress = [self](int written) {
        if (self) {
            self->m_booked = written;
            Q_EMIT self->changed();
        }
    };
    // A screen that goes away mid-way cancels: nothing is left half-booked behind it.
    std::function<bool()> stop = [self, gone = m_gone] { return *gone || !self || self->m_cancelRequested; };
    bool written = false;
    try {
        written = co_await services.book(batchId, transactions, std::move(progress), std::move(stop));
    } catch (const AppError &error) {
        if (self) {
            m_cancelRequested = false;
            Q_EMIT changed();
            Q_EMIT failed(error.message());
        }
        co_return;
    }
    if (written) {
        // The booking is done whether or not the screen is still there. A cache that cannot be
        // refreshed now is read again by the restarted collections; the import itself stands.
        try {
            co_await services.refreshAllCaches();
        } catch (const AppError &error) {
            qCWarning(lcImport).noquote()
                << "The offline data could not be refreshed after an import:" << error.message();
        }
        services.restartCollections();
    }
    if (!self)
        co_return;
    m_cancelRequested = false;
    if (!written) {
        Q_EMIT changed();
        Q_EMIT cancelled();
        co_return;
    }
    Q_EMIT booked(count);
}
