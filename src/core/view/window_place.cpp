#include "core/view/window_place.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// How much of the title bar must be on a screen for the user to grab it and move the window.
constexpr QSize reachableTitleBar{80, 20};

QRect titleBar(const QRect &geometry)
{
    return QRect(geometry.x(), geometry.y() - WindowPlace::titleBarAllowance, geometry.width(),
                 WindowPlace::titleBarAllowance);
}

bool isReachableOn(const QRect &geometry, const QRect &screen)
{
    const QRect visible = titleBar(geometry).intersected(screen);
    return visible.width() >= std::min(reachableTitleBar.width(), geometry.width()) &&
        visible.height() >= reachableTitleBar.height();
}

// The geometry moved and shrunk until it and its title bar lie on the screen.
QRect fittedInto(QRect geometry, const QRect &screen)
{
    const QRect usable = screen.adjusted(0, WindowPlace::titleBarAllowance, 0, 0);
    geometry.setWidth(
        std::clamp(geometry.width(), std::min(WindowPlace::minimumSize.width(), usable.width()), usable.width()));
    geometry.setHeight(
        std::clamp(geometry.height(), std::min(WindowPlace::minimumSize.height(), usable.height()), usable.height()));
    geometry.moveLeft(std::clamp(geometry.left(), usable.left(), usable.right() + 1 - geometry.width()));
    geometry.moveTop(std::clamp(geometry.top(), usable.top(), usable.bottom() + 1 - geometry.height()));
    return geometry;
}

} // namespace

QString WindowPlace::toText() const
{
    const QJsonObject object{{QStringLiteral("x"), geometry.x()},
                             {QStringLiteral("y"), geometry.y()},
                             {QStringLiteral("width"), geometry.width()},
                             {QStringLiteral("height"), geometry.height()},
                             {QStringLiteral("maximized"), maximized}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<WindowPlace> WindowPlace::fromText(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const auto whole = [&object](const char *key) -> std::optional<int> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble() || value.toDouble() != double(value.toInt()))
            return std::nullopt;
        return value.toInt();
    };
    const auto x = whole("x"), y = whole("y"), width = whole("width"), height = whole("height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowPlace{QRect(*x, *y, *width, *height), object.value(QStringLiteral("maximized")).toBool()};
}

QRect WindowPlace::firstStart(const QRect &available)
{
    QRect geometry(QPoint(), preferredSize);
    geometry = fittedInto(geometry, available);
    const QRect usable = available.adjusted(0, titleBarAllowance, 0, 0);
    geometry.moveCenter(usable.center());
    return fittedInto(geometry, available);
}

WindowPlace WindowPlace::restore(const std::optional<WindowPlace> &saved, const QList<QRect> &screens,
                                 const QRect &primary)
{
    if (!saved)
        return {firstStart(primary), false};
    for (const QRect &screen : screens) {
        if (isReachableOn(saved->geometry, screen))
            return {fittedInto(saved->geometry, screen), saved->maximized};
    }
    return {firstStart(primary), saved->maximized};
}
