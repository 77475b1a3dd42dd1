#include "hunspellchecker.h"

#include "text/cp1252table.h"

#include <hunspell.hxx>

#include <cstdio>

namespace {

bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string ToUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (unsigned char c : s) {
        const std::uint32_t cp = Cp1252Table::ToUnicode(c);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace

CHunspellChecker::CHunspellChecker() = default;
CHunspellChecker::~CHunspellChecker() = default;

bool CHunspellChecker::Open(const std::string& strPrefix, std::string& strError) {
    const std::string aff = strPrefix + ".aff", dic = strPrefix + ".dic";
    if (!Readable(aff) || !Readable(dic)) {
        strError = "cannot read the Hunspell dictionary " + aff + " / " + dic;
        return false;
    }
    m_pHunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    const std::string enc = m_pHunspell->get_dict_encoding();
    m_bUtf8 = enc == "UTF-8" || enc == "utf-8" || enc == "UTF8";
    // The other encodings of the installed dictionaries are ISO 8859-1 and -15, which hold the
    // letters of code page 1252 at the same bytes.
    return true;
}

bool CHunspellChecker::IsKnown(const std::string& strWord) const {
    if (!m_pHunspell || strWord.empty()) return false;
    return m_pHunspell->spell(m_bUtf8 ? ToUtf8(strWord) : strWord);
}
