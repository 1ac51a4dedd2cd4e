#pragma once

#include "core/view/theme_palette.h"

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
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor dialog READ dialog NOTIFY darkChanged)
    Q_PROPERTY(QColor text READ text NOTIFY darkChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor filled READ filled NOTIFY darkChanged)
    Q_PROPERTY(QColor onFilled READ onFilled NOTIFY darkChanged)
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
    Q_PROPERTY(QColor warmStart READ warmStart NOTIFY darkChanged)
    Q_PROPERTY(QColor warmEnd READ warmEnd NOTIFY darkChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY darkChanged)
    Q_PROPERTY(QColor tooltip READ tooltip NOTIFY darkChanged)
    Q_PROPERTY(QColor tooltipText READ tooltipText NOTIFY darkChanged)
    Q_PROPERTY(QColor error READ error NOTIFY darkChanged)
    Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
    Q_PROPERTY(QColor cashback READ cashback NOTIFY darkChanged)
    Q_PROPERTY(QColor errorFill READ errorFill NOTIFY darkChanged)
    Q_PROPERTY(QColor successFill READ successFill NOTIFY darkChanged)
    Q_PROPERTY(QColor warningFill READ warningFill NOTIFY darkChanged)
    Q_PROPERTY(QColor messageFill READ messageFill NOTIFY darkChanged)
    Q_PROPERTY(QColor chartBar READ chartBar NOTIFY darkChanged)
    Q_PROPERTY(QColor slateStart READ slateStart NOTIFY darkChanged)
    Q_PROPERTY(QColor slateEnd READ slateEnd NOTIFY darkChanged)
    Q_PROPERTY(QColor onFilledCaption READ onFilledCaption NOTIFY darkChanged)
    Q_PROPERTY(QColor steady READ steady NOTIFY darkChanged)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)

public:
    enum class Mode
    {
        System,
        Light,
        Dark
    };

    static ThemeController *instance();
    static ThemeController *create(QQmlEngine *, QJSEngine *);

    void setMode(Mode mode);
    // The change announced by changeRequested(); nothing when none is waiting.
    Q_INVOKABLE void applyChange();

    bool dark() const { return m_dark; }
    // The colours of the theme shown (ThemePalette says what each is for).
    const ThemePalette &palette() const { return m_dark ? ThemePalette::dark() : ThemePalette::light(); }
    QColor background() const { return palette().background; }
    QColor dialog() const { return palette().dialog; }
    QColor text() const { return palette().text; }
    QColor secondaryText() const { return palette().secondaryText; }
    QColor primary() const { return palette().primary; }
    QColor filled() const { return palette().filled; }
    QColor onFilled() const { return palette().onFilled; }
    QColor surface() const { return palette().surface; }
    QColor box() const { return palette().box; }
    QColor band() const { return palette().band; }
    QColor segment() const { return palette().segment; }
    QColor card() const { return palette().card; }
    QColor cardHover() const { return palette().cardHover; }
    QColor accentTint() const { return palette().accentTint; }
    QColor field() const { return palette().field; }
    QColor fieldBorder() const { return palette().fieldBorder; }
    QColor heroStart() const { return palette().heroStart; }
    QColor heroEnd() const { return palette().heroEnd; }
    QColor warmStart() const { return palette().warmStart; }
    QColor warmEnd() const { return palette().warmEnd; }
    QColor shadow() const { return palette().shadow; }
    QColor tooltip() const { return palette().tooltip; }
    QColor tooltipText() const { return palette().tooltipText; }
    QColor error() const { return palette().error; }
    QColor success() const { return palette().success; }
    QColor warning() const { return palette().warning; }
    QColor cashback() const { return palette().cashback; }
    QColor steady() const { return palette().steady; }
    QColor onFilledCaption() const { return palette().onFilledCaption; }
    QColor slateEnd() const { return palette().slateEnd; }
    QColor slateStart() const { return palette().slateStart; }
    QColor chartBar() const { return palette().chartBar; }
    QColor messageFill() const { return palette().messageFill; }
    QColor warningFill() const { return palette().warningFill; }
    QColor successFill() const { return palette().successFill; }
    QColor errorFill() const { return palette().errorFill; }

    // A transaction type's tone as text, and its fill behind white text.
    Q_INVOKABLE QColor typeColor(const QString &type) const { return palette().typeColor(type); }
    Q_INVOKABLE QColor typeFill(const QString &type) const { return palette().typeFill(type); }
    // A meaning's text colour by its name (ThemePalette::tone).
    Q_INVOKABLE QColor tone(const QString &name) const { return palette().tone(name); }
    // A tone laid faintly under text or an icon of the same tone.
    Q_INVOKABLE QColor tint(const QColor &tone) const { return ThemePalette::tint(tone); }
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
