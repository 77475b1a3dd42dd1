/*
 * Decides which corpus words may enter a dictionary and cuts lines into the sentence parts that
 * do. Count() tallies each line's words into known words (the lower-cased word list or Hunspell)
 * and unknown words with per-source bits. Admit() then keeps the unknown words that are frequent
 * across sources and are no typing, accent or old-spelling slip of a far more frequent known word.
 * Sentences() and Accepts() check each token against the known and admitted words and record the
 * words of what they pass in m_accepted, so Admit() must run after every Count() and before them.
 */
#include "corpusfilter.h"

#include "hunspellchecker.h"
#include "text/charclass.h"
#include "text/tokenscanner.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace {

// A one-byte token that the tokenizer classes as punctuation; longer tokens always count as words.
bool IsPunctuationWord(const std::string& token) {
    return token.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(token[0]));
}

bool IsSentenceEnd(const std::string& token) {
    return token == "." || token == "!" || token == "?";
}

// Quotes and brackets that may close a sentence after an ellipsis.
bool ClosesSentence(const std::string& token) {
    // Checked after a word while the sentence has no final mark: as long as only these follow its
    // last word, a trailing ellipsis may still end it.
    return token == ")" || token == "]" || token == "}" || token == "\"" || token == "'" || token == "\x93" ||
           token == "\xBB" || token == ">";
}

// Either threshold admits: with the defaults, 5 occurrences in 2 sources pass, 19 in one source
// fail, and 20 in one source pass.
bool IsFrequent(std::int64_t nCount, std::uint64_t sources, const CorpusAdmission& rule) {
    const int nSources = std::popcount(sources);
    return (nCount >= rule.nMinCount && nSources >= rule.nMinSources) || nCount >= rule.nMinSingleSource;
}

// The lower-case word without its accents and umlauts, "\xDF" written "ss".
std::string WithoutAccents(const std::string& strLower) {
    // Maps single lower-case accented bytes to their base letter, so known and unknown words can
    // be compared by folded form; the reserve leaves room for a doubled "ss".
    std::string out;
    out.reserve(strLower.size() + 2);
    for (const char ch : strLower) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0xE0 && c <= 0xE5)
            out += 'a';
        else if (c == 0xE7)
            out += 'c';
        else if (c >= 0xE8 && c <= 0xEB)
            out += 'e';
        else if (c >= 0xEC && c <= 0xEF)
            out += 'i';
        else if (c == 0xF1)
            out += 'n';
        else if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8)
            out += 'o';
        else if (c >= 0xF9 && c <= 0xFC)
            out += 'u';
        else if (c == 0xFD || c == 0xFF)
            out += 'y';
        else if (c == 0xDF)
            out += "ss";
        else
            out += ch;
    }
    return out;
}

} // namespace

CCorpusFilter::CCorpusFilter(std::int32_t nLanguage, const std::vector<std::string>& wordList,
                             const CHunspellChecker* pChecker)
    : m_pChecker(pChecker) {
    // The abbreviation and substitution lists depend on the language, so the language is set
    // before they load; every scanner below uses them.
    m_lists.m_nLanguage = nLanguage;
    m_lists.LoadAbbreviations();
    m_lists.LoadSubstitutions();
    m_wordList.reserve(wordList.size());
    // Stored lower-cased, so every lookup below uses the scanner's lower form and the word list
    // ignores case.
    for (std::string w : wordList) {
        MakeLowerWord(w);
        m_wordList.insert(std::move(w));
    }
}

// The word list is tried first and needs no Hunspell call; Hunspell's answers are cached by the
// spelling as written, since it judges case, so "Haus" and "haus" are asked separately.
bool CCorpusFilter::IsKnown(const std::string& strToken, const std::string& strLower) {
    if (m_wordList.count(strLower)) return true;
    if (!m_pChecker) return false;
    auto it = m_verdicts.find(strToken);
    if (it == m_verdicts.end()) it = m_verdicts.emplace(strToken, m_pChecker->IsKnown(strToken)).first;
    return it->second;
}

