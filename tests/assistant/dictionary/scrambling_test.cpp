/*
 * Tests that text is stored scrambled with a key stream that keeps running from one string to the
 * next, so equal strings scramble differently. A reader serializing the strings in the same order
 * restores each one. The dictionary writer's word list holds no plain word bytes, and
 * CDictWordList reads it back into display and phonetic lists.
 */
#include "dictionary/bytereader.h"
#include "dictionary/dictwordlist.h"
#include "dictionary/dictwriter.h"
#include "dictionary/scrambledtext.h"

#include <gtest/gtest.h>

namespace {

TEST(ScrambledText, KeyStreamRunsOnAcrossStrings) {
    // The keys include a repeat, an empty string, non-ASCII bytes and a long run, so each must
    // round-trip whatever its content or length.
    const std::vector<std::string> keys = {"ab", "ab", "", ".hau", "\xE4\xF6\xFC\xDF", std::string(300, 'x')};
    CScrambledText writer;
    std::string block;
    std::vector<std::string> scrambled;
    for (const std::string& k : keys) {
        writer.SetText(k);
        EXPECT_EQ(writer.m_nLength, k.size());
        EXPECT_EQ(writer.m_pData == nullptr, k.empty());
        scrambled.emplace_back(writer.m_pData ? writer.m_pData.get() : "", writer.m_nLength);
        writer.Serialize(block);
    }
    EXPECT_NE(scrambled[0], "ab");
    EXPECT_NE(scrambled[0], scrambled[1]); // the state does not restart with each string

    CScrambledText reader;
    CByteReader in(block);
    for (const std::string& k : keys) {
        ASSERT_TRUE(reader.Serialize(in));
        EXPECT_EQ(reader.GetText(), k);
    }
    EXPECT_EQ(in.Remaining(), 0u);
    // A read past the end fails and leaves the reader empty, not holding the last string.
    EXPECT_FALSE(reader.Serialize(in)); // nothing left
    EXPECT_EQ(reader.m_pData, nullptr);
    EXPECT_EQ(reader.m_nLength, 0u);
}

TEST(DictWordList, WordsAreStoredScrambledWithARunningState) {
    CDictWriter w;
    w.m_words = {"aaaa", "aaaab"};
    const std::string bytes = w.Serialize();
    EXPECT_EQ(bytes.find("aaaa"), std::string::npos);

    DictLayout layout;
    w.Serialize(&layout);
    CByteReader in(bytes);
    std::string skip;
    // The layout gives the byte offset of the word count, so everything before it is skipped and
    // the word list is read on its own.
    ASSERT_TRUE(in.ReadBytes(skip, layout.nWordCountOffset));
    CDictWordList lower, display, phonetic;
    ASSERT_TRUE(lower.Read(in, display, phonetic, nullptr));
    EXPECT_EQ(display.m_words, w.m_words);
    EXPECT_EQ(phonetic.m_words, (std::vector<std::string>{"a", "ab"}));
}

} // namespace
