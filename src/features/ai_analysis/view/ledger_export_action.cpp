/*
 * Runs one CSV export at a time and reports its progress and messages through signals. A trigger
 * takes both lists, hands them to the export function together with this object as its host, and
 * the host overrides answer where to anchor the share sheet and how to show a failure.
 */
#include "features/ai_analysis/view/ledger_export_action.h"

#include "core/view/screen_services.h"

LedgerExportAction::LedgerExportAction(QObject *parent)
    : LedgerExportAction(ScreenServices<LedgerExportAction>::take(), parent)
{}

LedgerExportAction::LedgerExportAction(Services services, QObject *parent)
    : ExportHost(parent)
    , m_services(std::move(services))
{}

void LedgerExportAction::setScreen(QQuickItem *screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    Q_EMIT screenChanged();
}

void LedgerExportAction::trigger()
{
    if (m_running)
        return;
    std::optional<QList<TransactionModel>> transactions = m_services.currentTransactions();
    std::optional<QList<AccountModel>> accounts = m_services.currentAccounts();
    if (!transactions || !accounts) {
        Q_EMIT message(QStringLiteral("数据加载中，请稍后再试"), AppContext::Tone::Warning, 4000);
        return;
    }
    run(std::move(*transactions), std::move(*accounts));
}

QCoro::Task<> LedgerExportAction::run(QList<TransactionModel> transactions, QList<AccountModel> accounts)
{
    // The action can be destroyed while the export is awaited; the pointer then reads null and no
    // member is touched afterwards.
    QPointer<LedgerExportAction> self(this);
    // Set before the export starts, so that a second trigger returns early.
    setRunning(true);
    QCoro::Task<> exporting = m_services.exportTransactionsToCsv(this, std::move(transactions), std::move(accounts));
    co_await std::move(exporting);
    if (self)
        setRunning(false);
}

void LedgerExportAction::setRunning(bool running)
{
    m_running = running;
    Q_EMIT runningChanged();
}

QRect LedgerExportAction::shareAnchor() const
{
    // The pointer clears itself when the screen item is destroyed, and the anchor is then an empty
    // rectangle.
    if (!m_screen)
        return {};
    return m_screen->mapRectToScene(QRectF(0, 0, m_screen->width(), m_screen->height())).toRect();
}

void LedgerExportAction::showTransientMessage(const QString &text)
{
    Q_EMIT message(text, AppContext::Tone::Error, 4000);
}
