#include "app/window_screenshot.h"

#include <QImage>
#include <QQuickWindow>
#include <QTimer>

WindowScreenshot::WindowScreenshot(QQuickWindow *window, QString path, int delayMs, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_path(std::move(path))
    , m_delayMs(delayMs)
{
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_window, &QQuickWindow::frameSwapped, this, nullptr);
        QTimer::singleShot(m_delayMs, this, &WindowScreenshot::capture);
    });
    // A window that never draws (no display, no OpenGL) must not keep the program waiting.
    QTimer::singleShot(m_delayMs + 30000, this,
                       [this] { Q_EMIT finished(QStringLiteral("the window drew no frame within 30 seconds")); });
}

void WindowScreenshot::capture()
{
    const QImage image = m_window->grabWindow();
    if (image.isNull()) {
        Q_EMIT finished(QStringLiteral("the window could not be captured"));
        return;
    }
    if (!image.save(m_path, "PNG")) {
        Q_EMIT finished(QStringLiteral("could not write %1").arg(m_path));
        return;
    }
    Q_EMIT finished(QString());
}
