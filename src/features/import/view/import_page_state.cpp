/*
 * Takes an import from the file to the booking, one stage at a time. openFile() starts runOpen(),
 * which reads the bill, the saved choices and the category lists, then stops at the column stage
 * or goes on to runPreview(); confirmColumns() leads there too. startImport() hands the preview's
 * transactions to the booking part, whose signals bring the preview back or announce the result.
 * m_stage decides which calls are accepted, and m_choices carries the remembered choices from step
 * to step.
 */
#include "features/import/view/import_page_state.h"

#include "core/errors/app_error.h"
#include "core/ledger/transaction_types.h"
#include "core/view/screen_services.h"
#include "features/import/models/import_batch_id.h"
#include "features/import/repository/import_repository.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

namespace {

ImportBookingState::Services bookingServices(const ImportPageState::Services &services)
{
    // The closure keeps a copy of the pointer and no reference to the services struct, so the
    // repository has to outlive the booking.
    ImportRepository *repository = services.repository;
    return {
        .book =
            [repository](QString batchId, QList<TransactionModel> transactions, std::function<void(int)> progress,
                         std::function<bool()> cancelled) {
                return repository->book(std::move(batchId), std::move(transactions), std::move(progress),
                                        std::move(cancelled));
            },
        .refreshAllCaches = services.refreshAllCaches,
        .restartCollections = services.restartCollections,
    };
}

} // namespace

ImportPageState::ImportPageState(QObject *parent)
    : ImportPageState(ScreenServices<ImportPageState>::take(), parent)
{}

// m_services is declared before the parts and so is initialised first. They read from it because
// the parameter has been moved from by then.
ImportPageState::ImportPageState(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_file(this)
    , m_preview(m_services.createAccount, this)
    , m_booking(bookingServices(m_services), this)
{
    connect(&m_preview, &ImportPreviewState::message, this, &ImportPageState::message);
    connect(&m_preview, &ImportPreviewState::choicesEdited, this, &ImportPageState::rememberChoices);
    // Failing and cancelling leave m_preview as it is, so the rows and the changes made to them
    // are still there for another try.
    connect(&m_booking, &ImportBookingState::failed, this, [this](const QString &error) {
        setStage(Stage::Preview);
        Q_EMIT message(QStringLiteral("导入失败: ") + error);
    });
    connect(&m_booking, &ImportBookingState::cancelled, this, [this] {
        setStage(Stage::Preview);
        Q_EMIT message(QStringLiteral("已取消导入，没有记入任何交易"));
    });
    connect(&m_booking, &ImportBookingState::booked, this, [this](int count) {
        Q_EMIT message(QStringLiteral("已导入 %1 笔交易").arg(count));
        Q_EMIT imported();
    });
}

void ImportPageState::setStage(Stage stage)
{
    // changed goes out even when the stage stays the same, because it also publishes m_errorText:
    // choosing another file after a failed read goes from Choose to Choose, yet the old error has
    // to leave the screen.
    m_stage = stage;
    m_preview.setEditable(stage == Stage::Preview);
    Q_EMIT changed();
}

void ImportPageState::fail(const QString &error)
{
    m_errorText = error;
    // A bank file whose rows do not read under the chosen columns goes back to the columns.
    setStage(m_file.needsColumns() ? Stage::Columns : Stage::Choose);
}

void ImportPageState::rememberChoices()
{
    if (const ImportPreview *preview = m_preview.preview())
        m_choices = preview->choices();
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the temporary closure at the end of the statement. The save is not
    // awaited and does not touch this object, so it may finish after the screen is gone.
    [](ImportRepository *repository, ImportChoices choices) -> QCoro::Task<> {
        try {
            co_await repository->saveChoices(std::move(choices));
        } catch (const AppError &) {
            // Only a convenience for the next file.
        }
    }(m_services.repository, m_choices);
}

// --- Opening a file ---

void ImportPageState::openFile(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
    if (path.isEmpty() || m_stage == Stage::Booking || m_stage == Stage::Loading)
        return;
    runOpen(path);
}

void ImportPageState::chooseAnotherFile()
{
    if (m_stage == Stage::Booking)
        return;
    m_file.clear();
    m_preview.clear();
    m_errorText.clear();
    setStage(Stage::Choose);
}

QCoro::Task<> ImportPageState::runOpen(QString path)
{
    // This object can be destroyed during a wait; self is null then, and no member may be touched.
    QPointer<ImportPageState> self(this);
    m_errorText.clear();
    m_preview.clear();
    setStage(Stage::Loading);
    try {
        ImportFileState::Bill bill = co_await ImportFileState::read(path);
        if (!self)
            co_return;
        ImportChoices choices = co_await m_services.repository->loadChoices();
        if (!self)
            co_return;
        QStringList expense = co_await m_services.categories(TransactionTypes::expense);
        QStringList income = co_await m_services.categories(TransactionTypes::income);
        if (!self)
            co_return;
        // Stored only once all the reads have succeeded, and before m_file.show(), which takes the
        // choices.
        m_choices = std::move(choices);
        m_file.show(std::move(bill), m_choices);
        m_preview.setCategories(std::move(expense), std::move(income));
    } catch (const AppError &error) {
        if (self)
            fail(error.message());
        co_return;
    }
    if (m_file.needsColumns()) {
        setStage(Stage::Columns);
        co_return;
    }
    co_await runPreview();
}

// --- The column stage ---

void ImportPageState::confirmColumns()
{
    if (m_stage != Stage::Columns || !m_file.hasTable())
        return;
    if (const std::optional<QString> missing = m_file.mapping().missingChoice()) {
        Q_EMIT message(*missing);
        return;
    }
    // The preview was cleared when the file was opened, so rememberChoices() finds none and saves
    // m_choices with this mapping in it.
    m_choices.columns.insert(m_file.headerKey(), m_file.mapping());
    rememberChoices();
    runPreview();
}

// --- The preview ---

QCoro::Task<> ImportPageState::runPreview()
{
    QPointer<ImportPageState> self(this);
    m_errorText.clear();
    setStage(Stage::Loading);
    std::unique_ptr<ImportPreview> preview;
    try {
        ParsedBill bill = co_await m_file.parse();
        if (!self)
            co_return;
        QList<AccountModel> accounts = co_await m_services.repository->accounts();
        if (!self)
            co_return;
        QList<DuplicateFinder::Entry> booked = co_await m_services.repository->bookedEntries();
        if (!self)
            co_return;
        preview = std::make_unique<ImportPreview>(std::move(bill), std::move(accounts), m_choices, std::move(booked));
    } catch (const AppError &error) {
        if (self)
            fail(error.message());
        co_return;
    }
    m_preview.show(std::move(preview));
    setStage(Stage::Preview);
}

// --- Booking ---

void ImportPageState::startImport()
{
    const ImportPreview *preview = m_preview.preview();
    if (m_stage != Stage::Preview || !preview)
        return;
    if (const std::optional<QString> blocker = preview->blocker()) {
        Q_EMIT message(*blocker);
        return;
    }
    const QList<TransactionModel> transactions = preview->transactions();
    const QString batchId = ImportBatchId::make(preview->bill().format, QDateTime::currentDateTime());
    rememberChoices();
    // The stage changes before the start: a failed or cancelled signal sent from within start()
    // sets it back to Preview, and Booking set afterwards would overwrite that.
    setStage(Stage::Booking);
    m_booking.start(batchId, transactions);
}

void ImportPageState::cancelImport()
{
    if (m_stage == Stage::Booking)
        m_booking.cancel();
}
