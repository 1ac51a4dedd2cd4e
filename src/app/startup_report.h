#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <chrono>

class QQuickWindow;
class ObservableState;

// For the start-up benchmark (StartupTiming): reports the first frame that shows the screen's
// data, then the moment the program has caught up with the backend, and quits.
//
// The screen's data is every observable state that the program has created so far: they are
// created when a screen first shows them, so at the first frame they are the shown screen's.
// A frame shows the data when all of them held a value before it was synchronised with the
// scene. The program has caught up once every live collection has converted a list from its
// backend stream and saved it as its snapshot; the peak memory of that line covers the whole
// start, snapshot encoding included.
class StartupReport : public QObject
{
    Q_OBJECT
public:
    StartupReport(QQuickWindow *window, std::chrono::steady_clock::time_point origin, QObject *parent = nullptr);

    // The owner of the program's states (their QObject parent); may arrive after the window.
    void follow(QObject *states);

private:
    void check();
    bool allHoldValues(const QList<ObservableState *> &states) const;
    void reportFirstDataFrame(std::chrono::steady_clock::time_point at);
    void finish(const QByteArray &milestone, int exitCode);

    QQuickWindow *m_window;
    std::chrono::steady_clock::time_point m_origin;
    QPointer<QObject> m_states;
    QSet<ObservableState *> m_watched;
    bool m_firstFrameReported = false;
    // Set on the interface thread once the states hold values; read where frames are
    // synchronised and swapped (the render thread, or this one).
    std::atomic<bool> m_dataShown = false;
    std::atomic<bool> m_syncedWithData = false;
    std::atomic<bool> m_swappedWithData = false;
};
