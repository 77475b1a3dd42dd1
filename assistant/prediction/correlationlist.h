// The rows that one word bar holds: the following-words, preceding-words and
// similar-words bars show exactly this list, in the order in which it was filled.
// The prediction and the similar-words search fill it; the typing assistance reads
// the selected and best words back. Scrolling and repainting belong to the bar's
// window, reached through ICorrelationBarWindow; without a window (headless) they
// do nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CTavrinDoc;

// One row of a word bar.
struct CorrelationItem {
    int nWordId = 0;     // id of the word in the loaded dictionary
    int nKind = 0;       // match class 0..5; kinds 0..2 form the leading group of the list
    double dScore = 0.0; // 0..1 in practice; drives the score bar and the selected row
};

// Higher score first; equal scores compare equal.
bool CompareItemsByScore(const CorrelationItem& a, const CorrelationItem& b);

// What the list asks of the window that shows it.
class ICorrelationBarWindow {
public:
    virtual ~ICorrelationBarWindow() = default;
    // Recompute the scroll range from the row count; keepPosition FALSE shows the list from the top.
    virtual void UpdateScrollBars(bool bKeepPosition) = 0;
    // Centre the given row when the bar has a vertical scroll bar.
    virtual void ScrollToItem(int nRow) = 0;
    // Repaint the whole window, erasing first.
    virtual void InvalidateAll() = 0;
};

class CCorrelationList {
public:
    explicit CCorrelationList(CTavrinDoc* pDocument = nullptr);
    virtual ~CCorrelationList();
    CCorrelationList(const CCorrelationList&) = delete;
    CCorrelationList& operator=(const CCorrelationList&) = delete;

    // Fill operations.
    void ResetItems(int nCapacity);
    // Room for nCapacity rows in all, the present rows and the selection kept; the new room
    // is written once here, so that a later fill does not meet untouched memory.
    void Reserve(int nCapacity);
    void AddItem(int nWordId, int nKind, double dScore) {
        if (m_nItems >= m_nCapacity) Grow(m_nItems + 1);
        m_pItems[m_nItems++] = CorrelationItem{nWordId, nKind, dScore};
    }
    // Room for n more rows, appended after the present ones; the caller writes all n.
    CorrelationItem* AppendRows(int n) {
        if (n > m_nCapacity - m_nItems) Grow(m_nItems + n);
        CorrelationItem* p = m_pItems.get() + m_nItems;
        m_nItems += n;
        return p;
    }
    bool ContainsWord(int nWordId) const;
    void UpdateScrollBars(bool bKeepPosition);
    void SelectBestItem();
    void InvalidateAll();

    // Read operations.
    bool GetSelectedWord(std::string& strOut) const;
    bool GetTopWords(std::vector<std::string>& out, int n, bool bWithoutSelected) const;
    std::string GetPrefix() const { return m_strPrefix; }

    int GetItemCount() const { return m_nItems; }
    const CorrelationItem& GetItem(int i) const { return m_pItems[i]; }

    // The document that gives the rows' display spellings, and the window that shows the rows.
    CTavrinDoc* m_pDocument = nullptr;
    ICorrelationBarWindow* m_pWindow = nullptr;

    std::unique_ptr<CorrelationItem[]> m_pItems;
    int m_nItems = 0;
    int m_nCapacity = 0;
    int m_nSelected = -1;
    std::string m_strPrefix; // code page 1252: the typed part of the word being completed

private:
    // A caller that reserved too few rows must not write past the array: keep the rows, grow.
    void Grow(int nNeeded);
    bool DisplayWord(int nWordId, std::string& strOut) const;
};
