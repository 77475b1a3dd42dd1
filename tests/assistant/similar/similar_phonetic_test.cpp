#include "similar/phonetic.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    const char* word;
    const char* key;
};

TEST(SimilarPhoneticKey, KeyTable) {
    const KeyCase cases[] = {
        {"", ""},
        {"meer", "mer"}, // the second e repeats the first
        {"mehr", "mehr"},
        {"mayer", "mair"}, // y becomes i, the e after it is dropped
        {"stra\xDF"
         "e",
         "strase"}, // ß becomes s
        {"m\xFCller", "muler"},
        {"mueller", "muler"}, // e after u dropped, ll collapsed
        {"a-b.c", "abc"},     // '-' and '.' are skipped
        {"a-a", "a"},         // a skipped byte leaves the last written byte as it was
        {"a.e", "a"},
        {"e-e", "e"},
        {"-e", "e"},
        {"ae", "a"},
        {"ie", "i"},
        {"oe", "o"},
        {"ue", "u"},
        {"ee", "e"},
        {"be", "be"},
        {"je", "i"}, // j folds to i, then e is dropped after it
        {"\xE4"
         "e",
         "a"},                 // ä folds to a, then e is dropped after it
        {"\xE8\xE9\xEA", "e"}, // è é ê fold to e and collapse
        {"a\xE8", "a"},
        {"i\xE9", "i"},
        {"jy\xEC\xED\xEE\xFD", "i"},
        {"\xE0\xE1\xE2\xE4", "a"},
        {"\xF2\xF3\xF4\xF6", "o"},
        {"\xF9\xFA\xFB\xFC", "u"},
        {"ss\xDF", "s"},
        {"\xEB\xEF\xF1\xE7", "\xEB\xEF\xF1\xE7"}, // ë ï ñ ç stay
        {"ABC", "ABC"},                           // upper case is not folded
        {"jahr", "iahr"},
        {"bootte", "bote"},
    };
    for (const auto& c : cases) {
        std::string s = c.word;
        MakePhoneticKey(s);
        EXPECT_EQ(s, c.key) << "word: " << c.word;
    }
}

} // namespace
