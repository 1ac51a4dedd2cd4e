#pragma once

#include <QObject>
#include <QQmlEngine>

// How a screen's content sits in a window of any size: a readable width, centred, in a wide
// window (AppPage), and two columns of cards where the content is wide enough for two cards
// side by side. Every screen that lays out columns asks columns(), so they all switch at the
// same width.
class ContentLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int readableWidth READ readableWidth CONSTANT)
    Q_PROPERTY(int twoColumnWidth READ twoColumnWidth CONSTANT)

public:
    // The widest a screen of one column grows, and the widest one that lays out two.
    static constexpr int readableWidth() { return 640; }
    static constexpr int twoColumnWidth() { return 1040; }
    // The narrowest content that holds two columns: two cards of a phone screen's width.
    static constexpr int twoColumnsFrom = 720;

    using QObject::QObject;

    // The number of columns for content this wide: 2 from twoColumnsFrom on, else 1.
    Q_INVOKABLE static int columns(qreal width) { return width >= twoColumnsFrom ? 2 : 1; }
};
