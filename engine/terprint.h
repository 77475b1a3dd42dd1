// Page setup and printing of the engine window: the page record's calls, the print layout that
// is in force between the print mode's start and end, and the painting of one printed page.
#pragma once

#include <QRect>
#include <memory>

class QPainter;
class TerEditor;

// The section argument of the margin and paper calls: the whole document (the engine keeps one
// page setup per document).
inline constexpr int TER_SECTION_ALL = -2;

// Margins in twips. Refused (false) when a margin is negative or the margins leave less than half
// an inch of text on the page.
bool TerSetPageMargins(TerEditor* h, int left, int right, int top, int bottom, bool repaint);
bool TerGetPageMargins(TerEditor* h, int section, int* left, int* right, int* top, int* bottom,
                       int* reserved1, int* reserved2);
// 1 portrait, 2 landscape; the page's sides follow.
bool TerSetOrientation(TerEditor* h, int orientation, bool repaint);
int TerGetPageOrientation(TerEditor* h, int page);
// A paper code as printer drivers number paper sizes (9 A4, 1 Letter); 0 keeps a size of its own,
// the one given in twips or, without one, the current one. Refused for an unknown code.
bool TerSetPaperSize(TerEditor* h, int section, int paperCode, int widthTwips, int heightTwips, bool repaint);
// The page's size in twips as laid out (landscape has the larger width) and its paper code.
bool TerGetPaperSize(TerEditor* h, int page, int* widthTwips, int* heightTwips, int* paperCode);
// The page a document without a page setup of its own is given when it is loaded (a text file,
// an RTF file without page data, a new document): margins in twips, orientation and paper code
// as above; an unknown or custom paper code keeps the engine's paper. The open document keeps
// its page. Refused (false) for values the calls above refuse.
bool TerSetDefaultPage(TerEditor* h, int left, int right, int top, int bottom, int orientation,
                       int paperCode);

// Print mode on: the document is laid out in pages as printed (hyphenated like the screen, hidden
// text as shown), and the state record's page count and current page refer to that layout. A
// change of the document while the mode is on is laid out anew at the next page printed.
bool TerSetPrintMode(TerEditor* h, int on);
bool TerIsPrintMode(TerEditor* h);
// Renders page pageIndex (0-based) of the print layout into rect of the painter's device, scaled
// to fit and centred; printerFlag 0 for a screen (preview), 1 for a printer. False for a page
// that does not exist or outside the print mode.
bool TerPrintPage(TerEditor* h, QPainter* painter, const QRect& rect, int pageIndex, int printerFlag);
// Page count and 0-based current page of the print layout; false outside the print mode.
bool TerGetPrintPageNumbers(TerEditor* h, int* count, int* current);

// Paints page pageIndex of a window in page mode, in page coordinates (layout pixels, the paper's
// top left corner at 0, 0): the page's text and everything the page view paints over it. Printing
// and the preview paint every page through this.
void TerPaintPage(TerEditor* pageView, QPainter* painter, int pageIndex);
