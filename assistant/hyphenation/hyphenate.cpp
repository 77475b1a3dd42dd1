// Hyphenating one word with Liang's method over the loaded patterns.
#include "hyphenation/hyphenpatterns.h"

#include "text/charclass.h"

#include <unordered_map>
#include <vector>

void MakeLowerLatin1(std::string& s) { MakeLowerWord(s); }

namespace {
inline bool isHyphenLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
}
} // namespace

namespace {
inline std::uint32_t slotOf(std::uint32_t key, std::uint32_t mask) { return (key * 0x9E3779B1u) & mask; }
} // namespace

void CHyphenPatterns::BuildTrie() {
    std::vector<const CHyphenPattern*> nodePatterns(1, nullptr);
    std::unordered_map<std::uint32_t, std::int32_t> edges;
    for (const auto& [key, pattern] : m_map) {
        std::uint32_t node = 0;
        for (unsigned char c : key) {
            const std::uint32_t edge = (node << 8 | c) + 1;
            auto [it, inserted] = edges.try_emplace(edge, static_cast<std::int32_t>(nodePatterns.size()));
            if (inserted) nodePatterns.push_back(nullptr);
            node = static_cast<std::uint32_t>(it->second);
        }
        nodePatterns[node] = pattern.get();
    }
    m_nodeDigitOffsets.assign(nodePatterns.size(), -1);
    m_digits.clear();
    for (std::size_t n = 0; n < nodePatterns.size(); ++n) {
        if (const CHyphenPattern* p = nodePatterns[n]) {
            m_nodeDigitOffsets[n] = static_cast<std::int32_t>(m_digits.size());
            m_digits.insert(m_digits.end(), p->m_pDigits.get(), p->m_pDigits.get() + p->m_strKey.size() + 1);
        }
    }
    std::uint32_t capacity = 16;
    while (capacity < edges.size() * 2) capacity <<= 1;
    m_nEdgeMask = capacity - 1;
    m_edgeKeys.assign(capacity, 0);
    m_edgeChildren.assign(capacity, -1);
    for (int c = 0; c < 256; ++c) m_rootChildren[c] = -1;
    for (const auto& [edge, child] : edges) {
        if (edge <= 256) m_rootChildren[edge - 1] = child; // parent 0: (0 << 8 | c) + 1
        std::uint32_t s = slotOf(edge, m_nEdgeMask);
        while (m_edgeKeys[s] != 0) s = (s + 1) & m_nEdgeMask;
        m_edgeKeys[s] = edge;
        m_edgeChildren[s] = child;
    }
}

int CHyphenPatterns::Child(int nNode, unsigned char c) const {
    const std::uint32_t edge = (static_cast<std::uint32_t>(nNode) << 8 | c) + 1;
    for (std::uint32_t s = slotOf(edge, m_nEdgeMask);; s = (s + 1) & m_nEdgeMask) {
        if (m_edgeKeys[s] == edge) return m_edgeChildren[s];
        if (m_edgeKeys[s] == 0) return -1;
    }
}

void CHyphenPatterns::Hyphenate(std::string word, std::vector<int>& positions) const {
    MakeLowerLatin1(word);
    const int n = static_cast<int>(word.size());
    int j = 0;
    while (j < n && !isHyphenLetter(static_cast<unsigned char>(word[j]))) ++j;
    if (j >= n) return;
    int e = n;
    while (e > j && !isHyphenLetter(static_cast<unsigned char>(word[e - 1]))) --e;
    const int c = e - j; // the core: first to last letter, inner non-letters kept
    if (c <= 3) return;  // nothing can break: two characters stay on each side
    const int L = c + 2; // W = '.' + core + '.'

    // Short words (nearly all) live on the stack.
    constexpr int kStack = 64;
    unsigned char wStack[kStack];
    std::int32_t vStack[kStack + 1];
    std::vector<unsigned char> wHeap;
    std::vector<std::int32_t> vHeap;
    unsigned char* w = wStack;
    std::int32_t* v = vStack;
    if (L > kStack) {
        wHeap.resize(static_cast<std::size_t>(L));
        vHeap.resize(static_cast<std::size_t>(L) + 1);
        w = wHeap.data();
        v = vHeap.data();
    }
    w[0] = '.';
    for (int i = 0; i < c; ++i) w[i + 1] = static_cast<unsigned char>(word[static_cast<std::size_t>(j + i)]);
    w[L - 1] = '.';
    for (int g = 0; g <= L; ++g) v[g] = 0;

    // Every substring of W that is a key merges its values, exactly as looking up each
    // start and each length between the shortest and the longest key would.
    if (!m_edgeKeys.empty()) {
        for (int k = 0; k < L; ++k) {
            int node = m_rootChildren[w[k]];
            for (int i = k + 1; node >= 0; ++i) {
                const std::int32_t off = m_nodeDigitOffsets[static_cast<std::size_t>(node)];
                if (off >= 0) {
                    const std::int32_t* d = m_digits.data() + off;
                    for (int g = 0; g <= i - k; ++g)
                        if (d[g] > v[k + g]) v[k + g] = d[g];
                }
                if (i >= L) break;
                node = Child(node, w[i]);
            }
        }
    }

    const unsigned char* core = w + 1;
    for (int o = 1; o <= c - 3; ++o) {
        const std::int32_t value = v[o + 2];
        bool brk = (value > 0 && (value & 1)) || core[o] == '-';
        // No break right after the first character behind a hyphen, and none right before a
        // hyphen: that would leave "vor-" at the line end and "-ort" on the next line.
        if (core[o - 1] == '-' || core[o + 1] == '-') brk = false;
        if (brk) positions.push_back(j + o);
    }
}
