#pragma once

#include "core/text/pinyin.h"

#include <QStringView>

#include <vector>

// A word in Latin letters matched against Chinese text by its pinyin.
//
// The word matches a run of consecutive syllables when it is the concatenation of a non-empty
// prefix of each: whole syllables ("zhifubao" for 支付宝), their initials ("zfb"), any mix of
// the two ("zhifb", "zhfb"), and the last syllable only begun, as while typing ("zhifub").
// The run may start anywhere in the text ("fubao", "fb" find 支付宝), but it never crosses a
// character without a reading: "zfb" does not match 支付 宝. A "u" of the word also stands for
// the "v" that writes "ü" ("lu" finds 绿, "lv" too).
//
// A word is read case-insensitively; one that holds anything but the letters a–z, or is longer
// than 63 letters, is not a pinyin word: isValid() is false and it matches nothing.
class PinyinPattern
{
public:
    PinyinPattern() = default;
    explicit PinyinPattern(QStringView word);

    bool isValid() const { return m_length > 0; }

    bool matches(const Pinyin::SyllableId *syllables, qsizetype count) const;
    bool matches(const QList<Pinyin::SyllableId> &syllables) const
    {
        return matches(syllables.constData(), syllables.size());
    }
    bool matches(QStringView text) const { return matches(Pinyin::syllableIdsOf(text)); }

private:
    int m_length = 0;
    // For each syllable and each position p of the word: how many letters of the syllable's
    // start agree with the word from p on (at most the word's remaining length).
    std::vector<quint8> m_agreement;
};
