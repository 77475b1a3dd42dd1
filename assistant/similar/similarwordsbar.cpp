// The similar-words bar: words that sound like the word at the caret.
#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "similar/phonetic.h"
#include "similar/similarwords.h"
#include "tavrindoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::string SimilarWordAtCaret(const char* pszText, std::size_t nLength, int nCaret) {
    if (nLength == 0) return std::string();
    const std::size_t n = nLength;
    // The end of the text reads as the terminating zero, which is no word character.
    auto at = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(pszText[k]) : 0; };
    std::size_t i = nCaret < 0 ? 0 : std::min(static_cast<std::size_t>(nCaret), n);
    // Back over blanks and punctuation to the previous word, then to its start.
    while (i > 0 && !IsWordChar(at(i)))
        --i;
    if (i > 0) {
        while (i > 0 && (IsWordChar(at(i)) || (IsWordJoinChar(at(i)) && IsWordChar(at(i - 1)))))
            --i;
    }
    while (i < n - 1 && !IsWordChar(at(i)))
        ++i;
    std::size_t end = i + 1;
    while (end < n && (IsWordChar(at(end)) || (IsWordJoinChar(at(end)) && IsWordChar(at(end + 1)))))
        ++end;
    return std::string(pszText + i, end - i);
}

void CTavrinDoc::ComputeSimilarWords(const char* pszText, int nCaret) {
    if (!m_pWordCounts || m_pWordCounts->size() == 0 || !pszText) return;
    std::string key = SimilarWordAtCaret(pszText, std::strlen(pszText), nCaret);
    MakeLowerWord(key);
    MakePhoneticKey(key);
    if (key == m_strLastSimilarKey) return;

    IAssistantFrame* pFrame = GetAssistantFrame();
    CCorrelationList* pBar = pFrame ? pFrame->GetWordBar(WORDBAR_SIMILAR) : nullptr;
    // The key is remembered only once the rows stand in a bar: a bar that appears later
    // must not be left empty because the key at the caret has not changed since.
    if (!pBar) return;

    pBar->ResetItems(static_cast<int>(m_pWords ? m_pWords->size() : 0));
    const std::vector<PhoneticNeighbour> found = FindPhoneticNeighbours(key, kSimilarDistanceBound);
    if (!found.empty()) {
        auto count = [&](std::int32_t id) {
            return id < m_pWordCounts->size() ? static_cast<std::uint32_t>((*m_pWordCounts)[id]) : 0u;
        };
        std::uint32_t m = count(found.front().nWordId);
        std::uint32_t M = m;
        for (const PhoneticNeighbour& e : found) {
            m = std::min(m, count(e.nWordId));
            M = std::max(M, count(e.nWordId));
        }
        double slope = 0.0;
        double intercept = 1.0;
        if (m != M && m != 0 && M != 0 && m != 0xFFFFFFFFu) {
            slope = 1.0 / (std::log(static_cast<double>(M)) - std::log(static_cast<double>(m)));
            intercept = 1.0 - slope * std::log(static_cast<double>(M));
        }
        for (const PhoneticNeighbour& e : found) {
            const std::uint32_t c = count(e.nWordId);
            const double score = c == 0 ? intercept : slope * std::log(static_cast<double>(c)) + intercept;
            pBar->AddItem(e.nWordId, 0, score);
        }
    }
    pBar->UpdateScrollBars(false);
    pBar->SelectBestItem();
    pBar->InvalidateAll();
    m_strLastSimilarKey = key;
}
