/*
 * Tests AddTextToDictionary, which merges a text into a model of three parallel word lists
 * (display forms, lower-case forms, phonetic keys) and a corpus of word indexes. SetModel builds
 * such a model directly, without loading a file. After the merge, the display lists are compared
 * as they are, while the corpus is read back as words through CorpusWords. Every merge must leave
 * the three lists the same length, with each lower form and key derived from its display form, and
 * the lower forms strictly ascending by DictLess. The file also covers the progress the merge
 * reports and CIntArray::RemapAndAppend.
 */
#include "assistant/fakeframe.h"
#include "dictionary/intarray.h"
#include "similar/phonetic.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string kEos = kEndOfSentenceWord;

// A loaded-looking model: display forms in list order and a corpus of words.
void SetModel(CTavrinDoc& doc, const std::vector<std::string>& display,
              const std::vector<std::string>& corpus) {
    // Each display form yields its lower form and phonetic key, pushed at the same index of all
    // three lists so they stay parallel; the lists are not sorted here, so the caller must pass
    // the forms already in list order.
    for (const std::string& d : display) {
        std::string lower = d;
        MakeLowerWord(lower);
        std::string key = lower;
        MakePhoneticKey(key);
        doc.m_pDisplayWords->m_words.push_back(d);
        doc.m_pWords->m_words.push_back(lower);
        doc.m_pPhoneticKeys->m_words.push_back(key);
    }
    // Each corpus entry becomes the index of its word in the lower-case list, so every corpus word
    // must be one of the display forms lowered.
    doc.m_pCorpus->Allocate(static_cast<std::int32_t>(corpus.size()));
    for (std::size_t j = 0; j < corpus.size(); ++j)
        (*doc.m_pCorpus)[static_cast<std::int32_t>(j)] =
            static_cast<std::int32_t>(FindDictWord(doc.m_pWords->m_words, corpus[j]));
}

// Turns each corpus index back into its lower-case word, so the expected corpora can be written as
// words rather than indexes.
std::vector<std::string> CorpusWords(const CTavrinDoc& d) {
    std::vector<std::string> out;
    for (std::int32_t j = 0; j < d.m_pCorpus->size(); ++j)
        out.push_back(d.m_pWords->m_words[static_cast<std::size_t>((*d.m_pCorpus)[j])]);
    return out;
}

