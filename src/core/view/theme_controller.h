#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// Whether the program draws its light or its dark theme. It follows the operating system's
// setting while the program runs; the command line can pin one for screenshots.
class ThemeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY darkChanged)
    Q_PROPERTY(QColor filled READ filled NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)

public:
    enum class Mode { System, Light, Dark };

    static ThemeController *instance();
    static ThemeController *create(QQmlEngine *, QJSEngine *);

    void setMode(Mode mode);

    bool dark() const { return m_dark; }
    QColor primary() const;
    // Behind white text and icons (filled buttons): the dark theme's primary is too pale for them.
    QColor filled() const { return m_dark ? QColor(0x1E, 0x88, 0xE5) : primary(); }
    // Cards, sheets and the tab bar: a step lighter than the background.
    QColor surface() const { return m_dark ? QColor(0x42, 0x42, 0x42) : QColor(0xFF, 0xFF, 0xFF); }
    int transitionMs() const { return 200; }

Q_SIGNALS:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ThemeController(QObject *parent = nullptr);
    void update();
    static bool systemPrefersDark();

    Mode m_mode = Mode::System;
    bool m_dark = false;
};
