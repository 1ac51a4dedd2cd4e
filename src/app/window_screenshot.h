#pragma once

#include <QObject>
#include <QString>

class QQuickWindow;

// Renders a window into a PNG once it has drawn its first frame and a delay has passed, so that
// entry animations have settled. Emits finished() with an error text, empty on success.
class WindowScreenshot : public QObject
{
    Q_OBJECT
public:
    WindowScreenshot(QQuickWindow *window, QString path, int delayMs, QObject *parent = nullptr);

Q_SIGNALS:
    void finished(const QString &error);

private:
    void capture();

    QQuickWindow *m_window;
    QString m_path;
    int m_delayMs;
};
