#include "core/text/pinyin_pattern.h"

PinyinPattern::PinyinPattern(QStringView word)
{
    const qsizetype length = word.size();
    if (length == 0 || length > 63)
        return;
    QByteArray letters(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = word[i].unicode();
        if (unit >= u'A' && unit <= u'Z')
            letters[i] = char(unit - u'A' + 'a');
        else if (unit >= u'a' && unit <= u'z')
            letters[i] = char(unit);
        else
            return;
    }
    const qsizetype count = Pinyin::syllableCount();
    m_agreement.assign(std::size_t(count * length), 0);
    for (qsizetype id = 0; id < count; ++id) {
        const QLatin1String syllable = Pinyin::syllableText(Pinyin::SyllableId(id));
        for (qsizetype start = 0; start < length; ++start) {
            qsizetype agree = 0;
            while (agree < syllable.size() && start + agree < length) {
                const char wanted = letters[start + agree];
                const char have = syllable[agree].toLatin1();
                if (wanted != have && !(wanted == 'u' && have == 'v'))
                    break;
                ++agree;
            }
            m_agreement[std::size_t(id * length + start)] = quint8(agree);
        }
    }
    m_length = int(length);
}

bool PinyinPattern::matches(const Pinyin::SyllableId *syllables, qsizetype count) const
{
    if (m_length == 0)
        return false;
    // Bit p of `ready`: the word's first p letters are spelt by the syllables just before this
    // one, so this one may go on from letter p. Bit 0 starts a new run at every syllable.
    quint64 ready = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const Pinyin::SyllableId id = syllables[i];
        if (id == Pinyin::noSyllable) {
            ready = 0;
            continue;
        }
        const quint8 *agreement = m_agreement.data() + std::size_t(id) * std::size_t(m_length);
        quint64 positions = ready | 1;
        quint64 next = 0;
        while (positions) {
            const int start = qCountTrailingZeroBits(positions);
            positions &= positions - 1;
            const int agree = agreement[start];
            if (agree == m_length - start)
                return true;
            next |= ((quint64(1) << agree) - 1) << (start + 1);
        }
        ready = next;
    }
    return false;
}
