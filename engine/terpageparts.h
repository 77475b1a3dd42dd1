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
class QTextFragment;

namespace TerPageParts {

// Distance of header and footer from the paper's edge, in twips (half an inch).
inline constexpr int kEdgeDistanceTwips = 720;

// What a page field (PAGE, NUMPAGES) shows on a page (1-based) of pageCount pages; empty for
// any other field, which shows the result it keeps.
QString pageFieldValue(const QString& instruction, int page, int pageCount);
// A field's instruction as shown while field names are shown, e.g. "{PAGE}".
QString fieldName(const QString& instruction);

// The header or footer of a page (1-based) of pageCount pages, with its page fields (PAGE,
// NUMPAGES) filled in, or every field's name when fieldNames; null when the page has none. The
// copy is the caller's.
std::unique_ptr<QTextDocument> headerOfPage(const QTextDocument* body, int page, int pageCount,
                                            bool fieldNames = false);
std::unique_ptr<QTextDocument> footerOfPage(const QTextDocument* body, int page, int pageCount,
                                            bool fieldNames = false);

// What the field at a position of the editor's body shows: in the page view (and so in print)
// a page field's value for the page it stands on, elsewhere its kept result; the field's name
// while field names are shown. Empty when no field is at the position.
QString shownFieldText(const TerEditor* editor, int position);

// Paints the header, footer and (on the page where the body ends) the notes of every page that
// meets sceneRect. The body is laid out in pages of the page record's size, its origin (the first
// page's top left corner) at origin in the painter's coordinates.
void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& page,
                QPointF origin, const QRectF& sceneRect, bool fieldNames = false);

// Paints the body's fields that meet sceneRect with what they show (see shownFieldText) where
// that differs from the result the text keeps. The body's own lines keep the result's width.
void paintBodyFields(const TerEditor* editor, QPainter* painter, const QRectF& sceneRect);

} // namespace TerPageParts
