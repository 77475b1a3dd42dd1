/*
 * Scans a corpus of word ids for boundary markers. It counts them, classifies the token before
 * each one, and counts sentences that open with a punctuation token; DescribeBoundaries formats
 * the counts as one line.
 */
#include "boundarycheck.h"

#include "text/charclass.h"

namespace {

bool IsPunctuation(const std::string& w) {
    return w.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(w[0]));
}

bool EndsSentence(const std::string& w) {
    return w == "." || w == "!" || w == "?";
}

} // namespace

BoundaryCounts CountBoundaries(const std::vector<std::string>& words, const std::int32_t* pCorpus,
                               std::size_t nCorpus, std::int32_t nBoundary) {
    BoundaryCounts c;
    const auto word = [&](std::size_t j) -> const std::string* {
        const std::int32_t id = pCorpus[j];
        // Negative ids, ids past the word list and the boundary id itself all yield null, so such
        // tokens take part in no classification.
        if (id < 0 || static_cast<std::size_t>(id) >= words.size() || id == nBoundary) return nullptr;
        return &words[static_cast<std::size_t>(id)];
    };
    for (std::size_t j = 0; j < nCorpus; ++j) {
        if (pCorpus[j] != nBoundary) {
            // A non-boundary token is examined only when it opens a sentence: at position 0 or
            // right after a boundary.
            if (j == 0 || pCorpus[j - 1] == nBoundary)
                if (const std::string* w = word(j); w && IsPunctuation(*w)) ++c.nPunctuationStart;
            continue;
        }
        ++c.nBoundaries;
        // A boundary at position 0 or after an unknown id is counted but not classified, and one
        // after ".", "!" or "?" falls into neither class.
        if (j == 0) continue;
        const std::string* before = word(j - 1);
        if (!before) continue;
        if (!IsPunctuation(*before))
            ++c.nAfterWord;
        else if (!EndsSentence(*before))
            ++c.nAfterOther;
    }
    return c;
}

std::string DescribeBoundaries(const BoundaryCounts& c) {
    return "sentence boundaries: " + std::to_string(c.nBoundaries) +
           ", after a word: " + std::to_string(c.nAfterWord) +
           ", after other punctuation than . ! ?: " + std::to_string(c.nAfterOther) +
           "; sentences that start with punctuation: " + std::to_string(c.nPunctuationStart);
}
