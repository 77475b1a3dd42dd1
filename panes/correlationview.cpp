#include "correlationview.h"

#include "assistanthooks.h"
#include "engine/tereditor.h"
#include "enginehost/terview.h"
#include "platform/codepage.h"
#include "tavrindoc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace {

const QColor kSelectedBack(25, 96, 255);
const QColor kSelectedText(255, 255, 255);
const QColor kEvenBack[6] = {QColor(255, 216, 186), QColor(189, 226, 255), QColor(226, 255, 189),
                             QColor(239, 216, 216), QColor(226, 226, 239), QColor(226, 239, 226)};
const QColor kEvenOtherBack(239, 239, 239);
const QColor kOddLeadingBack(255, 255, 207);
const QColor kOddOtherBack(255, 255, 255);
const QColor kOddBoxBack(239, 239, 239);
const QColor kEvenBoxBack(223, 223, 223);
const QColor kSegment(255, 0, 0);
const QColor kBelowRows(255, 255, 255);

// One wheel notch, in the units of QWheelEvent::angleDelta().
constexpr int kWheelDelta = 120;

// a * b / c with the product in 64 bits, rounded half away from zero (c > 0).
int MulDivRound(int a, int b, int c) {
    const long long nProduct = static_cast<long long>(a) * b;
    const long long nHalf = c / 2;
    return static_cast<int>((nProduct >= 0 ? nProduct + nHalf : nProduct - nHalf) / c);
}

// Number of score segments: a tenth of the score each, rounded, ten at most. Written with
// comparisons so that a score that is not a number (or a huge one) never reaches the cast.
int SegmentCount(double dScore) {
    const double d = 10.0 * dScore + 0.5;
    if (d >= 10.0) return 10;
    if (d >= 1.0) return static_cast<int>(d);
    return 0;
}

} // namespace

CCorrelationView::CCorrelationView(CTavrinDoc* pDocument, QWidget* parent)
    : QAbstractScrollArea(parent), m_list(pDocument) {
    m_list.m_pWindow = this;

    // The bar has no frame of its own: the docking pane draws the border.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, 0);

    // A click on a word must leave the caret where the user types: the bar, its rows and its
    // scroll bars never take the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);

    // paintEvent covers every pixel, so the viewport need not be erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    // Until the frame hands over the list font, rows are measured in the widget's font.
    m_font = font();
    m_nRowHeight = MeasureRowHeight(m_font);

    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &CCorrelationView::OnScrollAction);
}

CCorrelationView::~CCorrelationView() {
    m_list.m_pWindow = nullptr;
}

void CCorrelationView::SetDocument(CTavrinDoc* pDocument) {
    m_list.m_pDocument = pDocument;
    InvalidateAll();
}

int CCorrelationView::MeasureRowHeight(const QFont& font) const {
    // One line of text, "Äg" say, in the font: the accent above and the descender below
    // both fit, and a pixel of air remains on either side.
    const QFontMetrics fm(font, viewport());
    return std::max(fm.height(), 1) + 2;
}

void CCorrelationView::SetListFont(const QFont& font, const QColor& crText) {
    m_font = font;
    m_crText = crText;
    m_nRowHeight = MeasureRowHeight(m_font);
    UpdateScrollBars(false);
    InvalidateAll();
}

