// A list of code page 1252 words with the running descrambling state of a dictionary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CByteReader;
class IProgressSink;

class CDictWordList {
public:
    std::vector<std::string> m_words;
    std::uint8_t m_nKeyState = 0;

    std::size_t size() const { return m_words.size(); }
    bool empty() const { return m_words.empty(); }
    const std::string& operator[](std::size_t i) const { return m_words[i]; }

    // Called on the lower-case list: replaces all three lists with the word list that
    // starts at the reader's position. Returns false, with the reader's position and the
    // lists unspecified, when a count or length runs past the data or the lower-case forms
    // are not strictly ascending under DictLess; the caller then discards the lists.
    bool Read(CByteReader& file, CDictWordList& display, CDictWordList& phonetic, IProgressSink* pStatusBar);

    // Sets the key state to the value the first word of a list starts with.
    void ResetKeyState();
    // Unscrambles one word in place and advances the running key state. The scheme is an
    // XOR stream, so the same call scrambles a word for the writer.
    void DescrambleWord(std::string& word);

private:
    // True when nCount words follow in the reader, all within its data and strictly
    // ascending in lower case; reads a copy of the reader and leaves the key state alone.
    bool CheckWords(const CByteReader& file, std::uint32_t nCount) const;
};
