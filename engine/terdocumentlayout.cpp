#include "terdocumentlayout.h"

#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace {

// Qt stops an edit's walk at the first check point (one every 2000 pixels of text) after the
// place its layout had reached; a widened edit reaches this far past that place, so that the
// walk meets such a point among paragraphs it lays out.
constexpr int kWidenMargin = 60000;
// A slice of the layout between events; Qt is asked for a few pages at a time, and the amount
// follows what the last request cost.
constexpr qint64 kSliceMs = 6;
constexpr int kMinSliceChars = 2000;
constexpr int kMaxSliceChars = 400000;
// While the slices go on, the size of the laid-out part is told now and then, so that the window
// can be scrolled into it; the whole size is told when the layout ends.
constexpr qint64 kSizeReportMs = 250;
// Qt's layout of a text without pages gets stuck in an endless loop below QFIXED_MAX (8,388,607)
// pixels; the text is laid out no further than this, with room for one more step.
constexpr double kTallest = 7.0e6;

} // namespace

TerDocumentLayout::TerDocumentLayout(QTextDocument* doc)
    : QTextDocumentLayout(doc), m_blockCount(doc->blockCount()) {
    m_sizeReported.start();
}

double TerDocumentLayout::heightAt(int to) const {
    const double height = dynamicDocumentSize().height();
    const int laid = std::max(m_sliceEnd, layoutStatus() * (document()->characterCount() / 100));
    // Too little laid out to tell: two pixels a character, as in a window a few words wide.
    const double perChar = laid < 20000 ? 2.0 : height / laid;
    return height + std::max(0, to - laid) * perChar;
}

bool TerDocumentLayout::tooTall(int to) const {
    return !complete() && document()->pageSize().height() <= 0 && heightAt(to) > kTallest;
}

QRectF TerDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    // Below the height Qt can lay out a paragraph has no place: it is put at the end of what is.
    if (block.isValid() && tooTall(block.position() + block.length()) &&
        block.position() >= laidOutBound() - kWidenMargin)
        return QRectF(0, dynamicDocumentSize().height(), 0, 0);
    return QTextDocumentLayout::blockBoundingRect(block);
}

int TerDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    // Qt lays the text out down to the point asked about.
    QPointF p = point;
    if (tooTall(document()->characterCount())) p.setY(std::min(p.y(), dynamicDocumentSize().height() - 1));
    return QTextDocumentLayout::hitTest(p, accuracy);
}

QSizeF TerDocumentLayout::documentSize() const {
    return tooTall(document()->characterCount()) ? dynamicDocumentSize()
                                                 : QTextDocumentLayout::documentSize();
}

int TerDocumentLayout::pageCount() const {
    return tooTall(document()->characterCount()) ? dynamicPageCount() : QTextDocumentLayout::pageCount();
}

int TerDocumentLayout::laidOutBound() const {
    // Qt tells how far its layout got only in whole percent of the text.
    const long long length = document()->characterCount();
    return static_cast<int>(std::min(length, (layoutStatus() + 1) * length / 100 + 1));
}

bool TerDocumentLayout::layoutSlice(qint64 budgetMs) {
    QTextDocument* doc = document();
    if (doc->pageSize().isNull()) return complete();
    QElapsedTimer clock;
    clock.start();
    while (!complete()) {
        const int last = doc->characterCount() - 1;
        // Asking for the place of a paragraph makes Qt lay out the text up to it, in steps of a
        // few pages from where it stopped.
        const int from = std::max(m_sliceEnd, layoutStatus() * (last / 100));
        const int to = std::min(last, from + m_sliceChars);
        if (tooTall(to)) return false;
        m_sliceEnd = to;
        QElapsedTimer step;
        step.start();
        QTextDocumentLayout::blockBoundingRect(doc->findBlock(m_sliceEnd));
        const qint64 us = step.nsecsElapsed() / 1000;
        if (us < 1000)
            m_sliceChars = std::min(kMaxSliceChars, m_sliceChars * 2);
        else if (us > 3000)
            m_sliceChars = std::max(kMinSliceChars, m_sliceChars / 2);
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs) break;
    }
    return complete();
}

void TerDocumentLayout::timerEvent(QTimerEvent* e) {
    // Qt's own lazy layout runs on its timers; while the text is not laid out whole, they run the
    // slices instead.
    if (!complete() && !document()->pageSize().isNull()) {
        if (!layoutSlice(kSliceMs)) {
            if (m_sizeReported.elapsed() >= kSizeReportMs) {
                m_sizeReported.restart();
                emit documentSizeChanged(dynamicDocumentSize());
            }
            return;
        }
    }
    QTextDocumentLayout::timerEvent(e);
}

