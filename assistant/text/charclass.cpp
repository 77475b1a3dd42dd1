/*
 * Builds five 256-entry tables from the byte rules below: class bits, lower and upper case maps,
 * an accent fold and each byte's rank in dictionary order. The word functions after them read
 * these tables, so classification, case changes and comparison agree byte for byte. FindDictWord
 * depends on a list already sorted by DictLess.
 */
#include "text/charclass.h"

#include <array>

namespace charclass_detail {
namespace {

// The ligature oe of French ("\x9C" in "c\x9Cur", capital "\x8C") is a letter with its own
// case pair; the other bytes of 0x80-0xBF are signs.
constexpr int kCapitalOE = 0x8C;
constexpr int kSmallOE = 0x9C;

// Every byte from 0xC0 up counts as a letter, whether or not it has a case pair.
constexpr bool letter(int c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || c >= 0xC0 || c == kCapitalOE ||
           c == kSmallOE;
}
// Capitals end at 0xDE, so 0xDF is a letter with no case partner; every byte accepted here is also
// a letter.
constexpr bool upper(int c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDE) || c == kCapitalOE;
}
constexpr bool lowerWithUpper(int c) {
    return (c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xFE) || c == kSmallOE;
}
constexpr int toLower(int c) {
    return c == kCapitalOE ? kSmallOE : c + 0x20;
}
constexpr int toUpper(int c) {
    return c == kSmallOE ? kCapitalOE : c - 0x20;
}

// Bits are set independently: the full stop, for one, is join, punctuation and closing at once.
constexpr std::array<std::uint8_t, 256> makeClass() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t v = 0;
        if (letter(c)) v |= kLetter | kWord;
        if (c >= 0x30 && c <= 0x39) v |= kDigit | kWord;
        if (upper(c)) v |= kUpper;
        switch (c) {
        // Word bytes that are neither letters nor digits: IsWordChar accepts them, IsLetterOrDigit
        // does not.
        case 0x2D:
        case 0x2F:
        case 0x40:
        case 0x5C:
        case 0x60:
        case 0x91:
        case 0x92:
        case 0xB4:
            v |= kWord;
            break;
        default:
            break;
        }
        // Join bytes continue a word only before a word byte, as AdjustCase checks; alone they are
        // punctuation.
        if (c == 0x27 || c == 0x2E || c == 0x3A) v |= kJoin;
        switch (c) {
        // A one-byte token of these leaves the sentence state of ParseTextToWordIds alone, except
        // the full stop, which starts a sentence.
        case 0x21:
        case 0x22:
        case 0x27:
        case 0x28:
        case 0x29:
        case 0x2C:
        case 0x2E:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3E:
        case 0x3F:
        case 0x5B:
        case 0x5D:
        case 0x7B:
        case 0x7D:
        case 0x84:
        case 0x93:
        case 0xAB:
        case 0xBB:
            v |= kPunct;
            break;
        default:
            break;
        }
        switch (c) {
        case 0x21:
        case 0x22:
        case 0x29:
        case 0x2C:
        case 0x2E:
        case 0x3A:
        case 0x3B:
        case 0x3E:
        case 0x3F:
        case 0x5D:
        case 0x7D:
        case 0x93:
        case 0xBB:
            v |= kClosing;
            break;
        default:
            break;
        }
        t[c] = v;
    }
    return t;
}

constexpr std::array<std::uint8_t, 256> makeLower() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<std::uint8_t>(upper(c) ? toLower(c) : c);
    return t;
}

constexpr std::array<std::uint8_t, 256> makeUpper() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<std::uint8_t>(lowerWithUpper(c) ? toUpper(c) : c);
    return t;
}

// Accented bytes fold through l, their value minus 0x20 for the lower half: 0xE4 gives l = 0xC4
// and folds to 'a', as 0xC4 does.
constexpr std::uint8_t fold(int b) {
    if (b >= 0x41 && b <= 0x5A) return static_cast<std::uint8_t>(b + 0x20);
    // The ligature sorts with the o: o, then its capital and small form, then the accented o.
    if (b == kCapitalOE || b == kSmallOE) return 'o';
    if (b < 0xC0) return static_cast<std::uint8_t>(b);
    int l = b >= 0xE0 ? b - 0x20 : b; // fold the lower-case half onto the upper
    if (b == 0xFF) return 'y';
    if (l >= 0xC0 && l <= 0xC6) return 'a';
    if (l == 0xC7) return 'c';
    if (l >= 0xC8 && l <= 0xCB) return 'e';
    if (l >= 0xCC && l <= 0xCF) return 'i';
    if (l == 0xD0) return 'd';
    if (l == 0xD1) return 'n';
    if (l >= 0xD2 && l <= 0xD6) return 'o';
    if (l >= 0xD9 && l <= 0xDC) return 'u';
    if (l == 0xDD) return 'y';
    if (b == 0xDF) return 's';
    return static_cast<std::uint8_t>(b); // × Ø Þ ÷ ø þ stay
}

