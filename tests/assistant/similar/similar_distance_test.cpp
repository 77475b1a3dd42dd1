/*
 * Checks DamerauLevenshteinDistance and BoundedDamerauLevenshteinDistance against a table and
 * against similar_reference::Distance, a full-matrix optimal string alignment over the first 99
 * bytes. The bounded form must give the exact distance when it is at most the bound, and any value
 * above the bound otherwise. A random test runs both functions against the reference over 20000
 * pairs from two alphabets. Most of these pairs come from mutating one string, so that they stay
 * close.
 */
#include "similar/editdistance.h"
#include "similar_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct DistanceCase {
    std::string a;
    std::string b;
    unsigned int distance;
};

std::vector<DistanceCase> DistanceTable() {
    // x99 puts rows exactly at the 99-byte cutoff.
    const std::string x99(99, 'x');
    // Past the cutoff nothing counts: 150 y against empty gives 99, and 120 a against 130 b are
    // both cut to 99 bytes, giving 99 substitutions.
    return {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"abc", "abc", 0},
        {"a", "b", 1},
        {"ab", "ba", 1},     // one swap
        {"abcd", "acbd", 1}, // swap inside
        {"ca", "abc", 3},    // no part is edited twice: not swap + insert
        {"abc", "ca", 3},
        {"mer", "mehr", 1},
        {"kitten", "sitting", 3},
        {"stras", "strase", 1},
        {"abcdef", "badcfe", 3}, // three separate swaps
        {"\xE4x", "\xC4x", 1},   // bytes compare exactly, no case folding
        // Only the first 99 bytes count.
        {x99 + "abc", x99 + "zzz", 0},
        {std::string(100, 'x'), x99, 0},
        {std::string(98, 'x') + "a", std::string(98, 'x') + "b", 1},
        {"", std::string(150, 'y'), 99},
        {std::string(120, 'a'), std::string(130, 'b'), 99},
    };
}

TEST(EditDistance, Table) {
    for (const auto& c : DistanceTable()) {
        EXPECT_EQ(DamerauLevenshteinDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        // The reference is held to the same table, so a disagreement shows which side is off.
        EXPECT_EQ(similar_reference::Distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    }
}

TEST(EditDistance, BoundedGivesTheDistanceUpToTheBoundAndMoreBeyond) {
    for (const auto& c : DistanceTable()) {
        // Small bounds straddle the table's distances, 98 and 99 sit at the cutoff, and 1000
        // exceeds any distance.
        for (unsigned int bound : {0u, 1u, 2u, 3u, 5u, 98u, 99u, 1000u}) {
            const unsigned int d = BoundedDamerauLevenshteinDistance(c.a, c.b, bound);
            if (c.distance <= bound)
                EXPECT_EQ(d, c.distance) << c.a << " / " << c.b << " bound " << bound;
            else
                EXPECT_GT(d, bound) << c.a << " / " << c.b << " bound " << bound;
        }
    }
}

std::string RandomString(std::mt19937& rng, std::size_t maxLength, const std::string& alphabet) {
    // Lengths run from 0 to maxLength inclusive; the alphabet must not be empty.
    std::uniform_int_distribution<std::size_t> len(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s(len(rng), ' ');
    for (char& c : s)
        c = alphabet[pick(rng)];
    return s;
}

// Random edits of a string keep pairs close, so the small bounds see both outcomes often.
std::string Mutate(std::mt19937& rng, std::string s, const std::string& alphabet) {
    // Zero edits are allowed, so some pairs are equal.
    std::uniform_int_distribution<int> edits(0, 4);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int n = edits(rng); n > 0; --n) {
        // pos can equal the size, so an insert can append; at that position erase and substitute
        // do nothing.
        const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 4) {
        case 0:
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos), alphabet[pick(rng)]);
            break;
        case 1:
            if (pos < s.size()) s.erase(pos, 1);
            break;
        case 2:
            if (pos < s.size()) s[pos] = alphabet[pick(rng)];
            break;
        default:
            // A swap needs two bytes from pos, so near the end it is skipped.
            if (pos + 1 < s.size()) std::swap(s[pos], s[pos + 1]);
            break;
        }
    }
    return s;
}

TEST(EditDistance, FastPathsMatchTheReferenceOnRandomStrings) {
    // A fixed seed makes any failure reproducible.
    std::mt19937 rng(20261214);
    const std::string small = "abcd";
    // The wide alphabet adds bytes above 0x7F, so bytes are also compared where a plain char is
    // negative.
    const std::string wide = "abcdefgh\xE4\xF6\xFC\xDF";
    for (int round = 0; round < 20000; ++round) {
        const std::string& alphabet = round % 2 ? small : wide;
        // Every fiftieth round allows up to 130 bytes, crossing the 99-byte cutoff.
        const std::size_t maxLength = round % 50 == 0 ? 130 : 14;
        const std::string a = RandomString(rng, maxLength, alphabet);
        // Two rounds in three mutate a; the rest pair two independent strings, which are mostly
        // far apart.
        const std::string b = round % 3 ? Mutate(rng, a, alphabet) : RandomString(rng, maxLength, alphabet);
        const unsigned int expected = similar_reference::Distance(a, b);
        ASSERT_EQ(DamerauLevenshteinDistance(a, b), expected) << a << " / " << b;
        // Bounds from 0 to 6 land on both sides of the mostly small distances.
        const unsigned int bound = static_cast<unsigned int>(rng() % 7);
        const unsigned int bounded = BoundedDamerauLevenshteinDistance(a, b, bound);
        if (expected <= bound)
            ASSERT_EQ(bounded, expected) << a << " / " << b << " bound " << bound;
        else
            ASSERT_GT(bounded, bound) << a << " / " << b << " bound " << bound;
    }
}

} // namespace
