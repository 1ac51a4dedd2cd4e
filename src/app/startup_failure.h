#pragma once

#include <QString>

class QQmlEngine;
class QQuickWindow;

// Opens the window that says why the program cannot start (StartupFailure.qml): the reason,
// which says what to do, and where the user's data is. It needs no backend. Closing it asks
// the engine to quit. The caller owns the window; null when even this window cannot be made.
QQuickWindow *openStartupFailure(QQmlEngine &engine, const QString &reason, const QString &dataFolder);
