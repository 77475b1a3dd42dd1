#include "spelling/wordcheck.h"

#include "tavrindoc.h"
#include "text/charclass.h"

#include <iterator>

namespace {

constexpr std::int32_t kFrench = 2;
constexpr std::int32_t kItalian = 3;

// The elided forms of French and Italian, without their apostrophe; the word that follows
// them is written on, so the tokenizer keeps both as one token.
constexpr std::string_view kFrenchElisions[] = {"l", "d", "j",  "m",     "n",      "s",
                                                "t", "c", "qu", "jusqu", "lorsqu", "puisqu"};
constexpr std::string_view kItalianElisions[] = {
    "l", "d", "un", "dell", "all", "dall", "nell", "sull", "quest", "quell", "c", "s", "m", "t", "v", "anch"};

// The straight apostrophe and the typographic one (0x92).
bool IsApostrophe(char c) {
    return c == '\'' || static_cast<unsigned char>(c) == 0x92;
}

bool InWordList(const CTavrinDoc& doc, std::string_view word) {
    return FindDictWord(doc.m_pWords->m_words, word) != doc.m_pWords->m_words.size();
}

// A part of a word joined by slashes or after an elision: correct on its own.
bool IsCorrectPart(const CTavrinDoc& doc, std::string_view part) {
    return ContainsDigit(part) || IsKnownWord(doc, part) || IsMadeOfKnownWords(doc, part);
}

bool IsElidedWord(const CTavrinDoc& doc, std::string_view word) {
    const std::string_view* first = nullptr;
    std::size_t count = 0;
    if (doc.m_nLanguage == kFrench) {
        first = kFrenchElisions;
        count = std::size(kFrenchElisions);
    } else if (doc.m_nLanguage == kItalian) {
        first = kItalianElisions;
        count = std::size(kItalianElisions);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view prefix = first[i];
        if (word.size() > prefix.size() + 1 && word.substr(0, prefix.size()) == prefix &&
            IsApostrophe(word[prefix.size()]) && IsCorrectPart(doc, word.substr(prefix.size() + 1)))
            return true;
    }
    return false;
}

} // namespace

bool HasLetterOrDigit(std::string_view strWord) {
    for (const unsigned char c : strWord)
        if (IsLetterOrDigit(c)) return true;
    return false;
}

bool IsKnownWord(const CTavrinDoc& doc, std::string_view strLower) {
    if (doc.m_pWords && InWordList(doc, strLower)) return true;
    if (!doc.m_pAbbreviations || strLower.empty()) return false;
    const auto& abbreviations = *doc.m_pAbbreviations;
    if (abbreviations.find(strLower) != abbreviations.end()) return true;
    return strLower.size() > 1 && strLower.back() == '.' &&
           abbreviations.find(strLower.substr(0, strLower.size() - 1)) != abbreviations.end();
}

bool IsMadeOfKnownWords(const CTavrinDoc& doc, std::string_view strLower) {
    if (!doc.m_pWords) return false;
    // A truncated compound ("Sommer- und Winterreifen", "Haupt- und -nebensatz"): the word
    // without the hyphens at its ends.
    const std::size_t nFirst = strLower.find_first_not_of('-');
    if (nFirst == std::string_view::npos) return false;
    const std::size_t nLast = strLower.find_last_not_of('-');
    if (nFirst > 0 || nLast + 1 < strLower.size())
        return IsCorrectPart(doc, strLower.substr(nFirst, nLast + 1 - nFirst));

    if (strLower.find('/') != std::string_view::npos) {
        bool bAnyPart = false;
        std::size_t nStart = 0;
        for (;;) {
            const std::size_t nSlash = strLower.find('/', nStart);
            const std::string_view part = strLower.substr(
                nStart, nSlash == std::string_view::npos ? std::string_view::npos : nSlash - nStart);
            if (!part.empty()) {
                if (!IsCorrectPart(doc, part)) return false;
                bAnyPart = true;
            }
            if (nSlash == std::string_view::npos) return bAnyPart;
            nStart = nSlash + 1;
        }
    }

    if (IsElidedWord(doc, strLower)) return true;

    // Every part between the hyphens, empty parts included, must be a word of the list.
    if (strLower.find('-') == std::string_view::npos) return false;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nDash = strLower.find('-', nStart);
        const std::string_view part = strLower.substr(
            nStart, nDash == std::string_view::npos ? std::string_view::npos : nDash - nStart);
        if (!InWordList(doc, part)) return false;
        if (nDash == std::string_view::npos) return true;
        nStart = nDash + 1;
    }
}
