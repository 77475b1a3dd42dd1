// Holds one scrambled hyphenation-pattern key. One object serves a whole pattern block:
// its key state runs on from string to string and is never reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CByteReader;

class CScrambledText {
public:
    CScrambledText();

    // Scrambles the text into the buffer; the length becomes the text's length.
    void SetText(std::string_view text);
    // Unscrambles the buffer into a string of m_nLength bytes.
    std::string GetText();
    // Loading: frees the old buffer, reads an unsigned 32-bit count and that many bytes.
    // Returns false, with the buffer empty, when the data ends early.
    bool Serialize(CByteReader& ar);
    // Storing: appends the count and the bytes.
    void Serialize(std::string& out) const;

    std::uint8_t m_nKeyState;
    std::unique_ptr<char[]> m_pData; // null when empty
    std::uint32_t m_nLength = 0;
};