TEST(AddTextToDictionary, Table) {
    // In "new words before, between and after", the new Apfel, Cello and Zebra sort around the old
    // Bach and Dorf, and the old corpus keeps its words. The text follows it, with kEos between
    // the text's two sentences but not after the last one. The weight cases show how a display
    // form is picked: Wolkenkratzer occurs twice and WOLKENKRATZER once, so the former wins. A
    // word seen only at a sentence start keeps its capital. Equally frequent abc and Abc give Abc,
    // first in byte order.
    const struct {
        const char* name;
        std::vector<std::string> display;
        std::vector<std::string> corpus;
        const char* text;
        std::vector<std::string> mergedDisplay;
        std::vector<std::string> mergedCorpus;
    } cases[] = {
        {"only known words",
         {"Haus", "ist", kEos, "."},
         {"haus", "ist", "."},
         "Haus ist.",
         {"Haus", "ist", kEos, "."},
         {"haus", "ist", ".", "haus", "ist", "."}},
        {"new words before, between and after the old ones",
         {"Bach", "Dorf", kEos},
         {"dorf", kEos, "bach"},
         "Zebra Apfel. Cello Dorf",
         {"Apfel", "Bach", "Cello", "Dorf", "Zebra", kEos, "."},
         {"dorf", kEos, "bach", "zebra", "apfel", ".", kEos, "cello", "dorf"}},
        {"display form by weight",
         {kEos},
         {},
         "WOLKENKRATZER da. Ein Wolkenkratzer, ein Wolkenkratzer",
         {"da", "ein", "Wolkenkratzer", kEos, ",", "."},
         {"wolkenkratzer", "da", ".", kEos, "ein", "wolkenkratzer", ",", "ein", "wolkenkratzer"}},
        {"only at a sentence start", {kEos}, {}, "Ganz", {"Ganz", kEos}, {"ganz"}},
        {"equal weights: first in byte order",
         {kEos},
         {},
         "x abc Abc",
         {"Abc", "x", kEos},
         {"x", "abc", "abc"}},
        {"empty text", {"a"}, {"a"}, "", {"a"}, {"a"}},
        {"quotes vanish, dass substituted", {kEos}, {}, "\"da\xDF\"", {"dass", kEos}, {"dass"}},
        {"abbreviation keeps its dot", {kEos}, {}, "z.B. so", {"so", "z.B.", kEos}, {"z.b.", "so"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTavrinDoc doc;
        SetModel(doc, c.display, c.corpus);
        doc.AddTextToDictionary(c.text, nullptr);
        EXPECT_EQ(doc.m_pDisplayWords->m_words, c.mergedDisplay);
        EXPECT_EQ(CorpusWords(doc), c.mergedCorpus);
        // Equal sizes keep the index loop below in range for all three lists.
        ASSERT_EQ(doc.m_pWords->size(), doc.m_pDisplayWords->size());
        ASSERT_EQ(doc.m_pPhoneticKeys->size(), doc.m_pDisplayWords->size());
        for (std::size_t i = 0; i < doc.m_pWords->size(); ++i) {
            std::string lower = doc.m_pDisplayWords->m_words[i];
            MakeLowerWord(lower);
            EXPECT_EQ(doc.m_pWords->m_words[i], lower);
            MakePhoneticKey(lower);
            EXPECT_EQ(doc.m_pPhoneticKeys->m_words[i], lower);
            // A strict DictLess between neighbours means the merged list is sorted and holds no
            // duplicate.
            if (i > 0) {
                EXPECT_TRUE(DictLess(doc.m_pWords->m_words[i - 1], doc.m_pWords->m_words[i]));
            }
        }
    }
}

// The key is overwritten with a marker, so any recomputation of an old word's key would show; the
// capitalized MAYER in the text must not replace the display form Mayer either.
TEST(AddTextToDictionary, OldWordsKeepTheirDisplayFormsAndKeys) {
    CTavrinDoc doc;
    SetModel(doc, {"Mayer", kEos}, {"mayer"});
    doc.m_pPhoneticKeys->m_words[0] = "kept";
    doc.AddTextToDictionary("MAYER neu", nullptr);
    EXPECT_EQ(doc.m_pDisplayWords->m_words, (std::vector<std::string>{"Mayer", "neu", kEos}));
    EXPECT_EQ(doc.m_pPhoneticKeys->m_words[0], "kept");
}

// The frame records each position passed to it; for this three-word text, seven steps of ten are
// expected.
TEST(AddTextToDictionary, ReportsProgressFrom50To110) {
    CFakeFrame frame;
    CTavrinDoc doc;
    SetModel(doc, {"b", kEos}, {"b"});
    doc.AddTextToDictionary("a b c", &frame);
    EXPECT_EQ(frame.m_positions, (std::vector<int>{50, 60, 70, 80, 90, 100, 110}));
}

// Each value v becomes remap[v], then the ids are appended; in the last case {1, 0} maps to
// {remap[1], remap[0]} = {3, 1}, and 7 follows.
TEST(IntArray, RemapAndAppend) {
    const struct {
        std::vector<std::int32_t> values, remap, ids, result;
    } cases[] = {
        {{}, {}, {}, {}},
        {{}, {}, {4, 5}, {4, 5}},
        {{0, 1, 0}, {2, 0}, {}, {2, 0, 2}},
        {{1, 0}, {1, 3}, {7}, {3, 1, 7}},
    };
    for (const auto& c : cases) {
        CIntArray a;
        a.Allocate(static_cast<std::int32_t>(c.values.size()));
        std::copy(c.values.begin(), c.values.end(), a.data());
        a.RemapAndAppend(c.remap, c.ids);
        EXPECT_EQ(std::vector<std::int32_t>(a.data(), a.data() + a.size()), c.result);
    }
}

} // namespace
