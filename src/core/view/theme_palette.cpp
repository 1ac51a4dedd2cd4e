#include "core/view/theme_palette.h"

#include "core/ledger/transaction_types.h"

#include <cmath>

namespace {

QColor rgba(int r, int g, int b, double alpha)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(alpha));
}

double relativeLuminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

const ThemePalette &ThemePalette::light()
{
    static const ThemePalette palette{
        .background = QColor(0xFA, 0xFA, 0xFA),
        .dialog = QColor(0xFF, 0xFF, 0xFF),
        .text = QColor(0x21, 0x21, 0x21),
        .secondaryText = QColor(0x61, 0x61, 0x61),
        .primary = QColor(0x15, 0x65, 0xC0),
        .filled = QColor(0x15, 0x65, 0xC0),
        .onFilled = QColor(0xFF, 0xFF, 0xFF),
        .onFilledCaption = rgba(255, 255, 255, 0.9),
        .surface = QColor(0xFF, 0xFF, 0xFF),
        .box = rgba(0, 0, 0, 0.04),
        .band = QColor(0xF3, 0xF4, 0xF6),
        .segment = QColor(0xFF, 0xFF, 0xFF),
        .card = QColor(0xFF, 0xFF, 0xFF),
        .cardHover = QColor(0xF7, 0xF9, 0xFC),
        .accentTint = QColor(0xE3, 0xF2, 0xFD),
        .field = rgba(0, 0, 0, 0.03),
        .fieldBorder = rgba(0, 0, 0, 0.15),
        .heroStart = QColor(0x0D, 0x47, 0xA1),
        .heroEnd = QColor(0x15, 0x65, 0xC0),
        .warmStart = QColor(0xBF, 0x36, 0x0C),
        .warmEnd = QColor(0xA3, 0x30, 0x0A),
        .slateStart = QColor(0x61, 0x61, 0x61),
        .slateEnd = QColor(0x21, 0x21, 0x21),
        .shadow = rgba(0, 0, 0, 0.10),
        .tooltip = QColor(0x37, 0x47, 0x4F),
        .tooltipText = QColor(0xFF, 0xFF, 0xFF),
        .error = QColor(0xD3, 0x2F, 0x2F),
        .success = QColor(0x2E, 0x7D, 0x32),
        .warning = QColor(0xBF, 0x36, 0x0C),
        .cashback = QColor(0xB2, 0x3C, 0x17),
        .steady = QColor(0x00, 0x79, 0x6B),
        .errorFill = QColor(0xC6, 0x28, 0x28),
        .successFill = QColor(0x2E, 0x7D, 0x32),
        .warningFill = QColor(0xBF, 0x36, 0x0C),
        .messageFill = QColor(0x32, 0x32, 0x32),
        .chartBar = QColor(0xFF, 0x98, 0x00),
        .expense = QColor(0xB7, 0x1C, 0x1C),
        .income = QColor(0x27, 0x6B, 0x2B),
        .transfer = QColor(0x0D, 0x47, 0xA1),
        .expenseFill = QColor(0xC6, 0x28, 0x28),
        .incomeFill = QColor(0x2E, 0x7D, 0x32),
        .transferFill = QColor(0x15, 0x65, 0xC0),
    };
    return palette;
}

const ThemePalette &ThemePalette::dark()
{
    static const ThemePalette palette{
        .background = QColor(0x30, 0x30, 0x30),
        .dialog = QColor(0x42, 0x42, 0x42),
        .text = QColor(0xFF, 0xFF, 0xFF),
        .secondaryText = QColor(0xBD, 0xBD, 0xBD),
        .primary = QColor(0x90, 0xCA, 0xF9),
        .filled = QColor(0x19, 0x76, 0xD2),
        .onFilled = QColor(0xFF, 0xFF, 0xFF),
        .onFilledCaption = rgba(255, 255, 255, 0.9),
        .surface = QColor(0x42, 0x42, 0x42),
        .box = rgba(255, 255, 255, 0.06),
        .band = rgba(255, 255, 255, 0.05),
        .segment = rgba(255, 255, 255, 0.14),
        .card = rgba(255, 255, 255, 0.04),
        .cardHover = rgba(255, 255, 255, 0.08),
        .accentTint = QColor(0x1A, 0x2A, 0x3D),
        .field = rgba(255, 255, 255, 0.05),
        .fieldBorder = rgba(255, 255, 255, 0.18),
        .heroStart = QColor(0x1E, 0x3A, 0x5F),
        .heroEnd = QColor(0x0D, 0x21, 0x37),
        .warmStart = QColor(0xBF, 0x36, 0x0C),
        .warmEnd = QColor(0x8F, 0x2A, 0x08),
        .slateStart = QColor(0x55, 0x55, 0x55),
        .slateEnd = QColor(0x1A, 0x1A, 0x1A),
        .shadow = rgba(0, 0, 0, 0.45),
        .tooltip = QColor(0xEC, 0xEF, 0xF1),
        .tooltipText = QColor(0x26, 0x32, 0x38),
        .error = QColor(0xEF, 0x9A, 0x9A),
        .success = QColor(0x81, 0xC7, 0x84),
        .warning = QColor(0xFF, 0xB7, 0x4D),
        .cashback = QColor(0xFF, 0xB7, 0x4D),
        .steady = QColor(0x80, 0xCB, 0xC4),
        .errorFill = QColor(0xC6, 0x28, 0x28),
        .successFill = QColor(0x2E, 0x7D, 0x32),
        .warningFill = QColor(0xBF, 0x36, 0x0C),
        .messageFill = QColor(0x21, 0x21, 0x21),
        .chartBar = QColor(0xFF, 0xA7, 0x26),
        .expense = QColor(0xFF, 0xB4, 0xB4),
        .income = QColor(0xA5, 0xD6, 0xA7),
        .transfer = QColor(0x90, 0xCA, 0xF9),
        .expenseFill = QColor(0xC6, 0x28, 0x28),
        .incomeFill = QColor(0x2E, 0x7D, 0x32),
        .transferFill = QColor(0x19, 0x76, 0xD2),
    };
    return palette;
}

