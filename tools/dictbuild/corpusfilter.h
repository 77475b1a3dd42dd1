// Decides which words of the corpus may enter a dictionary. A word the language's word list or
// Hunspell knows always may. Any other word is a name, a term or a typo of the sources: a typo
// is rare, seen in one source only, and a slip of a common word ("teh", "vieleicht"); a name or
// a term is frequent and seen in several sources. So a word unknown to both is admitted when it
// is frequent across sources and no slip of a far more frequent known word. A line with a word
// that was not admitted is cut there: the rest of its sentence after it still enters, and no
// word pair spans the gap.
//
// Use: Count() every line of every source, then Admit(), then Sentences() of the lines.
#pragma once

#include "tavrindoc.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CHunspellChecker;

// When a word unknown to the word list and to Hunspell is admitted. The defaults are chosen
// from the lists --unknown-words writes for the default dictionaries' sources: unknown words
// seen five times or more in two sources or more are names and terms ("Debian", "systemd",
// "Daemon"), and so are those seen twenty times or more in a single source (the office suite's
// "Autokorrektur", the game's "Orks"); below that, single-source words mix names with typos
// and colloquial forms ("letzen", "nich"). Typo classes such as "gehn" (17 times in two
// sources) or "stehn" are slips: one typing error away from a known word ("gehen") that is at
// least twenty times as frequent. Old German spellings with "ß" for "ss" ("muß", "läßt",
// 636 and 181 times in five and seven sources) are no words of today's spelling when the word
// list has the "ss" form or it is known and more frequent.
struct CorpusAdmission {
    std::int64_t nMinCount = 5;         // occurrences (a weighted repeat of a line not counted) ...
    int nMinSources = 2;                // ... in this many sources (corpus files)
    std::int64_t nMinSingleSource = 20; // occurrences that admit a word of one source
    std::int64_t nSlipRatio = 20;       // a known word this many times as frequent makes it a slip
    // A word that differs from a known word only by its accents, umlauts or "ß" ("perch\xE8"
    // for "perch\xE9", "caracter" for "car\xE1cter", "k\xF6mmt" for "kommt") is a slip when
    // the known word is this many times as frequent: neither list nor Hunspell knows it, and
    // the sources hold the right spelling more often.
    std::int64_t nAccentSlipRatio = 2;
};

// What Sentences() kept and left out.
struct SentenceCounts {
    std::size_t nSentences = 0; // sentences given out (whole or from a cut on)
    std::size_t nCutOff = 0;    // beginnings of sentences left out before a word not admitted
    std::size_t nUnended = 0;   // sentences left out as they end without a final mark
};

class CCorpusFilter {
public:
    // The word list's display forms (any case; compared in lower case) and, when given, the
    // Hunspell dictionary of the language (asked about the word as written).
    CCorpusFilter(std::int32_t nLanguage, const std::vector<std::string>& wordList,
                  const CHunspellChecker* pChecker);

    // Counts the words of one line of source nSource (0, 1, ...). A line equal to the
    // previous one of the same source is a weighted repeat and not counted again.
    void Count(const std::string& strLine, int nSource);

    // Decides, after all lines were counted, which unknown words are admitted; returns how
    // many were.
    std::size_t Admit(const CorpusAdmission& rule = CorpusAdmission());

    // The parts of the line that enter the corpus, in order. A sentence boundary goes after
    // every corpus line, and the word model proposes sentence starts after every word that a
    // boundary follows anywhere: so each part ends where a sentence ended, at ".", "!" or "?"
    // (a closing quote the substitutions remove stays with it), and begins with a word; no
    // punctuation follows a "." inside a part, as the tokenizer starts a sentence there. A trailing
    // ellipsis ends a sentence too; as the tokenizer has no token for it, a "." stands after
    // it. The line's sentences are the runs up to those marks. A sentence that ends without
    // one (a heading, a list item, a fragment) is left out. With bCut, a sentence is cut at
    // each word that is neither known nor admitted: what comes before the cut never ended a
    // sentence and is left out, and the rest enters from its first word on. Sentences that
    // follow one another in the line stay one part. Parts of punctuation only are none.
    // pCounts, when given, counts what was kept and what was left out.
    std::vector<std::string> Sentences(const std::string& strLine, bool bCut = true,
                                       SentenceCounts* pCounts = nullptr);

    // Whether every word of the line is known or admitted (its words then count as words of
    // a part given out); the first other word goes to pUnknown. Punctuation tokens are no
    // words.
    bool Accepts(const std::string& strLine, std::string* pUnknown = nullptr);

    // Whether the word list holds a word with this lower-case form.
    bool InWordList(const std::string& strLower) const { return m_wordList.count(strLower) != 0; }

    // Whether the lower-case word is in the word list or was a word of a part Sentences() gave.
    bool IsKnownWord(const std::string& strLower) const {
        return m_wordList.count(strLower) != 0 || m_accepted.count(strLower) != 0;
    }

    // Whether the lower-case word was admitted although neither list knows it.
    bool IsAdmitted(const std::string& strLower) const { return m_admitted.count(strLower) != 0; }

    // Writes every counted word that neither list knows, one a line: the word (code page 1252),
    // its occurrences, its sources and whether it was admitted ("admitted", "rare", "slip",
    // "accent" or "old").
    // The admission thresholds are chosen from such lists.
    bool WriteUnknownWords(const std::string& strPath, const CorpusAdmission& rule = CorpusAdmission());

    // Whether the lower-case word is one typing error away from a known word at least
    // nRatio times as frequent in the counted lines (two neighbouring letters swapped, one
    // letter left out, or one letter doubled).
    bool IsSlip(const std::string& strLower, std::int64_t nCount, std::int64_t nRatio) const;

    // Whether the lower-case word differs from a known word of the counted lines at least
    // nRatio times as frequent only by accents, umlauts or "\xDF" against "ss".
    bool IsAccentSlip(const std::string& strLower, std::int64_t nCount, std::int64_t nRatio);

    // Whether the lower-case word writes "ß" where a word of the word list, or a known word at
    // least as frequent, writes "ss" (German spelling before 1996: "muß", "läßt").
    bool IsOldSpelling(const std::string& strLower, std::int64_t nCount) const;

private:
    struct Unknown {
        std::int64_t nCount = 0;
        std::uint64_t sources = 0; // bit per source (sources past 63 share the last bit)
    };

    bool IsKnown(const std::string& strToken, const std::string& strLower);
    std::int64_t KnownCount(const std::string& strLower) const;

    CTavrinDoc m_lists; // the language's abbreviations and substitutions, as the merge uses them
    std::unordered_set<std::string> m_wordList;
    const CHunspellChecker* m_pChecker;
    std::unordered_map<std::string, bool> m_verdicts;       // spelling -> Hunspell's answer
    std::unordered_map<std::string, std::int64_t> m_known;  // lower-case known word -> occurrences
    std::unordered_map<std::string, Unknown> m_unknown;     // lower-case unknown word -> counts
    std::unordered_set<std::string> m_admitted;             // unknown words admitted
    std::unordered_map<std::string, std::int64_t> m_folded; // known words without accents -> most occurrences
    std::unordered_set<std::string> m_accepted;             // words of parts given out
    std::string m_strLast;                                  // the previous line counted
    int m_nLastSource = -1;
};
