// A list of code page 1252 words with the running descrambling state of a dictionary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDictWordList {
public:
    std::vector<std::string> m_words;
    std::uint8_t m_nKeyState = 0;

    std::size_t size() const { return m_words.size(); }
    bool empty() const { return m_words.empty(); }
    const std::string& operator[](std::size_t i) const { return m_words[i]; }
};
