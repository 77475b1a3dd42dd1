// One hyphenation pattern: its key (lower-case letters, possibly with '.' at either end
// for a word boundary) and the value at each gap of the key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CByteReader;
class CScrambledText;

class CHyphenPattern {
public:
    virtual ~CHyphenPattern() = default;

    // Loading: reads the key through the shared scrambler and then key length + 1 signed
    // 32-bit values. Returns false when the data ends early or the key is empty.
    bool Serialize(CByteReader& ar, CScrambledText& scrambler);
    // Storing: the same layout, appended to out.
    void Serialize(std::string& out, CScrambledText& scrambler) const;

    std::string GetKey() const { return m_strKey; }
    // Raises each of the key length + 1 values at pValues to this pattern's value at the
    // same gap when that is larger.
    void MaxMergePatternDigits(std::int32_t* pValues) const;

    std::string m_strKey;
    std::unique_ptr<std::int32_t[]> m_pDigits; // key length + 1 values
};
