// Table rows at a page end. Qt's paged layout leaves a row open where a page ends inside it, and
// when it takes the next row whole to the next page it stretches the row before down to the page
// end and leaves out that row's bottom border. Qt's table layout offers no way to keep a row
// together without changing the document, so the rows are closed where they are drawn: each part
// of a table on a page ends just below its last line with the row's border, and the next page's
// part begins just above its first line with one; what Qt would paint between the two (the
// stretched rest of a row, the open ends of the side borders) is left out. The page view, the
// print preview and the printout all draw through here.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <vector>

class QPainter;
class QTextDocument;

class TerTableBreaks {
public:
    struct Cut {
        double left = 0;
        double right = 0;
        double y = 0;       // the border line
        double width = 1;   // the border's width
        QRectF band;        // the space left out beside this line (towards the page end or top)
        bool drawn = false; // the rows there have borders
    };
    // The cuts of the tables that reach into rect (document coordinates); none unless the document
    // is laid out in pages.
    static std::vector<Cut> cuts(const QTextDocument* doc, const QRectF& rect);
    // rect without the cuts' bands, which Qt's painting must leave out; empty when there are none.
    static QPainterPath paintable(const std::vector<Cut>& cuts, const QRectF& rect);
    // The border lines at the cuts; the painter works in document coordinates.
    static void paint(const std::vector<Cut>& cuts, QPainter* painter);
};
