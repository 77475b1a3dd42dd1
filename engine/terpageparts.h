// Headers, footers and notes on the pages of the page view and of print. They are documents of
// their own beside the body (DocumentParts) and are painted around the body's text: the header
// from the top edge, the footer up from the bottom edge, the footnotes at the foot of the text
// area of the page that holds their reference mark (the body breaks above them, see TerNotes),
// the endnotes after the body's last line.
// Where each is painted is decided in partsOnPage alone.
#pragma once

#include "tereditor.h"

#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <memory>
#include <vector>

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

// Fills in a part's page fields (or their names) for a page (1-based) of pageCount pages, in
// the part itself.
void fillPageFields(QTextDocument* part, int page, int pageCount, bool fieldNames = false);

// The room the body's text leaves at the top and at the bottom of every page in the page view and
// in print, in layout pixels from the paper's edges: the page's margin, or down to the header's
// end (up to the footer's top) where the header (footer) reaches further into the page. The
// tallest header and footer that any page prints count for every page: the layout knows one top
// and one bottom margin for all pages.
struct BodyRoom {
    double top = 0, bottom = 0;
};
BodyRoom bodyRoom(const QTextDocument* body, const TerEditor::PageRecord& page);

// A note's text as shown: a copy whose own number (the characters that refer to the note itself)
// shows the given number; null when the document has no such note.
std::unique_ptr<QTextDocument> noteOfNumber(const QTextDocument* body, int id, int number);

// The space between the body's text and the footnotes, with the separator line in its middle.
inline constexpr double kNoteSeparatorGap = 12;
// The height the footnotes of a page take at the foot of its text area (textHeight high), their
// separator included, given each note's height; 0 without notes. Notes that do not fit into two
// thirds of the text area are cut there.
double footnoteRoom(const std::vector<double>& heights, double textHeight);

// Where a part of the document is drawn on a page.
struct PartPlace {
    enum Kind { Header, Footer, Footnote, Endnote };
    Kind kind = Header;
    int noteId = 0;                        // a note's id
    const QTextDocument* source = nullptr; // the part as the document keeps it
    std::shared_ptr<QTextDocument> shown;  // what is drawn: page fields and numbers filled in
    // The text's box in the body's layout coordinates (the first page's top left corner at 0, 0):
    // its top left corner, the width its text is laid out to, the height of what is shown.
    QRectF box;
    bool cut = false; // the text goes on below what is shown
};
struct PageOptions {
    bool fieldNames = false;
    bool footnotes = true;
    bool endnotes = true;
};
// Every part drawn on a page (0-based) of pageCount pages, in drawing order: header, footer,
// footnotes from the top down, endnotes. The one place that knows where the parts go: painting
// and hit testing both ask it.
std::vector<PartPlace> partsOnPage(const QTextDocument* body, const TerEditor::PageRecord& page,
                                   int pageIndex, int pageCount, const PageOptions& options = {});

// What the field at a position of the editor's body shows: a page field's value for the page it
// stands on (in the views without pages, as the page count last found it); the field's name
// while field names are shown. Empty when no field is at the position.
QString shownFieldText(const TerEditor* editor, int position);

// A part document painted at a rectangle of a page: a header, a footer or a note's text.
struct PlacedPart {
    enum Role { Header, Footer, Note };
    Role role = Header;
    int kind = -1;                 // a header's or footer's DocumentParts::Kind
    int noteId = 0;                // a note's id
    QTextDocument* text = nullptr; // the part as the document keeps it; null: none there yet
    QRectF rect;                   // on the page, from the paper's top left corner, layout pixels
    double maxHeight = 0;          // how far down the part may be painted from the rect's top
};

// Where the parts of a page (0-based) of pageCount pages are painted: its header and footer,
// and the notes that stand on it. This is the one place that knows it; painting, print and the
// hit test of in-place editing all ask here. The parts are laid out at the page's text width.
std::vector<PlacedPart> placedParts(const QTextDocument* body, const TerEditor::PageRecord& page,
                                    int pageIndex, int pageCount);

// The part at a point of a page (page coordinates as above): a part painted there, else the
// header area (the top margin) or the footer area (the bottom margin), whose part may not exist
// yet (text null; kind and rect say which one a new part would be and where). False in the body.
bool partAt(const QTextDocument* body, const TerEditor::PageRecord& page, int pageIndex, int pageCount,
            QPointF point, PlacedPart* found);

// How the pages' parts are painted.
struct PaintOptions {
    bool fieldNames = false; // fields show their names, not their results
    // A part being edited in place on a page (0-based) is shown by its editor, not painted here.
    const QTextDocument* edited = nullptr;
    int editedPage = -1;
};

// Paints the header, footer and notes of every page that meets sceneRect. The body is laid out
// in pages of the page record's size, its origin (the first page's top left corner) at origin in
// the painter's coordinates.
void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& page,
                QPointF origin, const QRectF& sceneRect, const PaintOptions& options);
inline void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& page,
                       QPointF origin, const QRectF& sceneRect, bool fieldNames = false) {
    PaintOptions o;
    o.fieldNames = fieldNames;
    paintPages(painter, body, page, origin, sceneRect, o);
}

// The views without pages show the first page's header above the text and its footer after the
// text's end when asked to, each apart from the text by a band of this height.
inline constexpr double kDraftBand = 12;
// The height the first page's header (or footer) takes there at a text width; 0 when it has none.
double draftPartHeight(const QTextDocument* body, double width, bool footer, bool fieldNames = false);
// Paints them: the header with its top left corner at headerTopLeft, the footer below textBottom
// (both in the painter's coordinates), with a dotted line between each and the text. Their page
// fields count pageCount pages, as the text would be printed.
void paintDraftParts(QPainter* painter, const QTextDocument* body, QPointF headerTopLeft, double width,
                     double textBottom, int pageCount, bool fieldNames = false);

// Paints the body's fields that meet sceneRect with what they show (see shownFieldText) where
// that differs from the result the text keeps.
// The room they take on the line: a field whose name (or, for page fields, the value of the
// document's largest page number) is wider than the result the text keeps gets the letter
// spacing that makes its result as wide, as a display format of its paragraph.
void fieldDisplayRanges(const TerEditor* editor, const QTextBlock& block,
                        QList<QTextLayout::FormatRange>* ranges);
void paintBodyFields(const TerEditor* editor, QPainter* painter, const QRectF& sceneRect);

} // namespace TerPageParts
