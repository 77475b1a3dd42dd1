// A word model filled in memory for the similar-words and case tests: display forms and
// counts in, the lower-case list in dictionary order with parallel keys and counts out.
#pragma once

#include "similar/phonetic.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace similar_test {

struct Entry {
    std::string display; // code page 1252
    std::int32_t count;
};

// Fills doc with the entries plus the sentence-boundary word; returns the id of each entry's
// lower-case form in the given order.
inline void FillWordModel(CTavrinDoc& doc, std::vector<Entry> entries) {
    entries.push_back({kEndOfSentenceWord, 1000});
    std::vector<std::pair<std::string, Entry>> rows;
    for (auto& e : entries) {
        std::string lower = e.display;
        MakeLowerWord(lower);
        rows.push_back({lower, e});
    }
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return DictLess(a.first, b.first); });
    doc.m_pWords = std::make_unique<CDictWordList>();
    doc.m_pDisplayWords = std::make_unique<CDictWordList>();
    doc.m_pPhoneticKeys = std::make_unique<CDictWordList>();
    doc.m_pWordCounts = std::make_unique<CIntArray>();
    doc.m_pWordCounts->Allocate(static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string key = rows[i].first;
        MakePhoneticKey(key);
        doc.m_pWords->m_words.push_back(rows[i].first);
        doc.m_pDisplayWords->m_words.push_back(rows[i].second.display);
        doc.m_pPhoneticKeys->m_words.push_back(key);
        (*doc.m_pWordCounts)[static_cast<std::int32_t>(i)] = rows[i].second.count;
        if (rows[i].first == kEndOfSentenceWord) doc.m_nEndOfSentenceId = static_cast<std::int32_t>(i);
    }
    doc.m_strLastSimilarKey.clear();
}

inline std::int32_t IdOf(const CTavrinDoc& doc, std::string word) {
    MakeLowerWord(word);
    const std::size_t id = FindDictWord(doc.m_pWords->m_words, word);
    return id < doc.m_pWords->size() ? static_cast<std::int32_t>(id) : -1;
}

} // namespace similar_test
