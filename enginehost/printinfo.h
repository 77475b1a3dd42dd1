// The record of one print job that the printing operations of a view share: the page range of
// the print dialog, the page being printed and where it is drawn. Print preview uses the same
// record without a printer.
#pragma once

#include <QRect>
#include <algorithm>

class QPrinter;

class CPrintInfo {
public:
    // The printer that receives the pages; null in print preview.
    QPrinter* m_pPrinter = nullptr;
    bool m_bPreview = false;
    // No print dialog: the pages go to the printer set up last.
    bool m_bDirect = false;
    bool m_bContinuePrinting = true;
    // The page being printed or shown, counted from 1.
    int m_nCurPage = 1;
    // Pages shown side by side in preview (1 or 2).
    int m_nNumPreviewPages = 1;
    // Where the page is drawn, in the device's pixels.
    QRect m_rectDraw;

    void SetMinPage(int n) { m_nMinPage = n; }
    // The last page the document has; a range that asked for every page follows it.
    void SetMaxPage(int n) { m_nMaxPage = n; }
    int GetMinPage() const { return m_nMinPage; }
    int GetMaxPage() const { return m_nMaxPage; }
    // The pages the user chose; every page unless a range was chosen.
    void SetPageRange(int from, int to) {
        m_bAllPages = false;
        m_nFromPage = from;
        m_nToPage = to;
    }
    void SetAllPages() { m_bAllPages = true; }
    int GetFromPage() const { return m_bAllPages ? m_nMinPage : std::max(m_nFromPage, m_nMinPage); }
    int GetToPage() const { return m_bAllPages ? m_nMaxPage : std::min(m_nToPage, m_nMaxPage); }

private:
    int m_nMinPage = 1;
    int m_nMaxPage = 0xFFFF;
    bool m_bAllPages = true;
    int m_nFromPage = 1;
    int m_nToPage = 0xFFFF;
};
