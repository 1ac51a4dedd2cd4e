#pragma once

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// The Mandarin reading of Chinese characters, without tones, for searching by pinyin.
//
// Each character has one reading: the first of Unihan's kMandarin field, the most common one
// (so 行 reads "xing", never "hang"). Tone marks are dropped and "ü" is written "v", as pinyin
// keyboards type it: 绿 reads "lv", 女 "nv". A syllable is lower-case ASCII.
class Pinyin
{
public:
    // The index of a syllable in the table (0 … syllableCount() - 1), or noSyllable.
    using SyllableId = quint16;
    static constexpr SyllableId noSyllable = 0xFFFF;

    // The toneless reading of a character ("zhi" for 支), empty for a character without one
    // (Latin letters, digits, punctuation, kana).
    static QLatin1String syllableOf(char32_t character);
    static SyllableId syllableIdOf(char32_t character);
    static QLatin1String syllableText(SyllableId id);
    static qsizetype syllableCount();

    // The syllable of every character of `text` in order, noSyllable for each character without
    // one (a surrogate pair is one character): what PinyinPattern matches.
    static QList<SyllableId> syllableIdsOf(QStringView text);

    // A text's reading for matching: `full` spells each character that has a reading by its
    // syllable, `initials` by the syllable's first letter; every other character is kept,
    // lower-cased, in both. "支付宝 Pay" gives "zhifubao pay" and "zfb pay".
    struct Reading
    {
        QString full;
        QString initials;
    };
    static Reading readingOf(QStringView text);
};
