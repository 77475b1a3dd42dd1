#include "spelling/wordcheck.h"

#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::int32_t kGerman = 0;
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

bool IsDash(unsigned char c) {
    return c == '-';
}

bool IsSlash(unsigned char c) {
    return c == '/';
}

// Where the next byte of a class stands from a position on. The positions asked about only
// grow, so all questions about one word together cost a single pass over it.
class CNextOf {
public:
    CNextOf(std::string_view word, bool (*pIs)(unsigned char)) : m_word(word), m_pIs(pIs) {}

    // The first such byte at nFrom or after it; the word's length when there is none.
    std::size_t From(std::size_t nFrom) {
        if (m_nNext < nFrom || !m_bFound) {
            m_nNext = std::max(m_nNext, nFrom);
            while (m_nNext < m_word.size() && !m_pIs(static_cast<unsigned char>(m_word[m_nNext])))
                ++m_nNext;
            m_bFound = true;
        }
        return m_nNext;
    }

    // Whether such a byte stands in [nFrom, nTo).
    bool Within(std::size_t nFrom, std::size_t nTo) { return From(nFrom) < nTo; }

private:
    std::string_view m_word;
    bool (*m_pIs)(unsigned char);
    std::size_t m_nNext = 0;
    bool m_bFound = false;
};

bool IsDigitByte(unsigned char c) {
    return IsDigitChar(c);
}

// The length of the elided form with which the word begins (without its apostrophe), or 0.
// The forms hold no apostrophe, so at most one of them ends at the word's first apostrophe.
std::size_t ElidedFormLength(const CTavrinDoc& doc, std::string_view word) {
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
            IsApostrophe(word[prefix.size()]))
            return prefix.size();
    }
    return 0;
}

// Every part between the hyphens, empty parts included, is a word of the list; nFirstDash is
// where the first hyphen stands. The parts are looked up from the left and the first unknown
// one ends the test, so a long word is read past its first part only while its parts are known.
bool IsCompoundOfListWords(const CTavrinDoc& doc, std::string_view word, std::size_t nFirstDash) {
    std::size_t nStart = 0;
    std::size_t nDash = nFirstDash;
    for (;;) {
        const std::string_view part =
            word.substr(nStart, nDash == std::string_view::npos ? std::string_view::npos : nDash - nStart);
        if (!InWordList(doc, part)) return false;
        if (nDash == std::string_view::npos) return true;
        nStart = nDash + 1;
        nDash = word.find('-', nStart);
    }
}

// German joins nouns into one word, often with a linking "s", "es", "n", "en", "er" or "e"
// between them ("Umgebungstyp", "Entwicklungsdateien", "B\xFCrost\xFChle",
// "Anwaltskanzlei"). Such a word is correct when it splits into two nouns of the list
// (display form with a capital): the last of three letters or more, the first of four or
// more. Splits into three or more let slips through ("Beschleunigungsfakttor" of "Fakt" and
// "Tor", "Bytereiherfolge").
// Only nouns are taken: short verbs, pronouns and particles ("er", "in", "ab") would join
// with almost anything, and short nouns in front ("Bit", "Ei") would turn slips of longer
// words into compounds. A link never doubles the letter before it: "Bundessrepublik" and
// "Abbruchssanforderung" are slips, not a genitive and a link. After "-ung", "-heit", "-keit",
// "-schaft", "-tion", "-sion", "-t\xE4t" and "-ling" German always links with "s"
// ("Entwicklungsdateien"): "Authentifizierungbezeichner" is a slip.
constexpr std::string_view kGermanLinks[] = {"s", "es", "n", "en", "er", "e"};
constexpr std::string_view kLinkedWithS[] = {"ung",  "heit", "keit",   "schaft",
                                             "tion", "sion", "t\xE4t", "ling"};
constexpr std::size_t kMinLastPart = 3;
constexpr std::size_t kMinFrontPart = 4;
// Longer words are no compound anyone writes.
constexpr std::size_t kMaxCompoundLength = 64;

bool IsNounOfTheList(const CTavrinDoc& doc, std::string_view part) {
    const std::size_t id = FindDictWord(doc.m_pWords->m_words, part);
    if (id >= doc.m_pWords->size() || !doc.m_pDisplayWords || id >= doc.m_pDisplayWords->size()) return false;
    const std::string& display = doc.m_pDisplayWords->m_words[id];
    return !display.empty() && IsUpperChar(static_cast<unsigned char>(display[0]));
}

bool IsGermanCompound(const CTavrinDoc& doc, std::string_view word) {
    const std::size_t n = word.size();
    if (n < kMinFrontPart + kMinLastPart || n > kMaxCompoundLength) return false;
    for (const char ch : word)
        if (!IsLetter(static_cast<unsigned char>(ch))) return false;
    for (std::size_t j = kMinFrontPart; j + kMinLastPart <= n; ++j) {
        const std::string_view front = word.substr(0, j);
        if (!IsNounOfTheList(doc, front)) continue;
        const bool bOnlyS = std::any_of(std::begin(kLinkedWithS), std::end(kLinkedWithS),
                                        [&](std::string_view end) { return front.ends_with(end); });
        // The last part begins right after the front one or after a link.
        if (!bOnlyS && IsNounOfTheList(doc, word.substr(j))) return true;
        for (const std::string_view link : kGermanLinks) {
            if (bOnlyS && link != "s") continue;
            if (word.substr(j, link.size()) != link || link[0] == word[j - 1]) continue;
            // A lone "n" links only after an "e" ("Hasenzeit"): "Fokusnzeiger" is a slip.
            if (link == "n" && word[j - 1] != 'e') continue;
            if (j + link.size() + kMinLastPart <= n && IsNounOfTheList(doc, word.substr(j + link.size())))
                return true;
        }
    }
    return false;
}

