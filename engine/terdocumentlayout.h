// The layout of the engine's main text: Qt's own document layout, with two changes that keep a
// long text as quick to work in as a short one.
//
// - An edit inside one paragraph that leaves its lines as high as they were is laid out in that
//   paragraph alone, in the line boxes it had. Qt would walk every paragraph below it to move
//   each by nothing: at the start of a text of a thousand pages that is several frames per key.
// - A text is laid out in short slices between events until it is laid out whole. Qt's own lazy
//   layout takes ever longer steps (holding the window for tens of milliseconds each), and an edit
//   made before it is done leaves every paragraph after the laid-out part without lines, all at
//   one place, for good. An edit in that time is widened so that Qt lays out everything up to
//   where it had stopped, or the rest is laid out first when that costs less.
// - Qt's layout of a text without pages hangs once it gets beyond 8,388,607 pixels (a long text
//   in a narrow window). Such a text is laid out up to a safe height only; what lies below stays
//   without lines, and nothing asked of the layout makes Qt go on past that height.
#pragma once

#include <QElapsedTimer>
#include <QtGui/private/qtextdocumentlayout_p.h>

class TerDocumentLayout : public QTextDocumentLayout {
public:
    explicit TerDocumentLayout(QTextDocument* doc);

    // True while the update of a paragraph laid out again in its own line boxes is being sent:
    // no other paragraph moved or was laid out again.
    bool updatingInPlace() const { return m_inPlace; }
    // The whole text is laid out.
    bool complete() const { return layoutStatus() >= 100; }
    // Lays out the text after the laid-out part for about budgetMs (all of it for a negative
    // budget); true when the text is laid out whole.
    bool layoutSlice(qint64 budgetMs);
    // While on, a change is one of page breaks alone (the footnotes' room): every paragraph keeps
    // its lines, and Qt moves the paragraphs from the first one changed instead of laying them out
    // again.
    void setBreaksOnly(bool on) { m_breaksOnly = on; }
    // How many edits were laid out in place, and how many went to Qt's own layout (for tests and
    // benchmarks).
    long inPlaceCount() const { return m_inPlaceCount; }
    long qtCount() const { return m_qtCount; }

    QRectF blockBoundingRect(const QTextBlock& block) const override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    QSizeF documentSize() const override;
    int pageCount() const override;

protected:
    void documentChanged(int from, int oldLength, int length) override;
    void timerEvent(QTimerEvent* e) override;

private:
    bool relayoutInPlace(int from, int length);
    // An upper bound of the position up to which Qt has laid out the text.
    int laidOutBound() const;
    // The height the laid-out text would have if it went on to position `to` as it went so far.
    double heightAt(int to) const;
    // The text has no pages and laying out up to `to` might take it beyond Qt's limit.
    bool tooTall(int to) const;

    int m_blockCount = 0;
    bool m_inPlace = false;
    bool m_breaksOnly = false;
    // How far the slices asked Qt to lay out, and how much they ask for at once.
    int m_sliceEnd = 0;
    int m_sliceChars = 8000;
    QElapsedTimer m_sizeReported;
    long m_inPlaceCount = 0;
    long m_qtCount = 0;
};
