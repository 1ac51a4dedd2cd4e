#include "core/view/theme_controller.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QPalette>
#include <QSettings>

ThemeController *ThemeController::instance()
{
    static ThemeController *theme = new ThemeController(qApp);
    return theme;
}

ThemeController *ThemeController::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

ThemeController::ThemeController(QObject *parent)
    : QObject(parent)
{
    m_changeDeadline.setSingleShot(true);
    m_changeDeadline.setInterval(500);
    connect(&m_changeDeadline, &QTimer::timeout, this, &ThemeController::applyChange);
    qApp->installEventFilter(this);
    m_dark = wantsDark();
}

void ThemeController::setMode(Mode mode)
{
    m_mode = mode;
    update();
}

bool ThemeController::eventFilter(QObject *watched, QEvent *event)
{
    // The platform announces a changed light/dark setting with one of these on the application.
    if (watched == qApp && (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange))
        update();
    return QObject::eventFilter(watched, event);
}

bool ThemeController::wantsDark() const
{
    return m_mode == Mode::Dark || (m_mode == Mode::System && systemPrefersDark());
}

void ThemeController::update()
{
    if (wantsDark() == m_dark || m_changeDeadline.isActive())
        return;
    if (!isSignalConnected(QMetaMethod::fromSignal(&ThemeController::changeRequested))) {
        applyChange();
        return;
    }
    m_changeDeadline.start();
    Q_EMIT changeRequested();
}

void ThemeController::applyChange()
{
    m_changeDeadline.stop();
    const bool dark = wantsDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

bool ThemeController::systemPrefersDark()
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    // Desktop environments that switch to dark hand the application a dark palette.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
#endif
}
