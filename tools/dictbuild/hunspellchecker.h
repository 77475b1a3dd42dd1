// Asks Hunspell whether a word is spelled right, for the builder's check of the corpus: a
// sentence enters a dictionary only when each of its words is a known word of its language.
#pragma once

#include <memory>
#include <string>

class Hunspell;

class CHunspellChecker {
public:
    // strPrefix names the dictionary without its extension (/usr/share/hunspell/de_DE): the
    // files strPrefix.aff and strPrefix.dic.
    CHunspellChecker();
    ~CHunspellChecker();
    CHunspellChecker(const CHunspellChecker&) = delete;
    CHunspellChecker& operator=(const CHunspellChecker&) = delete;

    // False with a message when either file cannot be read.
    bool Open(const std::string& strPrefix, std::string& strError);
    bool IsOpen() const { return m_pHunspell != nullptr; }

    // Whether Hunspell accepts the word (code page 1252) exactly as written, case included.
    bool IsKnown(const std::string& strWord) const;

private:
    std::unique_ptr<Hunspell> m_pHunspell;
    bool m_bUtf8 = true;
};