bool CCorrelationView::HasVScrollBar() const {
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

int CCorrelationView::ScrollPos() const {
    return HasVScrollBar() ? verticalScrollBar()->value() : 0;
}

int CCorrelationView::TotalHeight() const {
    const long long nTotal = static_cast<long long>(m_list.GetItemCount()) * m_nRowHeight;
    return static_cast<int>(std::min<long long>(nTotal, INT_MAX));
}

bool CCorrelationView::DisplayWord(int nWordId, std::string& strOut) const {
    return m_list.m_pDocument && m_list.m_pDocument->GetDisplayWord(nWordId, strOut) != 0;
}

void CCorrelationView::UpdateScrollBars(bool bKeepPosition) {
    QScrollBar* pBar = verticalScrollBar();
    const int nTotal = TotalHeight();
    const int nPage = viewport()->height();
    int nPos = ScrollPos();

    // The values go in before the bar is shown or hidden: showing or hiding it resizes the
    // viewport, and the resize comes back here with keepPosition set.
    if (nTotal <= nPage) {
        pBar->setRange(0, 0);
        pBar->setValue(0);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    if (nPos + nPage > nTotal) nPos = nTotal - nPage;
    nPos = bKeepPosition ? std::max(nPos, 0) : 0;

    // The slider's range is that of its top edge: the last page starts at total - page.
    pBar->setRange(0, nTotal - nPage);
    pBar->setPageStep(nPage);
    pBar->setSingleStep(m_nRowHeight);
    pBar->setValue(nPos);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CCorrelationView::ScrollToItem(int nRow) {
    if (!HasVScrollBar()) return;
    const int nClient = viewport()->height();
    int nPos = nRow * m_nRowHeight - nClient / 2;
    nPos = std::min(nPos, TotalHeight() - nClient);
    nPos = std::max(nPos, 0);
    verticalScrollBar()->setValue(nPos);
}

void CCorrelationView::InvalidateAll() {
    viewport()->update();
}

void CCorrelationView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
}

void CCorrelationView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars(true);
}

void CCorrelationView::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(viewport());
    painter.setFont(m_font);
    const QFontMetrics fm(m_font, viewport());

    const int nWidth = viewport()->width();
    const int nHeight = viewport()->height();
    const int nRowHeight = m_nRowHeight;
    const int nPos = ScrollPos();

    // Only the rows in view: the prediction may have filled the whole dictionary.
    const int nFirst = nPos / nRowHeight;
    const int nEnd = std::min(m_list.GetItemCount(), nFirst + nHeight / nRowHeight + 2);
    int nTop = nFirst * nRowHeight - nPos;

    for (int i = nFirst; i < nEnd; ++i, nTop += nRowHeight) {
        const CorrelationItem& item = m_list.GetItem(i);
        const bool bEven = i % 2 == 0;
        const bool bLeading = item.nKind >= 0 && item.nKind <= 2;
        QColor crBack = bEven ? (item.nKind >= 0 && item.nKind < 6 ? kEvenBack[item.nKind] : kEvenOtherBack)
                              : (bLeading ? kOddLeadingBack : kOddOtherBack);
        QColor crText = m_crText;
        if (i == m_list.m_nSelected) {
            crBack = kSelectedBack;
            crText = kSelectedText;
        }
        painter.fillRect(QRect(0, nTop, nWidth, nRowHeight), crBack);

        // A row whose word has no spelling keeps its slot, empty, so that the rows below
        // stay where a click finds them.
        std::string strWord;
        if (!DisplayWord(item.nWordId, strWord)) continue;

        // Score box: from right - 25 to right - 2 over the row, 2 pixels inside on every side.
        const QRect rcBox(nWidth - 23, nTop + 2, 19, nRowHeight - 4);
        if (rcBox.height() > 0) {
            painter.fillRect(rcBox, bEven ? kEvenBoxBack : kOddBoxBack);
            const int nSegments = SegmentCount(item.dScore);
            for (int s = 0; s < nSegments; ++s)
                painter.fillRect(QRect(rcBox.left() + 2 * s, rcBox.top(), 1, rcBox.height()), kSegment);
        }

        // The word: after a square of the row height left free, up to the score box. Qt
        // draws '&' as it is unless asked for mnemonics.
        const QRect rcText(nRowHeight + 5, nTop, nWidth - 27 - (nRowHeight + 5), nRowHeight);
        if (rcText.width() > 0) {
            const QString strText =
                fm.elidedText(QStringFromCp1252(strWord), Qt::ElideRight, rcText.width(), Qt::TextSingleLine);
            painter.setPen(crText);
            painter.drawText(rcText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, strText);
        }
    }
    if (nTop < nHeight) painter.fillRect(QRect(0, nTop, nWidth, nHeight - nTop), kBelowRows);
}

