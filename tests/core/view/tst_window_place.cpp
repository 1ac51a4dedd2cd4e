/*
 * Checks the three static steps that decide the main window's geometry: firstStart centres a
 * window in the available area, restore fits a saved place to the present screens, and fromText
 * reads a place back from its JSON text. They form a chain: text that cannot be read gives an
 * empty optional, and restore answers an empty optional with the first-start place. The rectangles
 * leave out the title bar, for which 40 pixels are kept free above the window.
 */
#include "core/view/window_place.h"

#include <QTest>

// QFETCH and addColumn carry values through the meta-type system, so both the plain and the
// optional type must be declared to it.
Q_DECLARE_METATYPE(WindowPlace)
Q_DECLARE_METATYPE(std::optional<WindowPlace>)

// Where the main window opens: first start on screens of every size, a saved place restored,
// moved back onto its screen, or given up when its screen is gone.
class TestWindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStart_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");

        // Horizontally (1920 - 440) / 2 = 740. Vertically the title bar takes 40 of 1040, and half
        // of the 1000 - 880 = 120 left over is 60, so the top is at 40 + 60 = 100.
        QTest::newRow("full HD: the preferred size, centred below the title bar")
            << QRect(0, 0, 1920, 1040) << QRect(740, 100, 440, 880);
        // Only 728 - 40 = 688 pixels remain below the title bar, less than the preferred 880, so
        // the height shrinks and the top sits at 40.
        QTest::newRow("1366x768 laptop with a panel: as tall as fits")
            << QRect(0, 0, 1366, 728) << QRect(463, 40, 440, 688);
        // The area does not start at 0, so its origin must be added: 1920 + (1280 - 440) / 2 =
        // 2340.
        QTest::newRow("a second screen right of the first") << QRect(1920, 0, 1280, 760) << QRect(2340, 40, 440, 720);
        // 560 - 40 = 520, which is exactly the minimum height that the last row of restore_data
        // grows a window to.
        QTest::newRow("800x600: the smallest window") << QRect(0, 0, 800, 560) << QRect(180, 40, 440, 520);
        // The width gives way to the 400 pixels there are, while the height keeps 880: the top is
        // 40 + (1200 - 40 - 880) / 2 = 180.
        QTest::newRow("a narrow portrait screen") << QRect(0, 0, 400, 1200) << QRect(0, 180, 400, 880);
    }
    void firstStart()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect geometry = WindowPlace::firstStart(available);
        QCOMPARE(geometry, expected);
        // Never taller than the screen, title bar included.
        QVERIFY(available.contains(geometry.adjusted(0, -WindowPlace::titleBarAllowance, 0, 0)));
    }

    void restore_data()
    {
        QTest::addColumn<std::optional<WindowPlace>>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<WindowPlace>("expected");

        const QRect primary(0, 0, 1920, 1040);
        const QRect right(1920, 0, 1280, 1024);
        const QRect firstStart(740, 100, 440, 880);

        QTest::newRow("nothing saved: first start")
            << std::optional<WindowPlace>() << QList<QRect>{primary} << WindowPlace{firstStart, false};
        QTest::newRow("saved on the primary screen")
            << std::optional(WindowPlace{QRect(100, 200, 600, 700), false}) << QList<QRect>{primary}
            << WindowPlace{QRect(100, 200, 600, 700), false};
        QTest::newRow("saved maximised on the second screen")
            << std::optional(WindowPlace{QRect(2000, 100, 500, 800), true}) << QList<QRect>{primary, right}
            << WindowPlace{QRect(2000, 100, 500, 800), true};
        // The saved rectangle is dropped but the maximised flag survives, so the two are decided
        // separately.
        QTest::newRow("the second screen is gone: first start on the primary, still maximised")
            << std::optional(WindowPlace{QRect(2000, 100, 500, 800), true}) << QList<QRect>{primary}
            << WindowPlace{firstStart, true};
        // With the top at 10, the title bar would start at 10 - 40 = -30, outside the screen,
        // where the user could not grab it.
        QTest::newRow("title bar above the top of every screen: first start")
            << std::optional(WindowPlace{QRect(100, 10, 500, 800), false}) << QList<QRect>{primary}
            << WindowPlace{firstStart, false};
        // The right edge would be at 1800 + 440 = 2240. The window keeps its size and moves left
        // to 1920 - 440 = 1480; the vertical position already fits.
        QTest::newRow("half over the right edge: moved back onto the screen")
            << std::optional(WindowPlace{QRect(1800, 100, 440, 880), false}) << QList<QRect>{primary}
            << WindowPlace{QRect(1480, 100, 440, 880), false};
        // The width of 1200 fits into 1366 and stays. The height is cut to 728 - 40 = 688, so the
        // window ends at the bottom of the screen.
        QTest::newRow("larger than the screen is now: shrunk to it")
            << std::optional(WindowPlace{QRect(0, 40, 1200, 1000), false}) << QList<QRect>{QRect(0, 0, 1366, 728)}
            << WindowPlace{QRect(0, 40, 1200, 688), false};
        // Both sides are raised to the minimum of 360 x 520 while the top left corner stays where
        // it was saved.
        QTest::newRow("smaller than the minimum: grown to it")
            << std::optional(WindowPlace{QRect(100, 100, 200, 300), false}) << QList<QRect>{primary}
            << WindowPlace{QRect(100, 100, 360, 520), false};
    }
    void restore()
    {
        QFETCH(std::optional<WindowPlace>, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(WindowPlace, expected);
        // The third argument is the primary screen, used when the saved place cannot be. Each data
        // row therefore lists the primary first and needs at least one screen.
        const WindowPlace place = WindowPlace::restore(saved, screens, screens.constFirst());
        QCOMPARE(place.geometry, expected.geometry);
        QCOMPARE(place.maximized, expected.maximized);
    }

    void savedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<WindowPlace>>("expected");

        // Round trip through toText and fromText. The negative x is valid: a screen left of the
        // primary has such coordinates.
        QTest::newRow("a place written by this version")
            << WindowPlace{QRect(-1200, 30, 500, 900), true}.toText()
            << std::optional(WindowPlace{QRect(-1200, 30, 500, 900), true});
        QTest::newRow("no maximised flag: not maximised")
            << R"({"x":1,"y":2,"width":400,"height":800})" << std::optional(WindowPlace{QRect(1, 2, 400, 800), false});
        // From here on the text is refused as a whole: one bad or missing number gives no place at
        // all, not a partly filled one.
        QTest::newRow("not JSON") << "440x880" << std::optional<WindowPlace>();
        QTest::newRow("a size missing") << R"({"x":1,"y":2,"width":400})" << std::optional<WindowPlace>();
        QTest::newRow("zero width") << R"({"x":1,"y":2,"width":0,"height":800})" << std::optional<WindowPlace>();
        // Coordinates must be whole numbers; 1.5 is neither rounded nor cut.
        QTest::newRow("a fraction") << R"({"x":1.5,"y":2,"width":400,"height":800})" << std::optional<WindowPlace>();
        QTest::newRow("a number as text")
            << R"({"x":"1","y":2,"width":400,"height":800})" << std::optional<WindowPlace>();
    }
    void savedText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<WindowPlace>, expected);
        QCOMPARE(WindowPlace::fromText(text), expected);
    }
};

QTEST_APPLESS_MAIN(TestWindowPlace)
#include "tst_window_place.moc"
