#include "core/store/preferences_store.h"

#include "core/errors/app_error.h"
#include "core/store/preference_file.h"

#include <QCoroFuture>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

// What a piece of file work hands back to the awaiting coroutine: its value, or the exception
// it threw, to be rethrown on the coroutine's own thread.
// The value of work that has none to give.
struct Done
{};

template<typename T>
struct Outcome
{
    T value{};
    std::exception_ptr error;
};

// Suspends the coroutine for good and keeps its handle, so that its frame, and the frames of
// the callers waiting on it, stay owned until the program ends instead of being lost.
struct ParkForever
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        static QMutex guard;
        static auto *const parked = new std::vector<std::coroutine_handle<>>; // never destroyed
        const QMutexLocker lock(&guard);
        parked->push_back(handle);
    }
    void await_resume() const noexcept {}
};

// The outcome of a queued read or write. A store destroyed meanwhile (a program or a test
// closing while a read is under way) resumes nobody: the callers' frames reach into the store
// and its owners, which are gone, so they stay suspended for good.
template<typename T>
QCoro::Task<T> outcomeOf(std::weak_ptr<const int> storeAlive, QFuture<Outcome<T>> pending)
{
    Outcome<T> outcome = co_await pending;
    if (storeAlive.expired())
        co_await ParkForever{};
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.value);
}

template<typename T>
std::optional<T> valueOfKind(const QString &key, std::optional<PreferenceValue> value)
{
    if (!value)
        return std::nullopt;
    if (auto *wanted = std::get_if<T>(&*value))
        return std::move(*wanted);
    const bool holdsText = !std::holds_alternative<QStringList>(*value);
    throw AppError::format(QStringLiteral("本地数据 “%1” 保存的是%2，不是%3")
                               .arg(key, holdsText ? QStringLiteral("文本") : QStringLiteral("文本列表"),
                                    holdsText ? QStringLiteral("文本列表") : QStringLiteral("文本")));
}

} // namespace

class PreferencesStore::Private
{
public:
    explicit Private(QString directory)
        : directory(std::move(directory))
    {
        // One worker runs all file work in the order it was started: writes to a key land in
        // order, so the last one wins, and a read started after a write sees that write.
        worker.setMaxThreadCount(1);
        // Queued first, so it cannot meet a write of this store half-way.
        worker.start([directory = this->directory] { PreferenceFile::removeLeftovers(directory); });
    }

    ~Private()
    {
        // Every started write reaches the disk before the store goes away.
        worker.waitForDone();
    }

    // Queues work on the key's file. Each operation calls this before its first co_await, so
    // the order of the calls is the order of the work. The work captures no part of the store.
    template<typename T>
    QFuture<Outcome<T>> enqueue(const QString &key, std::function<T(const PreferenceFile &)> work)
    {
        return QtConcurrent::run(&worker, [directory = directory, key, work = std::move(work)]() {
            Outcome<T> outcome;
            try {
                outcome.value = work(PreferenceFile(directory, key));
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
    }

    QFuture<Outcome<std::optional<PreferenceValue>>> enqueueRead(const QString &key, PreferenceFile::TextForm textForm)
    {
        return enqueue<std::optional<PreferenceValue>>(
            key, [textForm](const PreferenceFile &file) { return file.read(textForm); });
    }

    QFuture<Outcome<Done>> enqueueWrite(const QString &key, PreferenceValue value)
    {
        // The value is implicitly shared: handing it over copies no text on this thread, and
        // its UTF-8 form is made on the worker.
        return enqueue<Done>(key, [value = std::move(value)](const PreferenceFile &file) {
            file.write(value);
            return Done{};
        });
    }

    const QString directory;
    QThreadPool worker;
    // Expires with the store; the operations still waiting look at it when they resume.
    const std::shared_ptr<const int> alive = std::make_shared<const int>(0);
};

PreferencesStore::PreferencesStore(QString directory, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(std::move(directory)))
{}

PreferencesStore::~PreferencesStore() = default;

QString PreferencesStore::directory() const
{
    return d->directory;
}

QCoro::Task<std::optional<QString>> PreferencesStore::getString(QString key)
{
    auto value = co_await outcomeOf(d->alive, d->enqueueRead(key, PreferenceFile::TextForm::Decoded));
    co_return valueOfKind<QString>(key, std::move(value));
}

QCoro::Task<> PreferencesStore::setString(QString key, QString value)
{
    co_await outcomeOf(d->alive, d->enqueueWrite(key, std::move(value)));
}

QCoro::Task<std::optional<QByteArray>> PreferencesStore::getUtf8Text(QString key)
{
    auto value = co_await outcomeOf(d->alive, d->enqueueRead(key, PreferenceFile::TextForm::Utf8));
    const std::optional<Utf8Text> text = valueOfKind<Utf8Text>(key, std::move(value));
    co_return text ? std::optional(text->bytes) : std::nullopt;
}

QCoro::Task<> PreferencesStore::setUtf8Text(QString key, QByteArray utf8)
{
    Utf8Text text{std::move(utf8)};
    co_await outcomeOf(d->alive, d->enqueueWrite(key, std::move(text)));
}

QCoro::Task<std::optional<QStringList>> PreferencesStore::getStringList(QString key)
{
    auto value = co_await outcomeOf(d->alive, d->enqueueRead(key, PreferenceFile::TextForm::Decoded));
    co_return valueOfKind<QStringList>(key, std::move(value));
}

QCoro::Task<> PreferencesStore::setStringList(QString key, QStringList value)
{
    co_await outcomeOf(d->alive, d->enqueueWrite(key, std::move(value)));
}

QCoro::Task<> PreferencesStore::remove(QString key)
{
    co_await outcomeOf(d->alive, d->enqueue<Done>(key, [](const PreferenceFile &file) {
        file.remove();
        return Done{};
    }));
}