void CCorpusFilter::Count(const std::string& strLine, int nSource) {
    // A line that repeats the previous line of the same source, such as a weighted repeat, adds
    // nothing; a different source or a different line in between counts it again.
    if (nSource == m_nLastSource && strLine == m_strLast) return;
    m_nLastSource = nSource;
    m_strLast = strLine;
    // Sources outside 0..63 are clamped, so source 70 sets bit 63 and popcount then undercounts
    // such sources.
    const std::uint64_t bit = std::uint64_t{1} << (nSource < 0 ? 0 : nSource > 63 ? 63 : nSource);
    CTokenScanner scanner(strLine.c_str(), *m_lists.m_pAbbreviations, *m_lists.m_pSubstitutions);
    std::string token, lower;
    bool bLineBreak;
    while (scanner.Next(token, lower, bLineBreak)) {
        // Empty tokens (quotes substituted away) and punctuation are not counted as words.
        if (token.empty() || IsPunctuationWord(token)) continue;
        if (IsKnown(token, lower)) {
            ++m_known[lower];
        } else {
            Unknown& u = m_unknown[lower];
            ++u.nCount;
            u.sources |= bit;
        }
    }
}

std::int64_t CCorpusFilter::KnownCount(const std::string& strLower) const {
    const auto it = m_known.find(strLower);
    return it == m_known.end() ? 0 : it->second;
}

bool CCorpusFilter::IsSlip(const std::string& strLower, std::int64_t nCount, std::int64_t nRatio) const {
    // Example: "gehn" seen 17 times with ratio 20 needs a candidate known at least 340 times;
    // inserting "e" at index 3 gives "gehen".
    const std::int64_t nNeeded = nCount * nRatio;
    const auto frequent = [&](const std::string& w) { return KnownCount(w) >= nNeeded; };
    const std::size_t n = strLower.size();
    std::string w;
    for (std::size_t i = 0; i + 1 < n; ++i) { // two neighbouring letters swapped: "teh"
        // Swapping equal letters gives the word itself, which is not in m_known and so would never
        // match.
        if (strLower[i] == strLower[i + 1]) continue;
        w = strLower;
        std::swap(w[i], w[i + 1]);
        if (frequent(w)) return true;
    }
    for (std::size_t i = 0; i < n; ++i) { // one letter doubled: "untill"
        if (i + 1 < n && strLower[i] == strLower[i + 1]) {
            w = strLower;
            w.erase(i, 1);
            if (frequent(w)) return true;
        }
    }
    // One letter left out ("gehn", "vieleicht"): a known word with one letter more. Its
    // letters are those of the known words, so only letters that occur in words are tried.
    for (std::size_t i = 0; i <= n; ++i) {
        // Only single bytes that are lower-case letters are inserted, since every candidate is
        // compared with lower-case keys.
        for (int c = 1; c < 256; ++c) {
            const auto ch = static_cast<unsigned char>(c);
            if (!IsLetter(ch) || IsUpperChar(ch)) continue;
            w = strLower;
            w.insert(i, 1, static_cast<char>(ch));
            if (frequent(w)) return true;
        }
    }
    return false;
}

bool CCorpusFilter::IsAccentSlip(const std::string& strLower, std::int64_t nCount, std::int64_t nRatio) {
    // The folded map is built on the first call after Admit() clears it and then reused for every
    // word; each folded form keeps the largest count of the known words that fold to it.
    if (m_folded.empty()) {
        for (const auto& [word, n] : m_known) {
            std::int64_t& best = m_folded[WithoutAccents(word)];
            best = std::max(best, n);
        }
    }
    // A spelling Hunspell knows in another case is no slip of itself.
    if (m_known.count(strLower)) return false;
    // Example: "kömmt" seen 10 times folds to "kommt"; with ratio 2 it is a slip when known words
    // folding to "kommt" were seen at least 20 times.
    const auto it = m_folded.find(WithoutAccents(strLower));
    return it != m_folded.end() && it->second >= nCount * nRatio;
}

