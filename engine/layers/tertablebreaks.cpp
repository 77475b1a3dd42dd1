#include "layers/tertablebreaks.h"

#include "tereditor.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

struct Extent {
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    bool bordered = false; // a cell with text on this page has a border at the cut
};

// A cell's border on one side: its own when it sets one, else the table's grid.
bool hasBorder(bool grid, const QTextTableCellFormat& f, QTextFormat::Property width,
               QTextFormat::Property style) {
    if (f.hasProperty(style) && f.intProperty(style) == QTextFrameFormat::BorderStyle_None) return false;
    if (f.hasProperty(width)) return f.doubleProperty(width) > 0;
    return grid;
}

void collectTable(const QTextDocument* doc, QTextTable* t, const QRectF& rect,
                  std::vector<TerTableBreaks::Cut>& out) {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const double pageH = doc->pageSize().height();
    // Qt gives a table's box moved by its first cell's place, but its height right.
    const QRectF box = layout->frameBoundingRect(t);
    if (box.isEmpty() || box.bottom() < rect.top() - pageH || box.top() > rect.bottom() + pageH) return;
    const int firstPage = static_cast<int>(std::floor((box.top() - pageH / 2) / pageH));
    const int lastPage = static_cast<int>(std::floor((box.bottom() - 1) / pageH));
    if (firstPage >= lastPage) return;

    // Where the table's lines lie on each page, with the space the cells keep around them.
    const QTextTableFormat tf = t->format();
    const double padding = std::max(0.0, tf.cellPadding());
    const bool grid = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
    std::map<int, Extent> pages;
    const int end = t->lastPosition();
    // Only the pages next to the painted ones count: a long table is not walked whole.
    QTextBlock b = TerEditor::firstBlockReaching(doc, rect.top() - pageH);
    if (!b.isValid() || b.position() < t->firstPosition()) b = doc->findBlock(t->firstPosition());
    for (; b.isValid() && b.position() <= end; b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l || !b.isVisible() || l->lineCount() == 0) continue;
        const QRectF r = layout->blockBoundingRect(b);
        QTextTable* own = qobject_cast<QTextTable*>(doc->frameAt(b.position()));
        const QTextTableCell cell = own ? own->cellAt(b.position()) : QTextTableCell();
        // A row that begins below the pages next to the painted ones ends the walk: the rows
        // after it begin lower still.
        if (r.top() > rect.bottom() + pageH && own == t && cell.column() == 0 &&
            b.position() == cell.firstPosition())
            break;
        if (r.bottom() < rect.top() - pageH || r.top() > rect.bottom() + pageH) continue;
        const QTextBlockFormat bf = b.blockFormat();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            double top = r.top() + line.y();
            double bottom = top + line.height();
            if (i == 0) top -= bf.topMargin();
            if (i == l->lineCount() - 1) bottom += bf.bottomMargin();
            const int page = static_cast<int>(std::floor((r.top() + line.y() + line.height() / 2) / pageH));
            Extent& e = pages[page];
            e.top = std::min(e.top, top - padding);
            e.bottom = std::max(e.bottom, bottom + padding);
            // A paragraph is as wide as its cell, less the cell's padding and its own indents.
            e.left = std::min(e.left, r.left() - bf.leftMargin() - padding);
            e.right = std::max(e.right, r.right() + bf.rightMargin() + padding);
            if (own == t && !e.bordered) {
                const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                e.bordered = hasBorder(grid, cf, QTextFormat::TableCellBottomBorder,
                                       QTextFormat::TableCellBottomBorderStyle) ||
                             hasBorder(grid, cf, QTextFormat::TableCellTopBorder,
                                       QTextFormat::TableCellTopBorderStyle);
            }
        }
    }
    const double width = std::max(1.0, tf.border());
    // Repeated header rows stand above a page's first line; the space there is not Qt's stretch.
    const bool headers = tf.headerRowCount() > 0;
    for (int k = firstPage; k < lastPage; ++k) {
        auto here = pages.find(k);
        auto next = pages.find(k + 1);
        if (here == pages.end() || next == pages.end()) continue;
        const bool drawn = here->second.bordered || next->second.bordered;
        // Nothing of the body stands beside a table, so a band takes the page's whole width.
        TerTableBreaks::Cut bottom;
        bottom.left = here->second.left;
        bottom.right = here->second.right;
        bottom.y = here->second.bottom;
        bottom.width = width;
        bottom.drawn = drawn;
        bottom.band = QRectF(QPointF(rect.left(), bottom.y + width), QPointF(rect.right(), (k + 1) * pageH));
        if (bottom.band.height() > 0 && bottom.band.intersects(rect)) out.push_back(bottom);
        if (headers) continue;
        TerTableBreaks::Cut top = bottom;
        top.left = next->second.left;
        top.right = next->second.right;
        top.y = next->second.top;
        top.band = QRectF(QPointF(rect.left(), (k + 1) * pageH), QPointF(rect.right(), top.y - width));
        if (top.band.height() > 0 && top.band.intersects(rect)) out.push_back(top);
    }
}

} // namespace

std::vector<TerTableBreaks::Cut> TerTableBreaks::cuts(const QTextDocument* doc, const QRectF& rect) {
    std::vector<Cut> out;
    if (!doc || doc->pageSize().height() <= 0) return out;
    for (QTextFrame* f : doc->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) collectTable(doc, t, rect, out);
    return out;
}

QPainterPath TerTableBreaks::paintable(const std::vector<Cut>& cuts, const QRectF& rect) {
    QPainterPath bands;
    for (const Cut& c : cuts)
        bands.addRect(c.band);
    if (bands.isEmpty()) return bands;
    QPainterPath path;
    path.addRect(rect);
    return path.subtracted(bands);
}

void TerTableBreaks::paint(const std::vector<Cut>& cuts, QPainter* painter) {
    if (cuts.empty()) return;
    painter->save();
    // Smoothed as Qt draws the table's other borders, so that the closing line looks like them.
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (const Cut& c : cuts) {
        if (!c.drawn) continue;
        // A line, not a filled box: at a small zoom a border thinner than a pixel still shows.
        painter->setPen(QPen(Qt::black, c.width, Qt::SolidLine, Qt::SquareCap));
        painter->drawLine(QLineF(c.left, c.y, c.right, c.y));
    }
    painter->restore();
}
