#pragma once

#include <QObject>
#include <QQmlEngine>

// How a screen's content sits in a window of any size: a readable width, centred, in a wide
// window (AppPage); cards in as many columns as the content's width holds; and the room a
// tab screen leaves below its last row so that it scrolls clear of the floating tab bar and
// of a floating button. Every screen asks here, so they all switch at the same widths.
class ContentLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int readableWidth READ readableWidth CONSTANT)
    Q_PROPERTY(int twoColumnWidth READ twoColumnWidth CONSTANT)
    Q_PROPERTY(int wideWidth READ wideWidth CONSTANT)
    Q_PROPERTY(int cardSpacing READ cardSpacing CONSTANT)
    Q_PROPERTY(int twoColumnsFrom READ twoColumnsFrom CONSTANT)
    Q_PROPERTY(int tabBarHeight READ tabBarHeight CONSTANT)
    Q_PROPERTY(int tabBarMargin READ tabBarMargin CONSTANT)
    Q_PROPERTY(int floatingButtonMargin READ floatingButtonMargin CONSTANT)
    Q_PROPERTY(int floatingButtonHeight READ floatingButtonHeight CONSTANT)
    Q_PROPERTY(int tabBarClearance READ tabBarClearance CONSTANT)
    Q_PROPERTY(int floatingButtonClearance READ floatingButtonClearance CONSTANT)

public:
    // The widest a screen of one column grows, one that lays out two, and a screen of cards.
    static constexpr int readableWidth() { return 640; }
    static constexpr int twoColumnWidth() { return 1040; }
    static constexpr int wideWidth() { return 1560; }
    // The narrowest a card gets: a phone screen's width.
    static constexpr int minCardWidth = 352;
    static constexpr int cardSpacing() { return 16; }
    // The narrowest content that holds two columns.
    static constexpr int twoColumnsFrom() { return 2 * minCardWidth + cardSpacing(); }

    // The floating tab bar (MainLayout): its height and its distance from the window's bottom.
    static constexpr int tabBarHeight() { return 64; }
    static constexpr int tabBarMargin() { return 24; }
    // A tab screen's floating button sits this far above the window's bottom, over the tab bar,
    // and is this tall.
    static constexpr int floatingButtonMargin() { return tabBarMargin() + tabBarHeight() + 12; }
    static constexpr int floatingButtonHeight() { return 56; }
    // The room below a tab screen's last row: clear of the tab bar, and clear of a floating
    // button as well.
    static constexpr int tabBarClearance() { return tabBarMargin() + tabBarHeight() + 16; }
    static constexpr int floatingButtonClearance() { return floatingButtonMargin() + floatingButtonHeight() + 16; }

    using QObject::QObject;

    // The number of card columns content this wide holds, at most maxColumns (0: no limit).
    Q_INVOKABLE static int columns(qreal width, int maxColumns = 0)
    {
        const int fitting = qMax(1, int((width + cardSpacing()) / (minCardWidth + cardSpacing())));
        return maxColumns > 0 ? qMin(fitting, maxColumns) : fitting;
    }
};
