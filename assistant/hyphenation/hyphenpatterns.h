// Hyphenation patterns of the loaded dictionary: a map from pattern key to pattern that
// owns every pattern.
#pragma once

#include "hyphenation/hyphenpattern.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CByteReader;

// Lower-cases in place: 'A'-'Z' and 0xC0-0xDE are raised by 0x20.
void MakeLowerLatin1(std::string& s);

class CHyphenPatterns {
public:
    CHyphenPatterns() = default;
    virtual ~CHyphenPatterns() = default;
    CHyphenPatterns(const CHyphenPatterns&) = delete;
    CHyphenPatterns& operator=(const CHyphenPatterns&) = delete;

    // Reads the pattern block that starts at the reader's position; afterwards the reader
    // stands at the first byte after the block. Returns false when the block is damaged
    // (a count or length beyond the data, an empty key); the object is then to be discarded.
    bool Load(CByteReader& file);

    // The pattern with exactly this key, or null.
    const CHyphenPattern* Lookup(std::string_view key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second.get();
    }
    std::size_t GetCount() const { return m_map.size(); }

    // Appends, in ascending order, the indexes of the characters of word after which the
    // line may be broken. The core (first to last letter) keeps two characters on each side
    // of a break; a core of three bytes or fewer is never broken.
    void Hyphenate(std::string word, std::vector<int>& positions) const;

    // Builds the lookup structure over the loaded keys; Load calls it.
    void BuildTrie();

    int m_nMinKeyLength = 0;
    int m_nMaxKeyLength = 0;

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<CHyphenPattern>, KeyHash, std::equal_to<>> m_map;

private:
    // A trie over the keys, so a word's substrings are matched in one walk per start
    // instead of one hash lookup per start and length: the edges in an open-addressing
    // table keyed by parent node and byte, and the pattern that ends at each node.
    int Child(int nNode, unsigned char c) const;
    std::vector<std::uint32_t> m_edgeKeys; // (parent << 8 | byte) + 1; 0 = empty slot
    std::vector<std::int32_t> m_edgeChildren;
    std::uint32_t m_nEdgeMask = 0;
    std::int32_t m_rootChildren[256] = {};        // the first step of every walk, direct
    std::vector<std::int32_t> m_nodeDigitOffsets; // per node: its pattern's values in m_digits, or -1
    std::vector<std::int32_t> m_digits;           // the values of every pattern, key length + 1 each
};
