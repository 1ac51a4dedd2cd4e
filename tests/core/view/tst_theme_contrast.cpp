/*
 * Measures how readable the text colours of the light and dark palettes are. The first test checks
 * the tools themselves, composed and contrastRatio, on pairs with a known result; the second
 * applies them to every pair that textPairs returns for each palette. Text is blended over its
 * background before measuring, because a translucent colour has no contrast of its own.
 */
#include "core/view/theme_palette.h"

#include <QTest>

Q_DECLARE_METATYPE(TextOnBackground)

// Every text colour of both themes, on every background the program draws it on, reaches the
// WCAG AA contrast: 4.5:1, or 3:1 for large text.
class TestThemeContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratiosOfKnownColours_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
        // Blending gives 0.5 in each channel, a relative luminance of about 0.214, so the ratio is
        // (0.214 + 0.05) / (0 + 0.05) = 5.28.
        QTest::newRow("translucent white over black") << QColor::fromRgbF(1, 1, 1, 0.5) << QColor(Qt::black) << 5.28;
    }
    void ratiosOfKnownColours()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        const QColor opaqueB = b;
        const QColor seen = composed(a, opaqueB);
        // The expected ratios are rounded to two decimals, hence the tolerance.
        QVERIFY2(qAbs(contrastRatio(seen, opaqueB) - ratio) < 0.02,
                 qPrintable(QString::number(contrastRatio(seen, opaqueB))));
    }

    void everyTextReadable_data()
    {
        QTest::addColumn<TextOnBackground>("pair");
        for (const auto &[theme, palette] :
             {std::pair{"light", &ThemePalette::light()}, std::pair{"dark", &ThemePalette::dark()}}) {
            // The theme goes into the row name so that a failure tells which palette holds the
            // pair.
            for (const TextOnBackground &pair : textPairs(*palette))
                QTest::newRow(qPrintable(QString::fromLatin1(theme) + QStringLiteral(": ") + pair.name)) << pair;
        }
    }
    void everyTextReadable()
    {
        QFETCH(TextOnBackground, pair);
        // A translucent background would let an unknown colour through, and the ratio measured
        // below would then not be the one on screen.
        QCOMPARE(pair.background.alphaF(), 1.0);
        const double ratio = contrastRatio(composed(pair.text, pair.background), pair.background);
        const double needed = pair.large ? 3.0 : 4.5;
        QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1:1, needs %2:1").arg(ratio, 0, 'f', 2).arg(needed)));
    }
};

QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
