// A word bar: the window that shows one CCorrelationList as rows of words with a score bar.
// The main frame keeps three of them (preceding, following and similar words). The bar
// computes nothing: the word model fills its list, the typing assistance reads the selected
// and best words back, and a click hands the clicked word to the editor view.
//
// The list font comes from the frame through SetListFont; until then the bar measures and
// draws with the widget's own font, so every path has a row height to work with.
#pragma once

#include "prediction/correlationlist.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <string>
#include <vector>

class CTavrinDoc;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QWheelEvent;

class CCorrelationView : public QAbstractScrollArea, public ICorrelationBarWindow {
    Q_OBJECT

public:
    explicit CCorrelationView(CTavrinDoc* pDocument, QWidget* parent = nullptr);
    ~CCorrelationView() override;

    CCorrelationList& GetList() { return m_list; }
    const CCorrelationList& GetList() const { return m_list; }
    void SetDocument(CTavrinDoc* pDocument);

    // Read operations of the typing assistance, answered by the list.
    bool GetSelectedWord(std::string& strOut) const { return m_list.GetSelectedWord(strOut); }
    bool GetTopWords(std::vector<std::string>& out, int n, bool bWithoutSelected) const {
        return m_list.GetTopWords(out, n, bWithoutSelected);
    }
    std::string GetPrefix() const { return m_list.GetPrefix(); }

    // The frame's list font and the text colour of unselected rows; the row height follows.
    void SetListFont(const QFont& font, const QColor& crText);
    int GetRowHeight() const { return m_nRowHeight; }

    // ICorrelationBarWindow
    void UpdateScrollBars(bool bKeepPosition) override;
    void ScrollToItem(int nRow) override;
    void InvalidateAll() override;

    // A wheel turn over the bar: true when the bar scrolled (or could have), false when the
    // turn belongs to someone else (the list fits, or the point lies outside the rows).
    bool HandleMouseWheel(int nKeyFlags, int nDelta, const QPoint& ptScreen);
    // The row under a point of the viewport, -1 for none.
    int RowFromPoint(QPoint ptClient) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnScrollAction(int nAction);
    // The position a scroll action leads to, already limited to the scroll range.
    int ScrollTarget(int nAction) const;
    bool HasVScrollBar() const;
    int ScrollPos() const;
    int TotalHeight() const;
    int MeasureRowHeight(const QFont& font) const;
    bool DisplayWord(int nWordId, std::string& strOut) const;

    CCorrelationList m_list;
    int m_nRowHeight = 1;
    QFont m_font;
    QColor m_crText = QColor(0, 0, 0);
};