bool CCorpusFilter::IsOldSpelling(const std::string& strLower, std::int64_t nCount) const {
    // Only words with that letter can be old spellings; for the others no "ss" form is built.
    if (strLower.find('\xDF') == std::string::npos) return false;
    std::string w;
    for (const char c : strLower) {
        if (c == '\xDF')
            w += "ss";
        else
            w += c;
    }
    // Unlike IsSlip, an equal count is enough here, and a word-list entry counts even when it was
    // never seen.
    return m_wordList.count(w) != 0 || KnownCount(w) >= nCount;
}

std::size_t CCorpusFilter::Admit(const CorpusAdmission& rule) {
    m_admitted.clear();
    // Clearing makes the next IsAccentSlip rebuild the folded counts from the current m_known.
    m_folded.clear(); // the counts may have grown since the last time
    for (const auto& [lower, u] : m_unknown) {
        // Count() already records list words as known, so this skips nothing Count() produced; it
        // still guards the list.
        if (m_wordList.count(lower)) continue;
        if (!IsFrequent(u.nCount, u.sources, rule)) continue;
        // The slip checks run only for frequent words, since rare ones are rejected already.
        if (IsSlip(lower, u.nCount, rule.nSlipRatio) ||
            IsAccentSlip(lower, u.nCount, rule.nAccentSlipRatio) || IsOldSpelling(lower, u.nCount))
            continue;
        m_admitted.insert(lower);
    }
    return m_admitted.size();
}

std::vector<std::string> CCorpusFilter::Sentences(const std::string& strLine, bool bCut,
                                                  SentenceCounts* pCounts) {
    constexpr std::size_t kNone = std::string::npos;
    std::vector<std::string> parts;
    CTokenScanner scanner(strLine.c_str(), *m_lists.m_pAbbreviations, *m_lists.m_pSubstitutions);
    std::string token, lower;
    bool bLineBreak;
    std::vector<std::string> words; // the current sentence's words, in lower case
    std::size_t nStart = kNone;     // where its first word begins; kNone before it
    std::size_t nEnd = 0;           // after its final mark and what closes it, once bEnded
    std::size_t nWordEnd = 0;       // after its last word
    std::size_t nPartEnd = 0;       // where the last part ends, while bJoin
    bool bEnded = false, bJoin = false, bClosersOnly = false;
    // Ends the current sentence: it is appended to the last part while bJoin holds, else it starts
    // a new part. Its words not in the word list go to m_accepted, and the sentence state resets.
    const auto keep = [&](std::string text) {
        if (bJoin) {
            parts.back() += text;
        } else {
            parts.push_back(std::move(text));
        }
        for (std::string& w : words)
            if (!m_wordList.count(w)) m_accepted.insert(std::move(w));
        words.clear();
        nStart = kNone;
        bEnded = false;
        if (pCounts) ++pCounts->nSentences;
    };
    std::size_t nBefore = 0;
    while (scanner.Next(token, lower, bLineBreak)) {
        const std::size_t nAfter = scanner.Position();
        if (bEnded) {
            if (token.empty()) { // a closing quote the substitutions remove stays with the sentence
                nEnd = nAfter;
                nBefore = nAfter;
                continue;
            }
            // Example: "Er kam. Sie ging." keeps "Er kam." here as a new part, then sets bJoin, so
            // at the end " Sie ging." is appended from nPartEnd and the line gives one part.
            keep(strLine.substr(bJoin ? nPartEnd : nStart, nEnd - (bJoin ? nPartEnd : nStart)));
            nPartEnd = nEnd;
            bJoin = true;
        }
        if (token.empty()) {
            // A quote the substitutions remove: no token of the corpus.
        } else if (!IsPunctuationWord(token)) {
            // With bCut an unknown word drops the words before it and ends joining, so the text
            // after the cut starts a new part and no part spans the gap.
            if (bCut && !IsKnown(token, lower) && !m_admitted.count(lower)) {
                // Its sentence did not end before it: the words before it are left out.
                if (pCounts && !words.empty()) ++pCounts->nCutOff;
                words.clear();
                nStart = kNone;
                bJoin = false;
            } else {
                if (nStart == kNone) {
                    // The sentence starts at the first word character after the previous token, so
                    // whitespace and leading non-word bytes stay out.
                    nStart = nBefore;
                    while (nStart < nAfter && !IsWordChar(static_cast<unsigned char>(strLine[nStart])))
                        ++nStart;
                }
                words.push_back(lower);
                nWordEnd = nAfter;
                bClosersOnly = true;
            }
        } else if (nStart == kNone) {
            // Punctuation before a sentence's first word (a bracket closed after its full stop,
            // the rest of "...", a comma after a cut) would start a sentence: it is left out.
            bJoin = false;
        } else if (IsSentenceEnd(token)) {
            bEnded = true;
            nEnd = nAfter;
        } else if (!ClosesSentence(token)) {
            // Any other punctuation after the last word means a trailing ellipsis can no longer
            // end the sentence.
            bClosersOnly = false;
        }
        nBefore = nAfter;
    }
    if (bEnded) {
        // The line's last sentence is kept from the last part's end while joining, else from its
        // first word.
        keep(strLine.substr(bJoin ? nPartEnd : nStart, nEnd - (bJoin ? nPartEnd : nStart)));
    } else if (nStart != kNone) {
        // An ellipsis at the end ends the sentence; the tokenizer knows no token for it.
        if (bClosersOnly && strLine.find('\x85', nWordEnd) != std::string::npos) {
            // The text runs only to the last word, without the closers and the ellipsis, and gets
            // "." so that a final mark ends the part.
            keep(strLine.substr(bJoin ? nPartEnd : nStart, nWordEnd - (bJoin ? nPartEnd : nStart)) + ".");
        } else if (pCounts) {
            ++pCounts->nUnended;
        }
    }
    return parts;
}

