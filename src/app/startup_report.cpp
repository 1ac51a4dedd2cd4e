#include "app/startup_report.h"

#include "app/startup_timing.h"
#include "core/state/live_collection.h"
#include "core/state/observable_state.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

namespace {

// A start that takes longer than this is reported as stuck rather than waited for.
constexpr int giveUpAfterMs = 180000;

} // namespace

StartupReport::StartupReport(QQuickWindow *window, std::chrono::steady_clock::time_point origin, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_origin(origin)
{
    // afterAnimating comes on the interface thread right before a frame is synchronised.
    connect(m_window, &QQuickWindow::afterAnimating, this, &StartupReport::check);
    // Both below come where the scene is rendered: the render thread, or this one. A frame whose
    // synchronisation began after the data arrived shows it; an earlier frame still being
    // swapped meanwhile does not.
    connect(
        m_window, &QQuickWindow::afterSynchronizing, this,
        [this] {
            if (m_dataShown.load())
                m_syncedWithData = true;
        },
        Qt::DirectConnection);
    connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (!m_syncedWithData.load() || m_swappedWithData.exchange(true))
                return;
            const auto at = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                this, [this, at] { reportFirstDataFrame(at); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QTimer::singleShot(giveUpAfterMs, this, [this] { finish("gave-up", 3); });
}

void StartupReport::follow(QObject *states)
{
    m_states = states;
    check();
}

void StartupReport::check()
{
    if (!m_states)
        return;
    const QList<ObservableState *> states = m_states->findChildren<ObservableState *>(Qt::FindDirectChildrenOnly);
    for (ObservableState *state : states) {
        if (m_watched.contains(state))
            continue;
        m_watched.insert(state);
        connect(state, &ObservableState::changed, this, &StartupReport::check);
        if (auto *collection = qobject_cast<LiveCollection *>(state))
            connect(collection, &LiveCollection::settled, this, &StartupReport::check);
    }

    if (!m_firstFrameReported) {
        if (!m_dataShown.load() && allHoldValues(states)) {
            m_dataShown = true;
            m_window->update();
        }
        return;
    }
    for (ObservableState *state : states) {
        auto *collection = qobject_cast<LiveCollection *>(state);
        if (collection && !collection->isSettled())
            return;
    }
    finish("caught-up", 0);
}

bool StartupReport::allHoldValues(const QList<ObservableState *> &states) const
{
    if (states.isEmpty())
        return false;
    for (const ObservableState *state : states) {
        if (!state->hasValue())
            return false;
    }
    return true;
}

void StartupReport::reportFirstDataFrame(std::chrono::steady_clock::time_point at)
{
    StartupTiming::report("first-data-frame", m_origin, at);
    m_firstFrameReported = true;
    check();
}

void StartupReport::finish(const QByteArray &milestone, int exitCode)
{
    StartupTiming::report(milestone, m_origin);
    disconnect(m_window, nullptr, this, nullptr);
    m_states = nullptr;
    QCoreApplication::exit(exitCode);
}
