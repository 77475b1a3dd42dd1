#include "prediction/correlationlist.h"

#include "assistanthooks.h"
#include "tavrindoc.h"

#include <algorithm>

bool CompareItemsByScore(const CorrelationItem& a, const CorrelationItem& b) {
    return a.dScore > b.dScore;
}

CCorrelationList::CCorrelationList(CTavrinDoc* pDocument) : m_pDocument(pDocument) {}

CCorrelationList::~CCorrelationList() = default;

void CCorrelationList::ResetItems(int nCapacity) {
    if (nCapacity > m_nCapacity) {
        // Free first: should the allocation fail, the bar is left empty rather than
        // holding rows it no longer has room to describe.
        m_pItems.reset();
        m_nCapacity = 0;
        m_nItems = 0;
        m_nSelected = -1;
        m_pItems = std::make_unique<CorrelationItem[]>(static_cast<std::size_t>(nCapacity));
        m_nCapacity = nCapacity;
    }
    m_nItems = 0;
    m_nSelected = -1;
}

void CCorrelationList::Reserve(int nCapacity) {
    if (nCapacity <= m_nCapacity) return;
    auto pNew = std::make_unique<CorrelationItem[]>(static_cast<std::size_t>(nCapacity));
    std::copy(m_pItems.get(), m_pItems.get() + m_nItems, pNew.get());
    m_pItems = std::move(pNew);
    m_nCapacity = nCapacity;
}

void CCorrelationList::Grow(int nNeeded) {
    int nNew = m_nCapacity > 0 ? m_nCapacity : 16;
    while (nNew < nNeeded)
        nNew = nNew > 0x3FFFFFFF ? nNeeded : nNew * 2;
    auto pNew = std::make_unique<CorrelationItem[]>(static_cast<std::size_t>(nNew));
    std::copy(m_pItems.get(), m_pItems.get() + m_nItems, pNew.get());
    m_pItems = std::move(pNew);
    m_nCapacity = nNew;
}

bool CCorrelationList::ContainsWord(int nWordId) const {
    // Only the leading group of context rows (kinds 0..2) and the first row after it are
    // looked at: the fill-up asks this for every dictionary word.
    for (int i = 0; i < m_nItems; ++i) {
        if (m_pItems[i].nWordId == nWordId) return true;
        if (m_pItems[i].nKind > 2) return false;
    }
    return false;
}

void CCorrelationList::UpdateScrollBars(bool bKeepPosition) {
    if (m_pWindow) m_pWindow->UpdateScrollBars(bKeepPosition);
}

void CCorrelationList::InvalidateAll() {
    if (m_pWindow) m_pWindow->InvalidateAll();
}

void CCorrelationList::SelectBestItem() {
    m_nSelected = -1;
    // The similar-words bar favours rows that were added earlier.
    IAssistantFrame* pFrame = GetAssistantFrame();
    const bool bSimilar = pFrame && pFrame->GetWordBar(WORDBAR_SIMILAR) == this;
    if (!bSimilar && m_nItems > 0) {
        // The first row of the highest score, as the plain scan below picks it, found in two
        // passes without a chain of dependent comparisons: the highest score over four
        // running maxima, then the first row that equals it. A score that is not a number is
        // never higher, nor equal; only as the first row does it stay selected.
        const CorrelationItem* p = m_pItems.get();
        const double d0 = p[0].dScore;
        if (d0 == d0) {
            double m[4] = {d0, d0, d0, d0};
            int i = 1;
            for (; i + 4 <= m_nItems; i += 4)
                for (int j = 0; j < 4; ++j)
                    m[j] = p[i + j].dScore > m[j] ? p[i + j].dScore : m[j];
            for (; i < m_nItems; ++i)
                m[0] = p[i].dScore > m[0] ? p[i].dScore : m[0];
            const double dMax0 = m[1] > m[0] ? m[1] : m[0], dMax1 = m[3] > m[2] ? m[3] : m[2];
            const double dMax = dMax1 > dMax0 ? dMax1 : dMax0;
            i = 0;
            while (!(p[i].dScore == dMax))
                ++i;
            m_nSelected = i;
        } else {
            m_nSelected = 0;
        }
        if (m_pWindow) m_pWindow->ScrollToItem(m_nSelected);
        return;
    }
    const double n = m_nItems > 1 ? static_cast<double>(m_nItems) : 1.0;
    double dBest = 0.0;
    for (int i = 0; i < m_nItems; ++i) {
        double dValue = m_pItems[i].dScore;
        if (bSimilar) dValue = dValue + 0.5 * (n - i) / n;
        if (m_nSelected < 0 || dValue > dBest) {
            m_nSelected = i;
            dBest = dValue;
        }
    }
    if (m_nSelected >= 0 && m_pWindow) m_pWindow->ScrollToItem(m_nSelected);
}

bool CCorrelationList::DisplayWord(int nWordId, std::string& strOut) const {
    // Same rule as the document's display-word lookup: the id, taken as unsigned, must
    // lie below the number of display forms; otherwise the row has no spelling.
    if (!m_pDocument || !m_pDocument->m_pDisplayWords) return false;
    const auto& words = *m_pDocument->m_pDisplayWords;
    if (static_cast<unsigned>(nWordId) >= words.size()) return false;
    strOut = words[static_cast<unsigned>(nWordId)];
    return true;
}

bool CCorrelationList::GetSelectedWord(std::string& strOut) const {
    if (m_nSelected < 0 || m_nSelected >= m_nItems) return false;
    return DisplayWord(m_pItems[m_nSelected].nWordId, strOut);
}

bool CCorrelationList::GetTopWords(std::vector<std::string>& out, int n, bool bWithoutSelected) const {
    // A sorted copy of the remaining rows; ties keep the order the bar shows them in.
    struct Ranked {
        CorrelationItem item;
        int nRow;
    };
    std::vector<Ranked> rows;
    rows.reserve(static_cast<std::size_t>(m_nItems));
    for (int i = 0; i < m_nItems; ++i) {
        if (bWithoutSelected && i == m_nSelected) continue;
        rows.push_back(Ranked{m_pItems[i], i});
    }
    if (rows.empty()) return false;
    const std::size_t nTake = n > 0 ? std::min(rows.size(), static_cast<std::size_t>(n)) : 0;
    // Only the first n are needed; the bar may hold the whole dictionary.
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(nTake), rows.end(),
                      [](const Ranked& a, const Ranked& b) {
                          if (CompareItemsByScore(a.item, b.item)) return true;
                          if (CompareItemsByScore(b.item, a.item)) return false;
                          return a.nRow < b.nRow;
                      });
    for (std::size_t i = 0; i < nTake; ++i) {
        std::string strWord;
        if (DisplayWord(rows[i].item.nWordId, strWord)) out.push_back(std::move(strWord));
    }
    return true;
}
