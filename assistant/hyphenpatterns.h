// Hyphenation patterns of the loaded dictionary: a map from pattern key to pattern that
// owns every pattern.
#pragma once

#include "hyphenpattern.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class CByteReader;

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

    int m_nMinKeyLength = 0;
    int m_nMaxKeyLength = 0;

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<CHyphenPattern>, KeyHash, std::equal_to<>> m_map;
};
