#include "core/text/pinyin.h"

#include "core/text/pinyin_table.h"

#include <algorithm>

namespace {

// Calls `visit(character)` for each character of `text`, a surrogate pair as one.
template<typename Visit>
void forEachCharacter(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text[i + 1]), text.mid(i, 2));
            ++i;
        } else {
            visit(char32_t(unit.unicode()), text.mid(i, 1));
        }
    }
}

} // namespace

Pinyin::SyllableId Pinyin::syllableIdOf(char32_t character)
{
    const std::uint32_t *begin = PinyinTable::codePoints;
    const std::uint32_t *end = begin + PinyinTable::entryCount;
    if (character < *begin || character > *(end - 1))
        return noSyllable;
    const std::uint32_t *found = std::lower_bound(begin, end, std::uint32_t(character));
    if (found == end || *found != character)
        return noSyllable;
    return PinyinTable::syllableOfEntry[found - begin];
}

QLatin1String Pinyin::syllableText(SyllableId id)
{
    if (id >= PinyinTable::syllableCount)
        return {};
    return QLatin1String(PinyinTable::syllableTexts + PinyinTable::syllableStarts[id]);
}

QLatin1String Pinyin::syllableOf(char32_t character)
{
    return syllableText(syllableIdOf(character));
}

qsizetype Pinyin::syllableCount()
{
    return qsizetype(PinyinTable::syllableCount);
}

QList<Pinyin::SyllableId> Pinyin::syllableIdsOf(QStringView text)
{
    QList<SyllableId> ids;
    ids.reserve(text.size());
    forEachCharacter(text, [&ids](char32_t character, QStringView) { ids.append(syllableIdOf(character)); });
    return ids;
}

Pinyin::Reading Pinyin::readingOf(QStringView text)
{
    Reading reading;
    forEachCharacter(text, [&reading](char32_t character, QStringView unit) {
        const QLatin1String syllable = syllableOf(character);
        if (syllable.isEmpty()) {
            const QString lower = unit.toString().toLower();
            reading.full += lower;
            reading.initials += lower;
        } else {
            reading.full += syllable;
            reading.initials += syllable.front();
        }
    });
    return reading;
}
