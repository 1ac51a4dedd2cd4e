#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>

// Whether the program draws its light or its dark theme. It follows the operating system's
// setting while the program runs; the command line can pin one for screenshots.
//
// A change while a window shows the theme is drawn as one cross-fade, so that every colour
// (backgrounds, text, cards, the tab bar, the controls' own) changes over the same
// transitionMs: the change is announced with changeRequested(), the window takes a picture of
// itself and calls applyChange(), and the picture fades out over the new colours (MyApp.qml).
// Without a window to draw it, or when the window does not answer, it applies at once.
class ThemeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor filled READ filled NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor box READ box NOTIFY darkChanged)
    Q_PROPERTY(QColor band READ band NOTIFY darkChanged)
    Q_PROPERTY(QColor segment READ segment NOTIFY darkChanged)
    Q_PROPERTY(QColor card READ card NOTIFY darkChanged)
    Q_PROPERTY(QColor cardHover READ cardHover NOTIFY darkChanged)
    Q_PROPERTY(QColor accentTint READ accentTint NOTIFY darkChanged)
    Q_PROPERTY(QColor field READ field NOTIFY darkChanged)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder NOTIFY darkChanged)
    Q_PROPERTY(QColor heroStart READ heroStart NOTIFY darkChanged)
    Q_PROPERTY(QColor heroEnd READ heroEnd NOTIFY darkChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY darkChanged)
    Q_PROPERTY(QColor tooltip READ tooltip NOTIFY darkChanged)
    Q_PROPERTY(QColor tooltipText READ tooltipText NOTIFY darkChanged)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)

public:
    enum class Mode { System, Light, Dark };

    static ThemeController *instance();
    static ThemeController *create(QQmlEngine *, QJSEngine *);

    void setMode(Mode mode);
    // The change announced by changeRequested(); nothing when none is waiting.
    Q_INVOKABLE void applyChange();

    bool dark() const { return m_dark; }
    QColor primary() const;
    // Behind white text and icons (filled buttons): the dark theme's primary is too pale for them.
    QColor filled() const { return m_dark ? QColor(0x1E, 0x88, 0xE5) : primary(); }
    // Cards, sheets and the tab bar: a step lighter than the background.
    QColor surface() const { return m_dark ? QColor(0x42, 0x42, 0x42) : QColor(0xFF, 0xFF, 0xFF); }

    // Shapes drawn straight on the page background:
    // an entry box, a keypad key, a chip, the band behind the entry screen's type tabs;
    QColor box() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.06) : QColor::fromRgbF(0, 0, 0, 0.04); }
    // the band behind a list's filter segments, and its day headers;
    QColor band() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor(0xF3, 0xF4, 0xF6); }
    // the chosen segment on that band;
    QColor segment() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.14) : QColor(0xFF, 0xFF, 0xFF); }
    // a list card, and the same card under the pointer;
    QColor card() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.04) : QColor(0xFF, 0xFF, 0xFF); }
    QColor cardHover() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.08) : QColor(0xF7, 0xF9, 0xFC); }
    // the light blue behind highlighted facts: a filter summary, an account badge, a row that
    // is switched on;
    QColor accentTint() const { return m_dark ? QColor(0x1A, 0x2A, 0x3D) : QColor(0xE3, 0xF2, 0xFD); }
    // a text field's box and its border when it does not have the focus.
    QColor field() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.05) : QColor::fromRgbF(0, 0, 0, 0.03); }
    QColor fieldBorder() const { return m_dark ? QColor::fromRgbF(1, 1, 1, 0.18) : QColor::fromRgbF(0, 0, 0, 0.15); }
    // The two ends of the blue gradient behind the net-worth card's white text.
    QColor heroStart() const { return m_dark ? QColor(0x1E, 0x3A, 0x5F) : QColor(0x15, 0x65, 0xC0); }
    QColor heroEnd() const { return m_dark ? QColor(0x0D, 0x21, 0x37) : QColor(0x42, 0xA5, 0xF5); }
    // The disc behind an icon drawn in `accent`: `lightDisc` in the light theme, the accent
    // itself faintly in the dark one.
    Q_INVOKABLE QColor disc(const QColor &accent, const QColor &lightDisc) const
    {
        if (!m_dark)
            return lightDisc;
        QColor tint = accent;
        tint.setAlphaF(0.2f);
        return tint;
    }
    // The soft shadow under a raised card: deeper on the dark background to be seen at all.
    QColor shadow() const { return m_dark ? QColor::fromRgbF(0, 0, 0, 0.45) : QColor::fromRgbF(0, 0, 0, 0.10); }
    // A chart's tooltip: a dark box with white text on the light theme, the reverse on the dark.
    QColor tooltip() const { return m_dark ? QColor(0xEC, 0xEF, 0xF1) : QColor(0x37, 0x47, 0x4F); }
    QColor tooltipText() const { return m_dark ? QColor(0x26, 0x32, 0x38) : QColor(0xFF, 0xFF, 0xFF); }
    int transitionMs() const { return 200; }

Q_SIGNALS:
    void darkChanged();
    void changeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ThemeController(QObject *parent = nullptr);
    void update();
    static bool systemPrefersDark();

    bool wantsDark() const;

    Mode m_mode = Mode::System;
    bool m_dark = false;
    QTimer m_changeDeadline; // applies a requested change that no window took up
};
