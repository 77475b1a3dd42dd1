// Pieces of the similar-words search that the suggestion routine, the similar-words bar and
// their tests share.
#pragma once

#include "tavrindoc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Suggestions may be up to this many edits away from the misspelled word's key.
inline constexpr unsigned int kSuggestionDistanceBound = 5;
inline constexpr std::size_t kMaxSuggestions = 10;
// The similar-words bar shows words whose keys are equal or one edit apart.
inline constexpr unsigned int kSimilarDistanceBound = 1;

// The integer part of 10 * ln(count); 0 for a count of 0.
std::uint32_t FrequencyRankBonus(std::uint32_t nCount);

// Ranking order: the higher rank first; equal ranks by ascending word id, so that the same
// dictionary always gives the same list.
bool RanksBefore(const PhoneticNeighbour& a, const PhoneticNeighbour& b);

// Words of another first key byte than the misspelled word's are suggestions only this many
// edits away: the first letter's typo is one, one more typo elsewhere the other.
inline constexpr unsigned int kFirstLetterTypoBound = 2;

// The neighbour search, keeping only the best nLimit entries (all of them for SIZE_MAX). With a
// limit the ranking values measure the distances against the farthest entry kept.
std::vector<PhoneticNeighbour> SearchPhoneticNeighbours(CTavrinDoc& doc, const std::string& strKey,
                                                        unsigned int nBound, std::size_t nLimit);

// The same search over the words whose key begins with any other byte than strKey's, within
// nBound but never more than kFirstLetterTypoBound edits.
std::vector<PhoneticNeighbour> SearchFirstLetterNeighbours(CTavrinDoc& doc, const std::string& strKey,
                                                           unsigned int nBound, std::size_t nLimit);

// The candidates of the spelling suggestions, best first: the search of the words with the
// same first key byte, then, in the places that it leaves free or fills with farther words,
// the closest words of another first byte.
std::vector<PhoneticNeighbour> SuggestionCandidates(CTavrinDoc& doc, const std::string& strKey);

// The word at the caret as the similar-words bar sees it: the word under or before the
// caret, or the word after it when nothing but blanks precede the caret.
std::string SimilarWordAtCaret(const char* pszText, std::size_t nLength, int nCaret);