void TerDocumentLayout::documentChanged(int from, int oldLength, int length) {
    QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    const bool sameBlocks = blocks == m_blockCount;
    m_blockCount = blocks;
    // A change of nothing at the first paragraph changed: Qt lays out from there and moves the
    // rest, reading each paragraph's breaks as it goes.
    if (m_breaksOnly) oldLength = length = 0;
    // A change of nothing is a request to lay the text out again from there (the hyphenation moves
    // the paragraphs after one that got shorter this way): Qt does that.
    if (sameBlocks && (oldLength > 0 || length > 0) && relayoutInPlace(from, length)) {
        ++m_inPlaceCount;
        return;
    }
    ++m_qtCount;
    const int docLength = doc->characterCount();
    // The whole text inserted (loading) or marked for a new layout (a change of the page's room).
    const bool whole = from == 0 && length == docLength && (oldLength == 0 || oldLength == docLength);
    if (whole) {
        // Laid out from the top as after loading: in slices, not all at once.
        m_sliceEnd = 0;
        QTextDocumentLayout::documentChanged(0, 0, docLength);
        return;
    }
    if (!complete() && !doc->pageSize().isNull()) {
        // Qt would lay out the edit and move every paragraph after it, those it never laid out as
        // well: without lines, they would all stay at one place. Whichever costs least: widened
        // up to where its layout had got, and a little further, the edit makes Qt lay all of them
        // out; or the rest of the text is laid out first; or the layout starts again from the
        // top, as after loading, and the slices lay out the text down to the edit again (an edit
        // near the top right after opening a long text costs next to nothing this way).
        const int bound = laidOutBound();
        const int end = std::min(docLength, std::max(bound, from + length) + kWidenMargin);
        if (tooTall(end)) {
            // Past the height Qt can lay out, the text below keeps no lines, as Qt leaves it.
            QTextDocumentLayout::documentChanged(from, oldLength, length);
            return;
        }
        const int widen = end - from, finish = docLength - bound, restart = from + length + kWidenMargin;
        if (restart <= widen && (restart <= finish || tooTall(docLength))) {
            m_sliceEnd = 0;
            QTextDocumentLayout::documentChanged(0, 0, docLength);
            return;
        }
        if (widen <= finish || tooTall(docLength)) {
            const int more = std::max(0, end - (from + length));
            QTextDocumentLayout::documentChanged(from, oldLength + more, length + more);
            return;
        }
        layoutSlice(-1);
    }
    QTextDocumentLayout::documentChanged(from, oldLength, length);
}

bool TerDocumentLayout::relayoutInPlace(int from, int length) {
    QTextDocument* doc = document();
    if (doc->pageSize().isNull()) return false;
    const QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || !block.isVisible()) return false;
    // Only text inside one paragraph: a range that takes in its end is a change of the paragraph's
    // own format (margins, indents, spacing), which Qt lays out.
    const int start = block.position();
    if (from < start || from + length > start + block.length() - 1) return false;
    QTextLayout* tl = block.layout();
    const int count = tl ? tl->lineCount() : 0;
    if (count == 0 || !tl->preeditAreaText().isEmpty()) return false;
    // Paragraphs of the main text only, in a text without floating frames: in a table cell the
    // row and the table may change, and a float narrows the lines beside it.
    if (doc->frameAt(from) != doc->rootFrame()) return false;
    // Right after a table Qt's first lines of a paragraph can stand beside the table's last row
    // (a table just inserted); Qt puts them below it when it lays the paragraph out again.
    if (const QTextBlock before = block.previous();
        before.isValid() && doc->frameAt(before.position()) != doc->rootFrame())
        return false;
    const QList<QTextFrame*> frames = doc->rootFrame()->childFrames();
    for (const QTextFrame* f : frames)
        if (f->frameFormat().position() != QTextFrameFormat::InFlow) return false;
    if (block.textDirection() != Qt::LeftToRight) return false;
    const QString text = block.text();
    if (text.contains(QChar::ObjectReplacementCharacter)) return false;
    // The options are the ones Qt gives the paragraph when it lays it out.
    const QTextBlockFormat format = block.blockFormat();
    if (format.nonBreakableLines()) return false;
    const QTextOption given = doc->defaultTextOption();
    const Qt::Alignment align =
        format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : given.alignment();
    const QTextOption has = tl->textOption();
    if (has.alignment() != QStyle::visualAlignment(Qt::LeftToRight, align) ||
        has.tabs() != format.tabPositions() || has.wrapMode() != given.wrapMode())
        return false;

    // The line boxes as Qt laid them out. Every box ends where the last line's box ends (a line that
    // ends with a painted hyphen is narrower than its box; the last line never is).
    struct Box {
        qreal x, y, ascent, descent, leading;
    };
    std::vector<Box> boxes;
    boxes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QTextLine l = tl->lineAt(i);
        // A line Qt had to widen for a word longer than the line: Qt lays such a paragraph out.
        if (l.naturalTextWidth() > l.width()) return false;
        boxes.push_back({l.x(), l.y(), l.ascent(), l.descent(), l.leading()});
    }
    const QTextLine lastLine = tl->lineAt(count - 1);
    const qreal right = lastLine.x() + lastLine.width();

    // The text goes into the same boxes; when it needs as many lines as before, each as high as
    // before, nothing else on the page moves. Otherwise Qt lays the paragraph out (it is inside
    // the edit's range) and moves the ones after it.
    bool same = true;
    int made = 0;
    tl->beginLayout();
    for (;; ++made) {
        QTextLine line = tl->createLine();
        if (!line.isValid()) break;
        if (made >= count) {
            same = false;
            break;
        }
        const Box& box = boxes[static_cast<size_t>(made)];
        line.setLeadingIncluded(true);
        line.setLineWidth(right - box.x);
        if (line.naturalTextWidth() > right - box.x || line.ascent() != box.ascent ||
            line.descent() != box.descent || line.leading() != box.leading) {
            same = false;
            break;
        }
        line.setPosition(QPointF(box.x, box.y));
    }
    tl->endLayout();
    if (!same || made != count) return false;

    const QRectF lines = tl->boundingRect().translated(tl->position());
    m_inPlace = true;
    emit update(QRectF(0, lines.top(), qreal(INT_MAX), lines.height()));
    m_inPlace = false;
    return true;
}
