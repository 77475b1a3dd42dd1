// Fixed values of the dictionary file: the identification at its start and the constants
// of the two key streams that hide the words and the hyphenation-pattern keys. The
// builder and the loader share them; changing any of them makes every existing .dic
// file unreadable.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint32_t kDictMagic = 0xF3A1C2D3u;
inline constexpr std::uint32_t kDictFormatVersion = 2;

// One key stream: the key byte starts at the seed for every string, the state runs on
// across strings from its start value.
struct KeyStreamConstants {
    std::uint8_t nSeed;
    std::uint8_t nStep;
    std::uint8_t nStart;
};

inline constexpr KeyStreamConstants kWordKeyStream{0x5A, 0x1D, 0x3C};
inline constexpr KeyStreamConstants kPatternKeyStream{0xA5, 0x33, 0x71};

// XORs the bytes with the key stream; the same call scrambles and unscrambles.
inline void ApplyKeyStream(char* p, std::size_t n, std::uint8_t& nState, const KeyStreamConstants& k) {
    std::uint8_t key = k.nSeed;
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = static_cast<char>(static_cast<std::uint8_t>(p[i]) ^ key);
        nState = static_cast<std::uint8_t>(nState + k.nStep);
        key = static_cast<std::uint8_t>(key + nState);
    }
}
