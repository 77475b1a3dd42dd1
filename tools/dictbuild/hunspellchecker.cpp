/*
 * Wraps a Hunspell dictionary that answers whether a code-page-1252 word is spelled right. Open()
 * checks that both files can be read, loads them and notes whether the dictionary expects UTF-8.
 * IsKnown() converts the word when it does and returns false until Open() has succeeded.
 */
#include "hunspellchecker.h"

#include "text/utilities.h"

#include <hunspell.hxx>

#include <cstdio>

namespace {

bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

} // namespace

CHunspellChecker::CHunspellChecker() = default;
CHunspellChecker::~CHunspellChecker() = default;

bool CHunspellChecker::Open(const std::string& strPrefix, std::string& strError) {
    const std::string aff = strPrefix + ".aff", dic = strPrefix + ".dic";
    // Readability is checked first because the Hunspell constructor takes only paths and returns
    // no error.
    if (!Readable(aff) || !Readable(dic)) {
        strError = "cannot read the Hunspell dictionary " + aff + " / " + dic;
        return false;
    }
    m_pHunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    const std::string enc = m_pHunspell->get_dict_encoding();
    // Only these spellings of UTF-8 switch on conversion; any other encoding gets the bytes as
    // they are.
    m_bUtf8 = enc == "UTF-8" || enc == "utf-8" || enc == "UTF8";
    // The other encodings of the installed dictionaries are ISO 8859-1 and -15, which hold the
    // letters of code page 1252 at the same bytes.
    return true;
}

bool CHunspellChecker::IsKnown(const std::string& strWord) const {
    // Before a successful Open(), and for an empty word, the answer is always false.
    if (!m_pHunspell || strWord.empty()) return false;
    return m_pHunspell->spell(m_bUtf8 ? Cp1252ToUtf8(strWord) : strWord);
}
