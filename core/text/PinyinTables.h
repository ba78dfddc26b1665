#pragma once

// Reading tables of the pinyin initials, written by scripts/gen-pinyin-tables into
// PinyinTables.cpp. Numbers are stored as two characters of kDigits (high, low), so the
// tables stay a compact source file.
namespace pinyin {

inline constexpr char kDigits[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

extern const char *const kSourceVersion;    // Unicode version of the readings
extern const char *const kSyllables[];      // [0] empty, then the syllables in order
extern const int kSyllableCount;
extern const char *const kNumberedSymbols[94];  // lead 0xA2, trail 0xA1..0xFE
extern const char kIndex[];                 // syllable numbers, GBK lead 0x81.., trail 0x40..0xFE

// Ideographs GBK cannot encode: syllable numbers of consecutive code points from first.
struct SupplementRun {
    char32_t first;
    int count;
    const char *readings;
};
extern const SupplementRun kSupplement[];
extern const int kSupplementRuns;

} // namespace pinyin
