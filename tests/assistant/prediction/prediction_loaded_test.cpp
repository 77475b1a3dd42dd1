// The prediction on a dictionary that went through the writer and the loader: what it keeps
// per word model is there when the load returns, and gives the results of the reference.
#include "assistant/barframe.h"
#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "prediction/predictioncache.h"
#include "prediction_reference.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PredictionLoaded, TablesAreBuiltByTheLoadAndGiveTheReferenceRows) {
    CTavrinAppState app;
    SetTavrinApp(&app);
    CTestFolder folder;
    // "der" occurs often enough to have a table of its neighbours; "hund" does not.
    TestDict spec;
    const char* followers[] = {"hund", "katze", "baum", "garten", "hund", "hund", "tisch"};
    for (int i = 0; i < 4200; ++i)
        spec.sentences.push_back(std::string("Da ist der ") + followers[i % 7] + (i % 3 ? " hier." : "."));
    spec.sentences.push_back("Der Hund bellt.");
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(folder.WriteDict(spec)));

    ASSERT_TRUE(doc.m_pPredictionCache);
    EXPECT_TRUE(doc.m_pPredictionCache->IsBuiltFrom(doc));
    const std::size_t nBytes = doc.m_pPredictionCache->Bytes();
    // Both directions of "der" are tabled: asking for them builds nothing more.
    const auto der = static_cast<std::int32_t>(FindDictWord(doc.m_pWords->m_words, "der"));
    ASSERT_NE(doc.m_pPredictionCache->Anchor(doc, der, true), nullptr);
    ASSERT_NE(doc.m_pPredictionCache->Anchor(doc, der, false), nullptr);
    EXPECT_EQ(doc.m_pPredictionCache->Bytes(), nBytes);

    CTavrinDoc refDoc;
    ASSERT_TRUE(refDoc.LoadDictionary(folder.WriteDict(spec, "ref.dic")));
    BarFrame frame;
    CCorrelationList bar(&doc), refBar(&refDoc);
    SetAssistantFrame(&frame);
    for (const std::string text : {"Da ist der ", "da ist der h", "", "Der Hund ", "ist"}) {
        std::vector<char> a(text.begin(), text.end()), b;
        a.push_back(0);
        b = a;
        frame.bars[WORDBAR_FOLLOWING] = &bar;
        const int n = doc.ComputeContextWords(a.data(), static_cast<int>(text.size()), 1, nullptr);
        frame.bars[WORDBAR_FOLLOWING] = &refBar;
        const int m = prediction_reference::ComputeContextWords(refDoc, b.data(),
                                                                static_cast<int>(text.size()), 1, nullptr);
        EXPECT_EQ(n, m) << text;
        ASSERT_EQ(bar.GetItemCount(), refBar.GetItemCount()) << text;
        for (int i = 0; i < bar.GetItemCount(); ++i) {
            EXPECT_EQ(bar.GetItem(i).nWordId, refBar.GetItem(i).nWordId) << text << " row " << i;
            EXPECT_EQ(bar.GetItem(i).nKind, refBar.GetItem(i).nKind) << text << " row " << i;
            EXPECT_EQ(bar.GetItem(i).dScore, refBar.GetItem(i).dScore) << text << " row " << i;
        }
    }
    SetAssistantFrame(nullptr);
    SetTavrinApp(nullptr);
}

} // namespace
