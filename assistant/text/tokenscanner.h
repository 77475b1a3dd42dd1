// Splits zero-terminated code page 1252 text into the word model's tokens: words (with
// the final '.' of a known abbreviation) and single punctuation bytes, each after the
// language's substitutions. The tokenizer and the user-dictionary merge share it so that
// both see exactly the same tokens.
#pragma once

#include "text/charclass.h"

#include <map>
#include <set>
#include <string>

class CTokenScanner {
public:
    CTokenScanner(const char* pText, const std::set<std::string, DictLessCmp>& abbreviations,
                  const std::map<std::string, std::string>& substitutions)
        : m_t(reinterpret_cast<const unsigned char*>(pText)), m_pText(pText), m_abbreviations(abbreviations),
          m_substitutions(substitutions) {}

    // The next token as written (strToken, after substitution) and in lower case; false at
    // the end of the text. bLineBreak tells whether a CR or LF was passed over before it
    // (since the previous token, including skipped sign-only tokens).
    bool Next(std::string& strToken, std::string& strLower, bool& bLineBreak) {
        bLineBreak = false;
        for (;;) {
            while (m_t[m_p] && !IsWordChar(m_t[m_p]) && !IsPunctuationToken(m_t[m_p])) {
                if (m_t[m_p] == 13 || m_t[m_p] == 10) bLineBreak = true;
                ++m_p;
            }
            if (!m_t[m_p]) return false;
            const std::size_t s = m_p;
            if (IsPunctuationToken(m_t[m_p])) {
                ++m_p;
            } else {
                bool bLetterOrDigit = false;
                while (IsWordChar(m_t[m_p]) || (IsWordJoinChar(m_t[m_p]) && IsWordChar(m_t[m_p + 1]))) {
                    bLetterOrDigit = bLetterOrDigit || IsLetterOrDigit(m_t[m_p]);
                    ++m_p;
                }
                if (!bLetterOrDigit) continue; // signs only, such as "--" or "/"
            }
            strToken.assign(m_pText + s, m_p - s);
            strLower = strToken;
            MakeLowerWord(strLower);
            if (m_t[m_p] == '.' && m_abbreviations.count(strLower)) {
                ++m_p;
                strToken += '.';
                strLower += '.';
            }
            if (auto it = m_substitutions.find(strLower); it != m_substitutions.end()) {
                strToken = it->second;
                strLower = strToken;
                MakeLowerWord(strLower);
            }
            return true;
        }
    }

    // Bytes of the text passed so far.
    std::size_t Position() const { return m_p; }

private:
    const unsigned char* m_t;
    const char* m_pText;
    std::size_t m_p = 0;
    const std::set<std::string, DictLessCmp>& m_abbreviations;
    const std::map<std::string, std::string>& m_substitutions;
};
