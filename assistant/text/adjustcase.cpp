// Automatic case: every word takes the spelling the dictionary shows for it, and the first
// word of each sentence is capitalised.
#include "tavrindoc.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The engine's optional hyphen: part of a word, but never part of the result.
constexpr unsigned char kOptionalHyphen = 6;

bool EndsSentence(unsigned char b) {
    // 13 is the engine's paragraph end, which closes a sentence just like a line feed.
    return b == '.' || b == ';' || b == ':' || b == '!' || b == '?' || b == 10 || b == 13;
}

} // namespace

void CTavrinDoc::AdjustCase(std::string& strText, int nStart) {
    const std::size_t n = strText.size();
    const auto* t = reinterpret_cast<const unsigned char*>(strText.data());
    // Positions before the range are read for context only; a negative start takes all.
    const std::size_t start = nStart < 0 ? 0 : static_cast<std::size_t>(nStart);
    const std::vector<std::string>* words = m_pWords ? &m_pWords->m_words : nullptr;
    const std::vector<std::string>* display = m_pDisplayWords ? &m_pDisplayWords->m_words : nullptr;

    bool sentenceStart = true;
    std::string word;
    // Source position of every byte of the current word: optional hyphens are skipped, so a
    // word's bytes are not contiguous in the text and only these positions tell which of them
    // lie inside the range.
    std::vector<std::size_t> positions;
    std::string lastLookup;
    std::string result;
    result.reserve(n > start ? n - start : 0);

    for (std::size_t i = 0; i <= n; ++i) {
        if (i < n) {
            const unsigned char b = t[i];
            const bool joins = IsWordJoinChar(b) && i + 1 < n && IsWordChar(t[i + 1]);
            if (b == kOptionalHyphen) continue;
            if (IsWordChar(b) || joins) {
                word.push_back(static_cast<char>(b));
                positions.push_back(i);
                continue;
            }
        }
        if (!word.empty()) {
            lastLookup = word;
            MakeLowerWord(lastLookup);
            if (words && display) {
                const std::size_t id = FindDictWord(*words, lastLookup);
                // A display form of another length (an entry with no recorded spelling) would
                // lose or invent bytes, so the typed word stays then.
                if (id < words->size() && id < display->size() && (*display)[id].size() == word.size())
                    word = (*display)[id];
            }
            const auto first = static_cast<unsigned char>(word[0]);
            if (sentenceStart && !IsUpperChar(first) && !IsDigitChar(first)) CapitalizeWords(word);
            for (std::size_t k = 0; k < word.size(); ++k) {
                if (positions[k] >= start) result.push_back(word[k]);
            }
            word.clear();
            positions.clear();
            sentenceStart = false;
        }
        if (i < n) {
            const unsigned char b = t[i];
            if (EndsSentence(b)) sentenceStart = true;
            if (b == '.' && m_pAbbreviations && m_pAbbreviations->count(lastLookup)) sentenceStart = false;
            if (i >= start) result.push_back(static_cast<char>(b));
        }
    }
    strText = std::move(result);
}
