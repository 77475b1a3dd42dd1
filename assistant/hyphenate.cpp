// Hyphenating one word with Liang's method over the loaded patterns.
#include "hyphenpatterns.h"

#include "charclass.h"

#include <vector>

void MakeLowerLatin1(std::string& s) { MakeLowerWord(s); }

namespace {
inline bool isHyphenLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
}
} // namespace

void CHyphenPatterns::Hyphenate(std::string word, std::vector<int>& positions) const {
    MakeLowerLatin1(word);
    const int n = static_cast<int>(word.size());
    int j = 0;
    while (j < n && !isHyphenLetter(static_cast<unsigned char>(word[j]))) ++j;
    if (j >= n) return;
    int e = n;
    while (e > j && !isHyphenLetter(static_cast<unsigned char>(word[e - 1]))) --e;

    std::string w;
    w.reserve(static_cast<std::size_t>(e - j) + 2);
    w += '.';
    w.append(word, static_cast<std::size_t>(j), static_cast<std::size_t>(e - j));
    w += '.';
    const int L = static_cast<int>(w.size());
    const int c = L - 2;
    if (c <= 3) return; // nothing can break: two characters stay on each side

    std::vector<std::int32_t> v(static_cast<std::size_t>(L) + 1, 0);
    if (m_nMaxKeyLength > 0) {
        const std::string_view sv(w);
        for (int k = 0; k < L; ++k) {
            // Compare lengths against what is left, so a minimum of INT_MAX (no patterns) never overflows.
            for (int l = m_nMinKeyLength; l <= m_nMaxKeyLength && l <= L - k; ++l) {
                if (const CHyphenPattern* p = Lookup(sv.substr(static_cast<std::size_t>(k), static_cast<std::size_t>(l))))
                    p->MaxMergePatternDigits(v.data() + k);
            }
        }
    }

    const char* core = w.data() + 1;
    for (int o = 1; o <= c - 3; ++o) {
        const bool oddValue = v[static_cast<std::size_t>(o) + 2] > 0 && (v[static_cast<std::size_t>(o) + 2] & 1);
        bool brk = oddValue || core[o] == '-';
        // No break right after the first character behind a hyphen, and none right before a
        // hyphen: that would leave "vor-" at the line end and "-ort" on the next line.
        if (core[o - 1] == '-' || core[o + 1] == '-') brk = false;
        if (brk) positions.push_back(j + o);
    }
}
