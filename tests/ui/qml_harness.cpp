#include "qml_harness.h"

#include "app/demo_data.h"
#include "app/qml_modules.h"
#include "app/window_place_keeper.h"
#include "await_result.h"
#include "core/backend/backend_client.h"
#include "core/router/app_router.h"
#include "core/store/credential_store.h"
#include "core/view/app_context.h"
#include "recording_sharer.h"

#include <QQmlProperty>
#include <QQuickStyle>
#include <QTest>

namespace {

// The harness's credentials, kept across runs of the program; keeps nothing when told so.
class HarnessCredentialStore : public CredentialStore
{
public:
    HarnessCredentialStore(QHash<QString, QString> &entries, bool keeps)
        : m_entries(entries)
        , m_keeps(keeps)
    {}
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto found = m_entries.constFind(key);
        if (found == m_entries.cend())
            co_return std::nullopt;
        co_return *found;
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (m_keeps)
            m_entries.insert(key, value);
        co_return m_keeps;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_entries.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> &m_entries;
    bool m_keeps;
};

QQuickItem *findVisible(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible())
        return nullptr;
    // Children drawn later sit on top; search them first so the topmost screen wins.
    const auto children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem *found = findVisible(*it, objectName))
            return found;
    }
    return item->objectName() == objectName ? item : nullptr;
}

} // namespace

QmlHarness::QmlHarness(const QString &dataDir)
    : m_dataDir(dataDir.isEmpty() ? m_ownDataDir.path() : dataDir)
{
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled);
    QObject::connect(AppContext::instance(), &AppContext::messageRequested, AppContext::instance(),
                     [this](const QString &text) { m_messages.append(text); });
}

QmlHarness::~QmlHarness()
{
    QObject::disconnect(AppContext::instance(), &AppContext::messageRequested, nullptr, nullptr);
    m_placeKeeper.reset();
    m_engine.reset();
    m_root.reset();
}

bool QmlHarness::start()
{
    AppRoot::Options options;
    options.dataDir = m_dataDir;
    options.settings.updateServer = updateServer;
    options.settings.updatePublicKey = updatePublicKey;
    options.credentials = std::make_unique<HarnessCredentialStore>(m_credentials, credentialsKept);
    options.collectionRetryInterval = std::chrono::milliseconds(200);
    auto sharer = std::make_unique<RecordingSharer>();
    m_sharer = sharer.get();
    options.sharer = std::move(sharer);
    options.exportDirectory = m_dataDir;
    m_root = std::make_unique<AppRoot>(std::move(options));
    if (const auto failure = awaitFailure(m_root->start())) {
        qWarning().noquote() << "the program did not start:" << failure->message();
        return false;
    }

    m_engine = std::make_unique<QQmlApplicationEngine>();
    useQmlModules(*m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Pennyloft/MyApp.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    m_placeKeeper = std::make_unique<WindowPlaceKeeper>(m_window, m_root->preferences());
    if (windowSize)
        m_placeKeeper->showWithSize(*windowSize);
    else
        m_placeKeeper->restoreAndShow();
    return QTest::qWaitForWindowExposed(m_window);
}

bool QmlHarness::restart(const std::function<void()> &whileClosed)
{
    m_placeKeeper.reset();
    m_engine.reset();
    m_window = nullptr;
    m_root.reset();
    if (whileClosed)
        whileClosed();
    return start();
}

QString QmlHarness::location() const
{
    return m_root->router()->location();
}

QQuickItem *QmlHarness::find(const QString &objectName) const
{
    return findVisible(m_window->contentItem(), objectName);
}

QList<QQuickItem *> QmlHarness::findAllStartingWith(const QString &prefix) const
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->objectName().startsWith(prefix))
            found.append(item);
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(m_window->contentItem());
    return found;
}

QRectF QmlHarness::sceneRectOf(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QQuickItem *QmlHarness::waitFor(const QString &objectName, int timeoutMs) const
{
    QQuickItem *item = nullptr;
    waitUntil([&] { return (item = find(objectName)) != nullptr; }, timeoutMs);
    return item;
}

QString QmlHarness::text(const QString &objectName) const
{
    QQuickItem *item = find(objectName);
    return item ? QQmlProperty::read(item, QStringLiteral("text")).toString() : QString();
}

bool QmlHarness::waitUntil(const std::function<bool()> &condition, int timeoutMs) const
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool QmlHarness::click(const QString &objectName)
{
    const std::optional<QPoint> centre = settledCentre(objectName);
    if (!centre)
        return false;
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, *centre);
    return true;
}

std::optional<QRectF> QmlHarness::settledRect(const QString &objectName, int timeoutMs)
{
    QQuickItem *item = waitFor(objectName, timeoutMs);
    if (!item) {
        qWarning().noquote() << "no visible item" << objectName;
        return std::nullopt;
    }
    // Transitions have settled when three readings 40 ms apart agree (at most 4 s).
    QRectF rect = sceneRectOf(item);
    for (int settled = 0, tries = 0; settled < 3 && tries < 100; ++tries) {
        QTest::qWait(40);
        const QRectF now = sceneRectOf(item);
        settled = now == rect ? settled + 1 : 0;
        rect = now;
    }
    return rect;
}

std::optional<QPoint> QmlHarness::settledCentre(const QString &objectName)
{
    const std::optional<QRectF> rect = settledRect(objectName);
    if (!rect)
        return std::nullopt;
    return rect->center().toPoint();
}

bool QmlHarness::type(const QString &objectName, const QString &text)
{
    QQuickItem *item = waitFor(objectName);
    if (!item) {
        qWarning().noquote() << "no visible item" << objectName;
        return false;
    }
    item->forceActiveFocus();
    for (const QChar ch : text) {
        const auto key =
            ch.isLetterOrNumber() && ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, m_window, key, QString(ch), Qt::NoModifier);
    }
    return true;
}

bool QmlHarness::signUp(const QString &email, const QString &password)
{
    auto result = awaitResult(m_root->client()->auth().signUp(email, password));
    return result.index() == 0;
}

bool QmlHarness::startWithDemoLedger()
{
    return start() && signUp(QStringLiteral("lin@example.com"), QStringLiteral("secret-123")) &&
        !awaitFailure(seedDemoData(m_root->container(), m_root->client()));
}
