/*
 * Reads, writes and applies one hyphenation pattern: its key goes through the scrambler shared by
 * a block's patterns, followed by key length + 1 signed 32-bit values written little-endian.
 * Loading sets the members only once the key and the values have both been read.
 */
#include "hyphenation/hyphenpattern.h"

#include "dictionary/bytereader.h"
#include "dictionary/scrambledtext.h"

bool CHyphenPattern::Serialize(CByteReader& ar, CScrambledText& scrambler) {
    if (!scrambler.Serialize(ar)) return false;
    std::string key = scrambler.GetText();
    // A pattern without letters matches nowhere; it can only come from a damaged block.
    if (key.empty()) return false;
    const std::uint64_t nValues = static_cast<std::uint64_t>(key.size()) + 1;
    // This check comes before the allocation, so a length beyond the remaining data fails without
    // allocating.
    if (!ar.CanHold(nValues, 4)) return false;
    auto p = std::make_unique<std::int32_t[]>(nValues);
    ar.ReadI32Array(p.get(), nValues);
    m_strKey = std::move(key);
    m_pDigits = std::move(p);
    return true;
}

void CHyphenPattern::Serialize(std::string& out, CScrambledText& scrambler) const {
    scrambler.SetText(m_strKey);
    scrambler.Serialize(out);
    for (std::size_t i = 0; i <= m_strKey.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(m_pDigits[i]);
        const char le[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                            static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
        out.append(le, 4);
    }
}

void CHyphenPattern::MaxMergePatternDigits(std::int32_t* pValues) const {
    for (std::size_t i = 0; i <= m_strKey.size(); ++i)
        if (m_pDigits[i] > pValues[i]) pValues[i] = m_pDigits[i];
}
