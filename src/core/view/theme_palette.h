#pragma once

#include <QColor>
#include <QList>
#include <QString>

// Every colour the program draws with, in the light and in the dark theme: the one home of the
// colours (QML reads them through ThemeController). Each text colour is chosen to stay
// readable on the backgrounds it is drawn on in its own theme; textPairs() lists those pairs
// so that a test holds each to the WCAG AA contrast.
struct ThemePalette
{
    // The page and what lies on it.
    QColor background; // the window and every page
    QColor dialog; // dialogs, menus and sheets
    QColor text; // ordinary text
    QColor secondaryText; // captions, times, hints: text that matters less
    QColor primary; // the blue of links, selected tabs and icons
    QColor filled; // behind white text and icons: filled buttons
    QColor onFilled; // text and icons on filled, on the type colours and on the heroes
    QColor onFilledCaption; // a caption on the same: a little fainter
    QColor surface; // cards, sheets and the tab bar: a step lighter than the background
    QColor box; // an entry box, a keypad key, a chip, the band behind the type tabs
    QColor band; // the band behind a list's filter segments, and its day headers
    QColor segment; // the chosen segment on that band
    QColor card; // a list card
    QColor cardHover; // the same card under the pointer
    QColor accentTint; // the light blue behind highlighted facts
    QColor field; // a text field's box
    QColor fieldBorder; // its border without the focus
    QColor heroStart; // the blue gradient behind the net-worth card's white text
    QColor heroEnd;
    QColor warmStart; // the orange gradient behind the cashback summary's white text
    QColor warmEnd;
    QColor slateStart; // the dark grey gradient behind an investment card's white text
    QColor slateEnd;
    QColor shadow; // the soft shadow under a raised card
    QColor tooltip; // a chart's tooltip box
    QColor tooltipText;
    // Meanings.
    QColor error; // failures, destructive actions, an overspent budget
    QColor success; // done, ready
    QColor warning; // needs a look: a budget running low, a row to check
    QColor cashback; // cashback amounts and badges
    QColor steady; // on track: a budget with room left (teal)
    // The same meanings filled behind white text: transient messages, a swiped row's strip.
    QColor errorFill;
    QColor successFill;
    QColor warningFill;
    QColor messageFill; // a transient message without a meaning of its own
    QColor chartBar; // the bars of the monthly bar chart
    // The transaction types' tones, as text on the page, on a card and on their own tint.
    QColor expense;
    QColor income;
    QColor transfer;
    // The same types filled behind white text (the entry screen's save button).
    QColor expenseFill;
    QColor incomeFill;
    QColor transferFill;

    static const ThemePalette &light();
    static const ThemePalette &dark();

    // The tone of a transaction type ("expense", "income", "transfer"), and its fill; an
    // unknown type is drawn as an expense.
    QColor typeColor(const QString &type) const;
    QColor typeFill(const QString &type) const;
    // A meaning's text colour by its name ("steady", "warning", "error", "success", "cashback",
    // "primary", "secondaryText"), for state classes that say what a value means and leave its
    // colour to the theme; any other name is ordinary text.
    QColor tone(const QString &name) const;

    // A tone laid faintly under text of the same tone: a chosen chip or tab, a badge.
    static QColor tint(const QColor &tone)
    {
        QColor tinted = tone;
        tinted.setAlphaF(0.10f);
        return tinted;
    }
};

// A colour drawn over another: what the eye sees of a translucent top.
QColor composed(const QColor &top, const QColor &below);
// The WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// A text colour on a background the program draws it on.
struct TextOnBackground
{
    QString name;
    QColor text;
    QColor background;
    // Large text (at least 24 px, or 18.7 px bold) needs 3:1 rather than 4.5:1.
    bool large = false;
};
QList<TextOnBackground> textPairs(const ThemePalette &palette);
