#pragma once

#include "core/view/window_place.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

class PreferencesStore;
class QQuickWindow;

// Opens the main window where the user left it and remembers where that is: the normal
// geometry and the maximised state go to the preferences store (key window_geometry) a
// moment after the window stops moving, and at once when the program quits.
class WindowPlaceKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr auto preferenceKey = "window_geometry";

    WindowPlaceKeeper(QQuickWindow *window, PreferencesStore *preferences, QObject *parent = nullptr);
    ~WindowPlaceKeeper() override;

    // Shows the window at its saved place, or as at first start (see WindowPlace::restore),
    // and from then on keeps its place.
    QCoro::Task<> restoreAndShow();
    // Shows the window with this size, centred, and keeps nothing (screenshots, tests).
    void showWithSize(const QSize &size);

    // Writes the place now if it differs from the one last written or restored.
    void saveNow();

private:
    void track();

    QPointer<QQuickWindow> m_window;
    PreferencesStore *m_preferences;
    // The place last written or restored; its geometry is the normal one while maximised.
    WindowPlace m_saved;
    QTimer m_saveTimer;
    // Only a window shown at its kept place is kept (not one of a given size).
    bool m_tracking = false;
};
