#include "hyphenation/hyphenpatterns.h"

#include "dictionary/bytereader.h"
#include "dictionary/scrambledtext.h"

#include <algorithm>
#include <limits>

bool CHyphenPatterns::Load(CByteReader& file) {
    m_map.clear();
    m_nMinKeyLength = std::numeric_limits<int>::max();
    m_nMaxKeyLength = 0;
    CScrambledText scrambler;
    std::uint32_t nCount;
    if (!file.ReadU32(nCount)) return false;
    // A pattern takes at least its key length, one key byte and two values.
    if (!file.CanHold(nCount, 13)) return false;
    m_map.reserve(std::min<std::uint32_t>(nCount, 1u << 16)); // the rest as the patterns come
    for (std::uint32_t i = 0; i < nCount; ++i) {
        auto pattern = std::make_unique<CHyphenPattern>();
        if (!pattern->Serialize(file, scrambler)) return false;
        const int nLength = static_cast<int>(pattern->m_strKey.size());
        if (nLength < m_nMinKeyLength) m_nMinKeyLength = nLength;
        if (nLength > m_nMaxKeyLength) m_nMaxKeyLength = nLength;
        std::string key = pattern->m_strKey;
        m_map.insert_or_assign(std::move(key), std::move(pattern)); // a later pattern replaces an earlier one
    }
    BuildTrie();
    return true;
}