// Unlike Sentences(), the first word that is neither known nor admitted rejects the whole line,
// and m_accepted grows only when every word passed.
bool CCorpusFilter::Accepts(const std::string& strLine, std::string* pUnknown) {
    CTokenScanner scanner(strLine.c_str(), *m_lists.m_pAbbreviations, *m_lists.m_pSubstitutions);
    std::string token, lower;
    bool bLineBreak;
    std::vector<std::string> words;
    while (scanner.Next(token, lower, bLineBreak)) {
        // Quotes are substituted away (an empty token); punctuation is no word.
        if (token.empty() || IsPunctuationWord(token)) continue;
        if (!IsKnown(token, lower) && !m_admitted.count(lower)) {
            if (pUnknown) *pUnknown = token;
            return false;
        }
        words.push_back(lower);
    }
    for (std::string& w : words)
        if (!m_wordList.count(w)) m_accepted.insert(std::move(w));
    return true;
}

bool CCorpusFilter::WriteUnknownWords(const std::string& strPath, const CorpusAdmission& rule) {
    std::vector<std::pair<std::string, Unknown>> list(m_unknown.begin(), m_unknown.end());
    // Most frequent first; equal counts are ordered by the word's bytes, so the output does not
    // depend on hash order.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second.nCount != b.second.nCount ? a.second.nCount > b.second.nCount : a.first < b.first;
    });
    std::FILE* f = std::fopen(strPath.c_str(), "wb");
    if (!f) return false;
    for (const auto& [lower, u] : list) {
        // The checks follow Admit()'s order, so each word gets the first reason that decided it;
        // "old" is what remains once the others fail.
        const char* verdict = m_admitted.count(lower)                                ? "admitted"
                              : !IsFrequent(u.nCount, u.sources, rule)               ? "rare"
                              : IsSlip(lower, u.nCount, rule.nSlipRatio)             ? "slip"
                              : IsAccentSlip(lower, u.nCount, rule.nAccentSlipRatio) ? "accent"
                                                                                     : "old";
        std::fprintf(f, "%s\t%lld\t%d\t%s\n", lower.c_str(), static_cast<long long>(u.nCount),
                     std::popcount(u.sources), verdict);
    }
    // A failing close, which may hide a failed buffered write, is reported as false.
    return std::fclose(f) == 0;
}
