#include "app/window_place_keeper.h"

#include "core/errors/app_error.h"
#include "core/logging/log_categories.h"
#include "core/store/preferences_store.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace {

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect primaryArea()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect(QPoint(), WindowPlace::preferredSize);
}

// A write that fails (a full disk) costs the user only the window's place: say so and go on.
QCoro::Task<> writePlace(PreferencesStore *preferences, QString text)
{
    try {
        co_await preferences->setString(QString::fromLatin1(WindowPlaceKeeper::preferenceKey), text);
    } catch (const AppError &error) {
        qCWarning(lcApp).noquote() << "Could not keep the window's place:" << error.message();
    }
}

} // namespace

WindowPlaceKeeper::WindowPlaceKeeper(QQuickWindow *window, PreferencesStore *preferences, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_preferences(preferences)
{
    m_window->setMinimumSize(WindowPlace::minimumSize);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(500);
    connect(&m_saveTimer, &QTimer::timeout, this, &WindowPlaceKeeper::saveNow);
    // The update installer ends the program without closing the window.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &WindowPlaceKeeper::saveNow);
}

WindowPlaceKeeper::~WindowPlaceKeeper()
{
    saveNow();
}

QCoro::Task<> WindowPlaceKeeper::restoreAndShow()
{
    QPointer<WindowPlaceKeeper> self(this);
    std::optional<WindowPlace> saved;
    try {
        const auto text = co_await m_preferences->getString(QString::fromLatin1(preferenceKey));
        if (text)
            saved = WindowPlace::fromText(*text);
    } catch (const AppError &error) {
        qCWarning(lcApp).noquote() << "The window's saved place could not be read:" << error.message();
    }
    if (!self || !m_window)
        co_return;

    m_saved = WindowPlace::restore(saved, availableAreas(), primaryArea());
    m_window->setGeometry(m_saved.geometry);
    if (m_saved.maximized)
        m_window->showMaximized();
    else
        m_window->show();
    track();
}

void WindowPlaceKeeper::showWithSize(const QSize &size)
{
    QRect geometry(QPoint(), size);
    geometry.moveCenter(primaryArea().center());
    m_window->setGeometry(geometry);
    m_window->show();
}

void WindowPlaceKeeper::track()
{
    m_tracking = true;
    for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(m_window, signal, &m_saveTimer, qOverload<>(&QTimer::start));
    connect(m_window, &QWindow::windowStateChanged, &m_saveTimer, qOverload<>(&QTimer::start));
}

void WindowPlaceKeeper::saveNow()
{
    m_saveTimer.stop();
    if (!m_tracking || !m_window)
        return;
    // Read once the window has settled: while it is being maximised, its geometry may already
    // be the screen's before its state says so.
    const Qt::WindowStates state = m_window->windowStates();
    // Full screen is for the moment, and a minimised window keeps the place it had.
    if (state & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    WindowPlace place = m_saved;
    place.maximized = state.testFlag(Qt::WindowMaximized);
    // The normal geometry is what the window returns to; a maximised one is the screen's.
    if (!place.maximized)
        place.geometry = m_window->geometry();
    if (place == m_saved)
        return;
    m_saved = place;
    writePlace(m_preferences, m_saved.toText());
}