int CCorrelationView::ScrollTarget(int nAction) const {
    const QScrollBar* pBar = verticalScrollBar();
    const int nPos = pBar->value();
    const int nPageStep = std::max(viewport()->height() - 2 * m_nRowHeight, m_nRowHeight);
    long long nNew = nPos;
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        nNew = static_cast<long long>(nPos) - m_nRowHeight;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        nNew = static_cast<long long>(nPos) + m_nRowHeight;
        break;
    case QAbstractSlider::SliderPageStepSub:
        nNew = static_cast<long long>(nPos) - nPageStep;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        nNew = static_cast<long long>(nPos) + nPageStep;
        break;
    case QAbstractSlider::SliderMove:
        nNew = pBar->sliderPosition();
        break;
    case QAbstractSlider::SliderToMinimum:
        nNew = 0;
        break;
    case QAbstractSlider::SliderToMaximum:
        nNew = INT_MAX;
        break;
    default:
        break;
    }
    if (nNew == nPos) return nPos;
    nNew = std::min<long long>(nNew, pBar->maximum());
    nNew = std::max<long long>(nNew, pBar->minimum());
    return static_cast<int>(nNew);
}

void CCorrelationView::OnScrollAction(int nAction) {
    // The scroll bar has already moved its slider by its own steps; the bar's steps are a
    // row per line and a page less two rows, so the slider is put where they lead.
    QScrollBar* pBar = verticalScrollBar();
    pBar->setSliderPosition(HasVScrollBar() ? ScrollTarget(nAction) : pBar->value());
}

void CCorrelationView::keyPressEvent(QKeyEvent* event) {
    int nAction = QAbstractSlider::SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up:
        nAction = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        nAction = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        nAction = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        nAction = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        nAction = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        nAction = QAbstractSlider::SliderToMaximum;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The scrolling keys are the bar's own, also when there is nothing to scroll; they move
    // the view only, never the selected row.
    event->accept();
    if (!HasVScrollBar()) return;
    const int nNew = ScrollTarget(nAction);
    if (nNew != verticalScrollBar()->value()) verticalScrollBar()->setValue(nNew);
}

bool CCorrelationView::HandleMouseWheel(int nKeyFlags, int nDelta, const QPoint& ptScreen) {
    (void)nKeyFlags;
    if (!HasVScrollBar()) return false;
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(ptScreen))) return false;

    int nLines = QApplication::wheelScrollLines();
    if (nLines == 0) nLines = 3;

    const int nClient = viewport()->height();
    int nStep = MulDivRound(-nDelta, nLines, kWheelDelta) * m_nRowHeight;
    if (nStep > nClient) nStep = nClient;
    nStep = nStep / m_nRowHeight * m_nRowHeight;

    int nPos = ScrollPos() + nStep;
    nPos = std::min(nPos, TotalHeight() - nClient);
    nPos = std::max(nPos, 0);
    verticalScrollBar()->setValue(nPos);
    viewport()->repaint();
    return true;
}

void CCorrelationView::wheelEvent(QWheelEvent* event) {
    // A turn the bar does not take goes on to the window below, as an unhandled wheel does.
    const int nDelta = event->angleDelta().y();
    if (nDelta != 0 &&
        HandleMouseWheel(event->modifiers().toInt(), nDelta, event->globalPosition().toPoint()))
        event->accept();
    else
        event->ignore();
}

int CCorrelationView::RowFromPoint(QPoint ptClient) const {
    const int nRow = (ptClient.y() + ScrollPos()) / m_nRowHeight;
    return nRow < 0 || nRow >= m_list.GetItemCount() ? -1 : nRow;
}

void CCorrelationView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const int nRow = RowFromPoint(event->position().toPoint());
    if (nRow < 0) return;
    std::string strWord;
    if (!DisplayWord(m_list.GetItem(nRow).nWordId, strWord)) return;
    IAssistantFrame* pFrame = GetAssistantFrame();
    IEditorHooks* pEditor = pFrame ? pFrame->GetEditorView() : nullptr;
    if (!pEditor) return;
    // The following-words bar completes what was typed; the similar-words bar replaces the
    // word at the caret. The click leaves the bar's selection as it is.
    const int bFollowing = pFrame->GetWordBar(WORDBAR_FOLLOWING) == &m_list ? 1 : 0;
    const int bSimilar = pFrame->GetWordBar(WORDBAR_SIMILAR) == &m_list ? 1 : 0;
    pEditor->InsertWord(strWord, bFollowing, bSimilar, 0, 0, 1, 0, 0, 1);
    // The word went into the text: what the writer types next goes there too, also when another
    // pane had the keyboard before the click.
    if (auto* pView = dynamic_cast<CTerView*>(pEditor))
        if (TerEditor* h = pView->GetEngineWindow()) h->setFocus(Qt::MouseFocusReason);
}
