#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the main window opens. The window keeps its place across runs: its normal (not
// maximised) geometry and whether it was maximised, as a small JSON text in the preferences
// store. Geometries are the window's content area, without the frame that the window manager
// draws around it.
struct WindowPlace
{
    QRect geometry;
    bool maximized = false;

    // The smallest window in which every screen still fits.
    static constexpr QSize minimumSize{360, 520};
    // A phone-shaped portrait window, the size the screens are designed at.
    static constexpr QSize preferredSize{440, 880};
    // Room kept above the content area for the window manager's title bar.
    static constexpr int titleBarAllowance = 40;

    QString toText() const;
    // Nothing for a text that is not a saved place (damaged, or from another version).
    static std::optional<WindowPlace> fromText(const QString &text);

    // First start: the preferred portrait window, shrunk to fit the screen's available area
    // (never taller than it) and centred on it.
    static QRect firstStart(const QRect &available);

    // The place to open at. A saved place whose title bar is on one of the screens (their
    // available areas) opens there, moved and shrunk as far as needed to lie wholly on that
    // screen; a place on no screen (a monitor that is no longer attached) opens as at first
    // start on the primary screen, maximised if it was.
    static WindowPlace restore(const std::optional<WindowPlace> &saved, const QList<QRect> &screens,
                               const QRect &primary);

    bool operator==(const WindowPlace &) const = default;
};
