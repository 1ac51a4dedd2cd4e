// pinyin_table_gen: reads Unihan_Readings.txt.bz2 (Unicode's Unihan database) and writes the C++
// source of the table behind core/text/pinyin.h.
//
//   pinyin_table_gen <Unihan_Readings.txt.bz2> <output.cpp>
//
// For every code point with a kMandarin field it keeps the first reading (Unihan lists the most
// common one first) without its tone: the tone marks are dropped from the vowels ("zhī" → "zhi",
// "ḿ" → "m") and "ü" is written "v" ("lǜ" → "lv"), as pinyin keyboards type it. The output
// holds the sorted list of distinct syllables as one string of NUL-terminated texts with their
// start offsets, and the code points in ascending order beside the index of their syllable.
// A reading with a letter this program does not know stops the build instead of being guessed.

#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string decompressed(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        throw std::runtime_error(std::string("cannot open ") + path);
    int error = BZ_OK;
    BZFILE *bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    if (error != BZ_OK) {
        std::fclose(file);
        throw std::runtime_error(std::string("not a bzip2 file: ") + path);
    }
    std::string text;
    char buffer[1 << 16];
    while (error == BZ_OK) {
        const int read = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
        if (error == BZ_OK || error == BZ_STREAM_END)
            text.append(buffer, static_cast<std::size_t>(read));
    }
    BZ2_bzReadClose(nullptr, bz);
    std::fclose(file);
    if (error != BZ_STREAM_END)
        throw std::runtime_error(std::string("damaged bzip2 data in ") + path);
    return text;
}

// Decodes one UTF-8 sequence at `at`, advancing it.
char32_t nextCodePoint(const std::string &text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text.at(i)); };
    const unsigned char lead = byte(at);
    int length = 1;
    char32_t value = lead;
    if (lead >= 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1F;
    }
    for (int i = 1; i < length; ++i)
        value = (value << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    at += static_cast<std::size_t>(length);
    return value;
}

// The reading without tones, in lower-case ASCII.
std::string toneless(const std::string &reading)
{
    // The letters with tone marks that pinyin uses, each with its base letter.
    static const std::map<char32_t, char> bases = {
        {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'}, {U'è', 'e'},
        {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'}, {U'ì', 'i'}, {U'ō', 'o'},
        {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'}, {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'},
        {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'}, {U'ḿ', 'm'},
    };
    std::string plain;
    for (std::size_t at = 0; at < reading.size();) {
        const char32_t c = nextCodePoint(reading, at);
        if (c >= U'a' && c <= U'z') {
            plain += static_cast<char>(c);
        } else if (c >= 0x0300 && c <= 0x036F) {
            continue; // a combining tone mark ("ê̄", "m̀")
        } else if (const auto found = bases.find(c); found != bases.end()) {
            plain += found->second;
        } else {
            throw std::runtime_error("unknown letter (code point " + std::to_string(static_cast<unsigned long>(c)) +
                                     ") in the reading \"" + reading + "\"");
        }
    }
    return plain;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: pinyin_table_gen <Unihan_Readings.txt.bz2> <output.cpp>\n";
        return 2;
    }
    try {
        const std::string text = decompressed(argv[1]);
        std::map<char32_t, std::string> readings;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            // "U+652F<TAB>kMandarin<TAB>zhī[ zhǐ…]"
            if (line.rfind("U+", 0) != 0)
                continue;
            const std::size_t tab1 = line.find('\t');
            const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
            if (tab2 == std::string::npos || line.compare(tab1 + 1, tab2 - tab1 - 1, "kMandarin") != 0)
                continue;
            const auto codePoint = static_cast<char32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
            std::string first = line.substr(tab2 + 1);
            first = first.substr(0, first.find(' '));
            const std::string syllable = toneless(first);
            if (syllable.empty())
                throw std::runtime_error("empty reading in: " + line);
            readings[codePoint] = syllable;
        }
        if (readings.empty())
            throw std::runtime_error(std::string("no kMandarin field in ") + argv[1]);

        std::set<std::string> distinct;
        for (const auto &entry : readings)
            distinct.insert(entry.second);
        std::map<std::string, std::size_t> indexOf;
        for (const std::string &syllable : distinct)
            indexOf.emplace(syllable, indexOf.size());

        std::ofstream out(argv[2], std::ios::trunc);
        out << "// Generated by tools/pinyin_table/pinyin_table_gen from Unihan_Readings.txt: do not edit.\n"
               "#include \"core/text/pinyin_table.h\"\n\nnamespace PinyinTable {\n\n";
        out << "const std::size_t syllableCount = " << distinct.size() << ";\n";
        out << "const char syllableTexts[] =";
        std::vector<std::size_t> starts;
        std::size_t offset = 0;
        std::size_t column = 0;
        for (const std::string &syllable : distinct) {
            if (column % 12 == 0)
                out << "\n    ";
            out << '"' << syllable << "\\0\"";
            starts.push_back(offset);
            offset += syllable.size() + 1;
            ++column;
        }
        out << ";\nconst std::uint16_t syllableStarts[] = {";
        for (std::size_t i = 0; i < starts.size(); ++i)
            out << (i % 16 == 0 ? "\n    " : " ") << starts[i] << ',';
        out << "\n};\n\n";
        out << "const std::size_t entryCount = " << readings.size() << ";\n";
        out << "const std::uint32_t codePoints[] = {";
        std::size_t i = 0;
        for (const auto &entry : readings)
            out << (i++ % 12 == 0 ? "\n    " : " ") << "0x" << std::hex << static_cast<unsigned long>(entry.first)
                << std::dec << ',';
        out << "\n};\nconst std::uint16_t syllableOfEntry[] = {";
        i = 0;
        for (const auto &entry : readings)
            out << (i++ % 16 == 0 ? "\n    " : " ") << indexOf.at(entry.second) << ',';
        out << "\n};\n\n} // namespace PinyinTable\n";
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception &error) {
        std::cerr << "pinyin_table_gen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
