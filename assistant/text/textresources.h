// The text resources built into the program: the language lists of res/lists, embedded
// byte for byte at build time (the word model has no resource system of its own).
#pragma once

#include <cstddef>

struct TextResourceEntry {
    int nId;
    const unsigned char* pData;
    std::size_t nSize;
};

extern const TextResourceEntry kTextResources[];
extern const std::size_t kTextResourceCount;