QColor ThemePalette::typeColor(const QString &type) const
{
    if (type == TransactionTypes::income)
        return income;
    if (type == TransactionTypes::transfer)
        return transfer;
    return expense;
}

QColor ThemePalette::typeFill(const QString &type) const
{
    if (type == TransactionTypes::income)
        return incomeFill;
    if (type == TransactionTypes::transfer)
        return transferFill;
    return expenseFill;
}

QColor ThemePalette::tone(const QString &name) const
{
    const std::pair<const char *, QColor> tones[] = {
        {"steady", steady},
        {"warning", warning},
        {"error", error},
        {"success", success},
        {"cashback", cashback},
        {"primary", primary},
        {"secondaryText", secondaryText},
    };
    for (const auto &[toneName, color] : tones) {
        if (name == QLatin1String(toneName))
            return color;
    }
    return text;
}

QColor composed(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    const auto mix = [a](double t, double b) { return float(t * a + b * (1 - a)); };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()));
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<TextOnBackground> textPairs(const ThemePalette &p)
{
    // The backgrounds as the eye sees them: translucent shapes over what they are drawn on.
    const QColor card = composed(p.card, p.background);
    const QColor band = composed(p.band, p.background);
    const QColor box = composed(p.box, p.background);
    const QList<std::pair<QString, QColor>> pages{
        {QStringLiteral("background"), p.background},
        {QStringLiteral("dialog"), p.dialog},
        {QStringLiteral("surface"), p.surface},
        {QStringLiteral("card"), card},
    };
    QList<TextOnBackground> pairs;
    const auto onPages = [&](const QString &name, const QColor &text) {
        for (const auto &[page, background] : pages)
            pairs.append({name + QStringLiteral(" on ") + page, text, background});
    };
    onPages(QStringLiteral("text"), p.text);
    onPages(QStringLiteral("secondaryText"), p.secondaryText);
    onPages(QStringLiteral("primary"), p.primary);
    onPages(QStringLiteral("error"), p.error);
    onPages(QStringLiteral("success"), p.success);
    onPages(QStringLiteral("warning"), p.warning);
    onPages(QStringLiteral("cashback"), p.cashback);
    onPages(QStringLiteral("steady"), p.steady);
    for (const QString &type : {TransactionTypes::expense, TransactionTypes::income, TransactionTypes::transfer}) {
        const QColor tone = p.typeColor(type);
        onPages(type, tone);
        pairs.append({type + QStringLiteral(" on a key"), tone, box});
        pairs.append({type + QStringLiteral(" on its chosen chip"), tone, composed(ThemePalette::tint(tone), box)});
        pairs.append({QStringLiteral("onFilled on ") + type + QStringLiteral("Fill"), p.onFilled, p.typeFill(type)});
    }
    pairs.append({QStringLiteral("text on band"), p.text, band});
    pairs.append({QStringLiteral("secondaryText on band"), p.secondaryText, band});
    pairs.append({QStringLiteral("text on chosen segment"), p.text, composed(p.segment, band)});
    pairs.append({QStringLiteral("text on box"), p.text, box});
    pairs.append({QStringLiteral("secondaryText on box"), p.secondaryText, box});
    pairs.append({QStringLiteral("text on field"), p.text, composed(p.field, p.background)});
    pairs.append({QStringLiteral("text on accentTint"), p.text, p.accentTint});
    pairs.append({QStringLiteral("primary on accentTint"), p.primary, p.accentTint});
    pairs.append({QStringLiteral("primary on key"), p.primary, box});
    pairs.append({QStringLiteral("cashback on its badge"), p.cashback, composed(ThemePalette::tint(p.cashback), card)});
    pairs.append({QStringLiteral("tooltipText on tooltip"), p.tooltipText, p.tooltip});
    // White text on the fills; the cards with gradients (net worth, cashback, investments)
    // also write captions on them.
    const QList<std::pair<QString, QColor>> fills{
        {QStringLiteral("filled"), p.filled},           {QStringLiteral("errorFill"), p.errorFill},
        {QStringLiteral("successFill"), p.successFill}, {QStringLiteral("warningFill"), p.warningFill},
        {QStringLiteral("messageFill"), p.messageFill},
    };
    const QList<std::pair<QString, QColor>> gradients{
        {QStringLiteral("heroStart"), p.heroStart},   {QStringLiteral("heroEnd"), p.heroEnd},
        {QStringLiteral("warmStart"), p.warmStart},   {QStringLiteral("warmEnd"), p.warmEnd},
        {QStringLiteral("slateStart"), p.slateStart}, {QStringLiteral("slateEnd"), p.slateEnd},
    };
    for (const auto &[name, fill] : fills + gradients)
        pairs.append({QStringLiteral("onFilled on ") + name, p.onFilled, fill});
    for (const auto &[name, fill] : gradients)
        pairs.append({QStringLiteral("onFilledCaption on ") + name, p.onFilledCaption, fill});
    return pairs;
}