constexpr std::array<std::uint8_t, 256> makeFold() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = fold(c);
    return t;
}

// DictLess compares bytes by (is-not-lower-base-letter, signed folded value, raw byte);
// the whole comparison of two single bytes is therefore a total order that can be
// precomputed as a rank 0..255.
constexpr bool byteLess(int a, int b) {
    // Only bytes from 0xC0 up and the ligature fold here; ASCII capitals keep their value, so 'A'
    // sorts after every lower-case letter and every byte folding to one.
    int c = a >= 0xC0 || a == kCapitalOE || a == kSmallOE ? fold(a) : a;
    int d = b >= 0xC0 || b == kCapitalOE || b == kSmallOE ? fold(b) : b;
    bool cl = c >= 0x61 && c <= 0x7A;
    bool dl = d >= 0x61 && d <= 0x7A;
    if (cl && !dl) return true;
    if (dl && !cl) return false;
    // Outside the letter group the signed value decides, so 0x80 (-128) sorts before 0x41 (65).
    int sc = static_cast<std::int8_t>(static_cast<std::uint8_t>(c));
    int sd = static_cast<std::int8_t>(static_cast<std::uint8_t>(d));
    if (sc != sd) return sc < sd;
    // Same group and folded value: the raw byte decides, so 'a' < 0xC4 < 'b'.
    return a < b;
}

// As byteLess orders all 256 bytes strictly, the count of bytes below each one is a distinct rank
// 0..255; 'a' gets 0.
constexpr std::array<std::uint8_t, 256> makeRank() {
    std::array<std::uint8_t, 256> t{};
    for (int a = 0; a < 256; ++a) {
        int r = 0;
        for (int b = 0; b < 256; ++b)
            if (byteLess(b, a)) ++r;
        t[a] = static_cast<std::uint8_t>(r);
    }
    return t;
}

} // namespace

const std::array<std::uint8_t, 256> kClass = makeClass();
const std::array<std::uint8_t, 256> kLower = makeLower();
const std::array<std::uint8_t, 256> kUpperMap = makeUpper();
const std::array<std::uint8_t, 256> kFold = makeFold();
const std::array<std::uint8_t, 256> kRank = makeRank();

} // namespace charclass_detail

using namespace charclass_detail;

void MakeLowerWord(std::string& s) {
    for (char& ch : s)
        ch = static_cast<char>(kLower[static_cast<unsigned char>(ch)]);
}

void MakeUpperWord(std::string& s) {
    for (char& ch : s)
        ch = static_cast<char>(kUpperMap[static_cast<unsigned char>(ch)]);
}

unsigned char FoldAccentLower(unsigned char b) {
    return kFold[b];
}

bool ContainsDigit(std::string_view s) {
    for (unsigned char c : s)
        if (IsDigitChar(c)) return true;
    return false;
}

// Each run from a letter gets a capital first byte and lower-case continuation; bytes before a
// letter, digits too, stay. Example: "o'NEIL-SMITH" gives "O'neil-Smith", and "3d" gives "3D".
void CapitalizeWords(std::string& s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        while (i < n && !IsLetter(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= n) return;
        s[i] = static_cast<char>(kUpperMap[static_cast<unsigned char>(s[i])]);
        ++i;
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            bool cont = IsLetterOrDigit(c) || c == 0x27 || c == 0x2E || c == 0x3A || c == 0x40 || c == 0x60 ||
                        c == 0x91 || c == 0x92 || c == 0xB4 || c == 6;
            if (!cont) break; // '-', '/', '\\' and every other byte end the word and stay
            s[i] = static_cast<char>(kLower[c]);
            ++i;
        }
    }
}

// Ranks decide at the first differing byte; a prefix sorts before the longer word.
bool DictLess(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y) return kRank[x] < kRank[y];
    }
    return a.size() < b.size();
}

std::size_t FindDictWord(const std::vector<std::string>& words, std::string_view key) {
    const std::size_t count = words.size();
    if (count == 0) return count;
    if (count < 6) {
        for (std::size_t i = 0; i < count; ++i)
            if (words[i] == key) return i;
        return count;
    }
    // A present key always lies in [lo, hi]; a smaller middle word moves lo, any other unequal one
    // moves hi. Example, 6 words, key at 5: mid goes 2, 3, 4, then hi = lo + 1 = 5 ends the loop
    // and the hi check finds it.
    std::size_t lo = 0, hi = count - 1, mid = (count - 1) / 2;
    do {
        if (words[mid] == key) return mid;
        if (DictLess(words[mid], key))
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    } while (hi > lo + 1);
    if (words[lo] == key) return lo;
    if (words[hi] == key) return hi;
    return count;
}

// Equal scores compare equivalent, so their relative order is left to the sorting algorithm.
bool CompareScoresDescending(const ScoredWord& a, const ScoredWord& b) {
    return a.nScore > b.nScore;
}
