// Table rows at a page end are closed with their border on both pages, and the space Qt stretches
// a row into is left empty: in the page view and in what print and preview paint alike.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <map>

#include "layers/tertablebreaks.h"
#include "terapi.h"
#include "tereditor.h"
#include "terprint.h"
#include "tertextitem.h"

namespace {

struct PageLines {
    double top = 1e9;
    double bottom = -1e9;
};

// A page-view editor: some paragraphs, then a table of two columns whose rows hold three lines
// each, long enough to run onto the next page.
struct TableAtPageEnd {
    explicit TableAtPageEnd(int leading) : e(TerEditor::StylePageMode | TerEditor::StyleWrap) {
        std::string text;
        for (int i = 0; i < leading; ++i)
            text += "Absatz\r";
        EXPECT_TRUE(TerInsertTextAt(&e, text, -1, -1, true));
        EXPECT_TRUE(TerInsertTable(&e, 40, 2, true));
        for (QTextFrame* f : e.document()->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f)) table = t;
        for (int r = 0; table && r < table->rows(); ++r)
            for (int c = 0; c < 2; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(
                    QStringLiteral("Zeile %1\u2028zweite\u2028dritte").arg(r));
        pageH = e.pageRecord().heightTwips / 15.0;
        pageW = e.pageRecord().widthTwips / 15.0;
        e.document()->pageCount(); // lays the whole text out
        // Where the table's lines lie on each page, and whether one paragraph runs over a page end.
        QAbstractTextDocumentLayout* layout = e.document()->documentLayout();
        for (QTextBlock b = e.document()->findBlock(table->firstPosition());
             b.isValid() && b.position() <= table->lastPosition(); b = b.next()) {
            const QRectF r = layout->blockBoundingRect(b);
            std::map<int, bool> on;
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine line = b.layout()->lineAt(i);
                const double top = r.top() + line.y();
                const int page = static_cast<int>(std::floor((top + line.height() / 2) / pageH));
                lines[page].top = std::min(lines[page].top, top - page * pageH);
                lines[page].bottom = std::max(lines[page].bottom, top + line.height() - page * pageH);
                on[page] = true;
            }
            split = split || on.size() > 1;
        }
    }
    QImage printed(int page) {
        QImage img(static_cast<int>(pageW), static_cast<int>(pageH), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TerPaintPage(&e, &p, page);
        return img;
    }
    // The page as the page view shows it at a zoom.
    QImage shown(int page, double zoom = 1.0) {
        const QSizeF size(pageW * zoom, pageH * zoom);
        QImage img(size.toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        const QPointF at = e.textItem()->scenePos() + QPointF(0, page * pageH);
        e.scene()->render(&p, QRectF(QPointF(0, 0), size), QRectF(at, QSizeF(pageW, pageH)));
        return img;
    }
    TerEditor e;
    QTextTable* table = nullptr;
    double pageH = 0, pageW = 0;
    std::map<int, PageLines> lines;
    bool split = false;
};

int inkIn(const QImage& img, int y) {
    int ink = 0;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 230) ++ink;
    return ink;
}

// Between the rows from and to (to excluded, either order): the rows with a line across the
// table, and the ink of the rows beyond the last such line as seen from `from`.
struct Band {
    int ruled = 0;
    int inkBeyond = 0;
};
Band scan(const QImage& img, int from, int to, int tableWidth) {
    Band band;
    const int step = from < to ? 1 : -1;
    int lastRule = -1;
    for (int y = from; y != to; y += step)
        if (inkIn(img, y) > tableWidth * 8 / 10) {
            if (lastRule < 0 || std::abs(y - lastRule) > 3) ++band.ruled;
            lastRule = y;
        }
    if (lastRule < 0) return band;
    for (int y = lastRule + 3 * step; y != to; y += step)
        band.inkBeyond += inkIn(img, y);
    return band;
}

TEST(TerTableBreaks, RowsAtAPageEndAreClosedOnBothPages) {
    bool sawSplit = false, sawWhole = false;
    for (int leading = 0; leading < 4; ++leading) {
        SCOPED_TRACE(leading);
        TableAtPageEnd doc(leading);
        ASSERT_NE(doc.table, nullptr);
        ASSERT_GE(doc.e.document()->pageCount(), 2);
        ASSERT_TRUE(doc.lines.count(0) && doc.lines.count(1));
        (doc.split ? sawSplit : sawWhole) = true;
        for (int view = 0; view < 3; ++view) {
            // Printed, shown at 100 % and shown at 60 %, where a border is thinner than a pixel.
            SCOPED_TRACE(view);
            const double zoom = view == 2 ? 0.6 : 1.0;
            const int tableWidth = static_cast<int>(doc.pageW * zoom / 2);
            const int lastText = static_cast<int>(std::ceil(doc.lines[0].bottom * zoom));
            const int firstText = static_cast<int>(std::floor(doc.lines[1].top * zoom));
            const QImage page0 = view == 0 ? doc.printed(0) : doc.shown(0, zoom);
            const QImage page1 = view == 0 ? doc.printed(1) : doc.shown(1, zoom);
            // Below the last line of the first page: one border across the table, then nothing
            // down to the page end (no side borders stretched beyond the row).
            const Band below = scan(page0, lastText, page0.height(), tableWidth);
            EXPECT_EQ(below.ruled, 1);
            EXPECT_EQ(below.inkBeyond, 0);
            // Above the first line of the next page: one border, nothing above it.
            const Band above = scan(page1, firstText, -1, tableWidth);
            EXPECT_EQ(above.ruled, 1);
            EXPECT_EQ(above.inkBeyond, 0);
        }
    }
    // Both of Qt's ways to break a table happened: a row split between its lines, and a row taken
    // whole to the next page (with the row before stretched down).
    EXPECT_TRUE(sawSplit);
    EXPECT_TRUE(sawWhole);
}

TEST(TerTableBreaks, DraftViewAndTablesWithinAPageAreLeftAsQtDrawsThem) {
    TableAtPageEnd doc(0);
    ASSERT_NE(doc.table, nullptr);
    const QRectF firstPage(0, 0, doc.pageW, doc.pageH);
    EXPECT_FALSE(TerTableBreaks::cuts(doc.e.document(), firstPage).empty());
    // A table that ends on its page has no cut.
    doc.table->removeRows(2, doc.table->rows() - 2);
    EXPECT_TRUE(TerTableBreaks::cuts(doc.e.document(), firstPage).empty());
    EXPECT_TRUE(
        TerTableBreaks::paintable(TerTableBreaks::cuts(doc.e.document(), firstPage), firstPage).isEmpty());
    // The draft view has no pages.
    TableAtPageEnd draft(0);
    ASSERT_TRUE(TerSetPageMode(&draft.e, 0));
    EXPECT_TRUE(TerTableBreaks::cuts(draft.e.document(), QRectF(0, 0, 2000, 20000)).empty());
}

TEST(TerTableBreaks, RepeatedHeaderRowsAndTablesWithoutBorders) {
    TableAtPageEnd doc(0);
    ASSERT_NE(doc.table, nullptr);
    const QRectF pageEnd(0, doc.pageH / 2, doc.pageW, doc.pageH); // around the first page end
    auto cuts = TerTableBreaks::cuts(doc.e.document(), pageEnd);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_LT(cuts[0].y, doc.pageH);
    EXPECT_GT(cuts[1].y, doc.pageH);
    EXPECT_TRUE(cuts[0].drawn && cuts[1].drawn);
    // A table whose cells have no borders gets none at the cut either.
    QTextTableFormat tf = doc.table->format();
    tf.setBorder(0);
    doc.table->setFormat(tf);
    doc.e.document()->pageCount();
    cuts = TerTableBreaks::cuts(doc.e.document(), pageEnd);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_FALSE(cuts[0].drawn || cuts[1].drawn);
    // Qt repeats header rows above the next page's first row: that space is left alone.
    tf.setBorder(1);
    tf.setHeaderRowCount(1);
    doc.table->setFormat(tf);
    doc.e.document()->pageCount();
    cuts = TerTableBreaks::cuts(doc.e.document(), pageEnd);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_LT(cuts[0].y, doc.pageH);
}

} // namespace