bool IsMadeOfKnownParts(const CTavrinDoc& doc, std::string_view word);

// A part of a word joined by slashes: correct on its own.
bool IsCorrectPart(const CTavrinDoc& doc, std::string_view part) {
    return ContainsDigit(part) || IsKnownWord(doc, part) || IsMadeOfKnownParts(doc, part) ||
           (doc.m_nLanguage == kGerman && IsGermanCompound(doc, part));
}

// The rules of IsMadeOfKnownWords. Cutting hyphens off the ends or an elided form off the
// front leaves a shorter piece of the same word that is judged by the same rules again, so
// the word is walked from the left once: a chain of elided forms ("l'l'l'...") costs a
// lookup per link and no stack, however long it is.
bool IsMadeOfKnownParts(const CTavrinDoc& doc, std::string_view word) {
    CNextOf digits(word, IsDigitByte);
    CNextOf dashes(word, IsDash);
    CNextOf slashes(word, IsSlash);
    std::size_t nFrom = 0, nTo = word.size();
    for (;;) {
        const std::string_view piece = word.substr(nFrom, nTo - nFrom);
        // A truncated compound ("Sommer- und Winterreifen", "Haupt- und -nebensatz"): the
        // word without the hyphens at its ends.
        const std::size_t nFirst = piece.find_first_not_of('-');
        if (nFirst == std::string_view::npos) return false;
        const std::size_t nLast = piece.find_last_not_of('-');
        if (nFirst > 0 || nLast + 1 < piece.size()) {
            nTo = nFrom + nLast + 1;
            nFrom += nFirst;
            const std::string_view trimmed = word.substr(nFrom, nTo - nFrom);
            if (digits.Within(nFrom, nTo) || IsKnownWord(doc, trimmed) ||
                (doc.m_nLanguage == kGerman && IsGermanCompound(doc, trimmed)))
                return true;
            continue;
        }

        if (slashes.Within(nFrom, nTo)) {
            bool bAnyPart = false;
            std::size_t nStart = 0;
            for (;;) {
                const std::size_t nSlash = piece.find('/', nStart);
                const std::string_view part = piece.substr(
                    nStart, nSlash == std::string_view::npos ? std::string_view::npos : nSlash - nStart);
                if (!part.empty()) {
                    if (!IsCorrectPart(doc, part)) return false;
                    bAnyPart = true;
                }
                if (nSlash == std::string_view::npos) return bAnyPart;
                nStart = nSlash + 1;
            }
        }

        const std::size_t nDash = dashes.From(nFrom);
        const bool bCompound = nDash < nTo;
        const std::size_t nElided = ElidedFormLength(doc, piece);
        if (nElided == 0) return bCompound && IsCompoundOfListWords(doc, piece, nDash - nFrom);
        // An elided article or pronoun before a word ("d'archive", "dell'archivio"); the
        // whole may also be a compound of list words.
        const std::size_t nRest = nFrom + nElided + 1;
        if (digits.Within(nRest, nTo) || IsKnownWord(doc, word.substr(nRest, nTo - nRest))) return true;
        if (bCompound && IsCompoundOfListWords(doc, piece, nDash - nFrom)) return true;
        nFrom = nRest;
    }
}

// An entry of the language's abbreviation list, with or without its closing '.'.
bool IsListedAbbreviation(const CTavrinDoc& doc, std::string_view strLower) {
    if (!doc.m_pAbbreviations || strLower.empty()) return false;
    const auto& abbreviations = *doc.m_pAbbreviations;
    if (abbreviations.find(strLower) != abbreviations.end()) return true;
    return strLower.size() > 1 && strLower.back() == '.' &&
           abbreviations.find(strLower.substr(0, strLower.size() - 1)) != abbreviations.end();
}

unsigned char FirstLetter(std::string_view s) {
    for (const char ch : s)
        if (IsLetter(static_cast<unsigned char>(ch))) return static_cast<unsigned char>(ch);
    return 0;
}

// Whether word id's display form allows the word's case: a display form with a capital first
// letter wants a capital first letter.
bool IsWrittenInItsCase(const CTavrinDoc& doc, std::size_t id, std::string_view strWord) {
    if (!doc.m_pDisplayWords || id >= doc.m_pDisplayWords->size()) return true;
    const unsigned char shown = FirstLetter(doc.m_pDisplayWords->m_words[id]);
    if (shown == 0 || !IsUpperChar(shown)) return true;
    const unsigned char written = FirstLetter(strWord);
    return written == 0 || IsUpperChar(written);
}

} // namespace

bool HasLetterOrDigit(std::string_view strWord) {
    for (const unsigned char c : strWord)
        if (IsLetterOrDigit(c)) return true;
    return false;
}

bool IsKnownWord(const CTavrinDoc& doc, std::string_view strLower) {
    return (doc.m_pWords && InWordList(doc, strLower)) || IsListedAbbreviation(doc, strLower);
}

bool IsKnownWordAsWritten(const CTavrinDoc& doc, std::string_view strLower, std::string_view strWord) {
    if (doc.m_pWords) {
        const std::size_t id = FindDictWord(doc.m_pWords->m_words, strLower);
        if (id != doc.m_pWords->size() &&
            (doc.m_nLanguage == kGerman || IsWrittenInItsCase(doc, id, strWord)))
            return true;
    }
    // An abbreviation of the language's list keeps any case.
    return IsListedAbbreviation(doc, strLower);
}

bool IsMadeOfKnownWords(const CTavrinDoc& doc, std::string_view strLower) {
    if (!doc.m_pWords) return false;
    if (IsMadeOfKnownParts(doc, strLower)) return true;
    return doc.m_nLanguage == kGerman && IsGermanCompound(doc, strLower);
}
