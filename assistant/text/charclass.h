// Character classes, case mapping and the dictionary order of code page 1252 text.
// Every part of the program that classifies bytes, changes case or looks a word up
// uses exactly these functions: a second, slightly different copy would let the
// word list, its order and its lookups disagree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace charclass_detail {
enum : std::uint8_t {
    kLetter = 1,
    kDigit = 2,
    kUpper = 4,
    kWord = 8,
    kJoin = 16,
    kPunct = 32,
    kClosing = 64,
};
extern const std::array<std::uint8_t, 256> kClass;
extern const std::array<std::uint8_t, 256> kLower;
extern const std::array<std::uint8_t, 256> kUpperMap;
extern const std::array<std::uint8_t, 256> kFold;
extern const std::array<std::uint8_t, 256> kRank; // position of each byte in the DictLess order
} // namespace charclass_detail

inline bool IsLetter(unsigned char c) { return charclass_detail::kClass[c] & charclass_detail::kLetter; }
inline bool IsDigitChar(unsigned char c) { return c >= 0x30 && c <= 0x39; }
inline bool IsLetterOrDigit(unsigned char c) {
    return charclass_detail::kClass[c] & (charclass_detail::kLetter | charclass_detail::kDigit);
}
inline bool IsUpperChar(unsigned char c) { return charclass_detail::kClass[c] & charclass_detail::kUpper; }
inline bool IsWordChar(unsigned char c) { return charclass_detail::kClass[c] & charclass_detail::kWord; }
inline bool IsWordJoinChar(unsigned char c) { return charclass_detail::kClass[c] & charclass_detail::kJoin; }
inline bool IsPunctuationToken(unsigned char c) { return charclass_detail::kClass[c] & charclass_detail::kPunct; }
inline bool IsClosingPunctuation(unsigned char c) {
    return charclass_detail::kClass[c] & charclass_detail::kClosing;
}

// Byte-wise case mapping of single bytes (0xD7 <-> 0xF7; 0xFF has no upper case).
inline unsigned char ToLowerByte(unsigned char c) { return charclass_detail::kLower[c]; }
inline unsigned char ToUpperByte(unsigned char c) { return charclass_detail::kUpperMap[c]; }

void MakeLowerWord(std::string& s);
void MakeUpperWord(std::string& s);
void CapitalizeWords(std::string& s);
unsigned char FoldAccentLower(unsigned char b);
bool ContainsDigit(std::string_view s);

// Strict total order of the lower-case word list: letters by base letter first,
// then every other byte by signed value.
bool DictLess(std::string_view a, std::string_view b);

struct DictLessCmp {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return DictLess(a, b); }
};

// Index of the word equal to key in a DictLess-sorted list, or words.size() when absent.
std::size_t FindDictWord(const std::vector<std::string>& words, std::string_view key);

// A word id with a score; ranked by score alone, the higher first.
struct ScoredWord {
    std::int32_t nWordId;
    std::uint32_t nScore;
};
bool CompareScoresDescending(const ScoredWord& a, const ScoredWord& b);
