#pragma once

#include <QObject>
#include <QRect>
#include <QString>

// The screen an export was started from. The export anchors the share facility at it and
// reports a failure on it; once the screen is destroyed, the export shares and shows nothing.
class ExportHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The screen's area in window coordinates.
    virtual QRect shareAnchor() const = 0;
    // A transient message at the bottom of the window.
    virtual void showTransientMessage(const QString &text) = 0;
};
