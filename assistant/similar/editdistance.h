// Edit distance between phonetic keys: the optimal string alignment distance (insertions,
// deletions, substitutions and swaps of two adjacent bytes, each costing 1, no part edited
// twice). Only the first kMaxDistanceBytes bytes of each string take part, so the work per
// pair is bounded whatever the input.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::size_t kMaxDistanceBytes = 99;

// The full distance of the first 99 bytes of a and b.
unsigned int DamerauLevenshteinDistance(std::string a, std::string b);

// The same distance when it is at most nBound; otherwise some value above nBound.
// Only the diagonal band of width nBound is filled and the computation stops as soon as
// a whole row exceeds the bound, which makes the neighbour search cheap for small bounds.
unsigned int BoundedDamerauLevenshteinDistance(std::string_view a, std::string_view b, unsigned int nBound);
