#pragma once

#include <cstddef>
#include <cstdint>

// The table behind Pinyin, generated at build time by tools/pinyin_table/pinyin_table_gen from
// Unihan_Readings.txt (src/core/text/CMakeLists.txt). Only pinyin.cpp reads it.
namespace PinyinTable {

// The distinct toneless syllables in ascending order, each a NUL-terminated text inside
// syllableTexts starting at syllableStarts[i].
extern const std::size_t syllableCount;
extern const char syllableTexts[];
extern const std::uint16_t syllableStarts[];

// Every code point with a Mandarin reading, ascending, and the index of its syllable.
extern const std::size_t entryCount;
extern const std::uint32_t codePoints[];
extern const std::uint16_t syllableOfEntry[];

} // namespace PinyinTable
