// Headers, footers and notes on the pages of the page view and of print. They are documents of
// their own beside the body (DocumentParts) and are painted into the page margins: the header
// from the top edge, the footer up from the bottom edge, the notes after the body's last line.
#pragma once

#include "tereditor.h"

#include <QPointF>
#include <QRectF>

#include <memory>

class QPainter;
class QTextDocument;

namespace TerPageParts {

// Distance of header and footer from the paper's edge, in twips (half an inch).
inline constexpr int kEdgeDistanceTwips = 720;

// The header or footer of a page (1-based) of pageCount pages, with its page fields (PAGE,
// NUMPAGES) filled in; null when the page has none. The copy is the caller's.
std::unique_ptr<QTextDocument> headerOfPage(const QTextDocument* body, int page, int pageCount);
std::unique_ptr<QTextDocument> footerOfPage(const QTextDocument* body, int page, int pageCount);

// Paints the header, footer and (on the page where the body ends) the notes of every page that
// meets sceneRect. The body is laid out in pages of the page record's size, its origin (the first
// page's top left corner) at origin in the painter's coordinates.
void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& page,
                QPointF origin, const QRectF& sceneRect);

} // namespace TerPageParts
