/*
 * Checks MakePhoneticKey, which rewrites its string in place, against a table of inputs and
 * expected keys, one expectation per row.
 */
#include "similar/phonetic.h"

#include <gtest/gtest.h>

namespace {

TEST(MakePhoneticKey, Table) {
    // Rows cover doubled letters, an e dropped after a vowel, skipped '-' and '.', bytes that fold
    // and bytes that stay unchanged.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"meer", "mer"},
        {"mehr", "mehr"},
        {"mayer", "mair"},
        {"meier", "meir"},
        {"stra\xDF"
         "e",
         "strase"},
        {"strasse", "strase"},
        {"m\xFC"
         "ller",
         "muler"},
        {"m\xF6"
         "ve",
         "move"},
        {"\xE0\xE1\xE2\xE4", "a"},
        {"\xE8\xE9\xEA"
         "e",
         "e"},
        {"oe", "o"},
        {"ue", "u"},
        {"ae", "a"},
        {"ie", "i"},
        {"ee", "e"},
        {"z.b.-x", "zbx"},
        {"a-a", "a"},
        {"jy\xEC\xED\xEE\xFD", "i"},
        {"\xEB\xEF\xF1\xE7X", "\xEB\xEF\xF1\xE7X"},
        {std::string("ab\0c", 4), std::string("ab\0c", 4)}, // a zero byte is an ordinary byte
    };
    for (const auto& c : cases) {
        // The key is made in place, so each row works on a copy of its input.
        std::string s = c.in;
        MakePhoneticKey(s);
        // Streaming the input names the failing row in the report.
        EXPECT_EQ(s, c.out) << c.in;
    }
}

} // namespace
