// Headers, footers and notes edited in place on their pages: the window's editing, commands and
// API reach the part, never the body, and what is written there is saved, loaded and printed.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

#include "formats/documentparts.h"
#include "layers/terspell.h"
#include "terapi.h"
#include "terinput.h"
#include "termodel.h"
#include "terpageparts.h"
#include "terpartedit.h"
#include "terprint.h"
#include "textproperties.h"

namespace {

using TerPageParts::PlacedPart;

// Page sizes in twips are divided by this to get layout pixels; for example, a page 16838 twips
// high is about 1122.5 pixels.
constexpr double kTwipsPerPixel = 15;

// A page-view window of a given size holding an RTF document.
struct PageWindow {
    // Every window is in page mode with wrapping, so that headers, footers and notes are placed on
    // pages and the double-click targets below fall inside a page.
    TerEditor e{TerEditor::StylePageMode | TerEditor::StyleWrap};
    explicit PageWindow(const QByteArray& rtf = "{\\rtf1\\pard Brieftext\\par}") {
        // The fixed 900 by 900 size gives the viewport that client() maps scene points into.
        e.resize(900, 900);
        EXPECT_TRUE(TerSetDocumentBuffer(&e, rtf, "", 0));
    }
    // This returns a double, so the offsets of later pages keep their fractions instead of
    // drifting by a pixel per page.
    double pageHeight() const { return e.pageRecord().heightTwips / kTwipsPerPixel; }
    // The viewport point of a point on a page (0-based), in layout pixels from its top left corner.
    QPoint client(int page, QPointF onPage) {
        // Pages are stacked downwards inside the body item. For example, the point (300, 30) on
        // page 1 lands at the body item's position plus (300, pageHeight + 30).
        const QPointF scene = e.bodyItem()->pos() + QPointF(0, page * pageHeight()) + onPage;
        // Scrolling first with zero margins brings the point into the viewport; without it,
        // mapFromScene could return a point outside the viewport, and a click there would reach
        // nothing.
        e.ensureVisible(QRectF(scene, QSizeF(1, 1)), 0, 0);
        return e.mapFromScene(scene);
    }
    // Thirty pixels below the page's top edge is in the top margin, where partAt reports a header,
    // or the place for a new one.
    QPoint headerArea(int page) { return client(page, QPointF(300, 30)); }
    // Thirty pixels above the page's bottom edge is the footer's margin.
    QPoint footerArea(int page) { return client(page, QPointF(300, pageHeight() - 30)); }
    // At 200 pixels down the point is below the top margin, in the body's lines, so a click there
    // hits no part.
    QPoint bodyPoint(int page) { return client(page, QPointF(300, 200)); }
};

QString partText(TerEditor& e, DocumentParts::Kind kind) {
    const DocumentParts* parts = DocumentParts::of(e.bodyDocument());
    const QTextDocument* d = parts ? parts->part(kind) : nullptr;
    return d ? d->toPlainText() : QStringLiteral("<none>");
}

// This is the flag on the body's root frame that the first-page insert commands set and the delete
// commands clear.
bool titlePage(TerEditor& e) {
    return e.bodyDocument()->rootFrame()->frameFormat().boolProperty(TerProperty::TitlePage);
}

// This reads the modified entry of the state record. The tests expect 1 after any kept change to a
// part, and 0 when nothing was kept.
int modifiedState(TerEditor& e) {
    TerStateRecord s;
    TerGetState(&e, s);
    return s[TER_STATE_MODIFIED];
}

// Here an enable value of 0 means the command can run (the undo loop and the first-page cases use
// it the same way). The check value reads 8 while the command is active.
TEST(TerPartEdit, TypingWhileEditingLandsInTheHeaderNotTheBody) {
    PageWindow w;
    EXPECT_EQ(TerGetCommandEnable(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 0);
    EXPECT_EQ(TerIsCommandActive(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 0);
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    EXPECT_EQ(TerIsCommandActive(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 1);
    EXPECT_EQ(TerGetCommandCheck(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 8);
    // Keys typed into the window and text given through the API both go to the header.
    terinput::type(&w.e, "Kopf");
    // Positions of -1 insert at the caret, so " Zeile" follows the typed "Kopf". This shows that
    // API insertions also go to the header while it is edited.
    ASSERT_TRUE(TerInsertTextAt(&w.e, " Zeile", -1, -1, true));
    EXPECT_EQ(partText(w.e, DocumentParts::Header), "Kopf Zeile");
    EXPECT_EQ(w.e.bodyDocument()->toPlainText(), "Brieftext");
    std::string line;
    EXPECT_EQ(TerGetLineText(&w.e, 0, &line), 10);
    EXPECT_EQ(line, "Kopf Zeile");
    unsigned flags = 0;
    ASSERT_TRUE(TerGetParaPropsEx(&w.e, 0, &flags));
    EXPECT_EQ(flags, unsigned(TER_PARA_HEADER));
    EXPECT_EQ(modifiedState(w.e), 1);
    // ESC gives the body back: what is typed now is body text.
    terinput::key(&w.e, Qt::Key_Escape);
    EXPECT_EQ(TerIsCommandActive(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 0);
    EXPECT_EQ(w.e.document(), w.e.bodyDocument());
    // Position 0 here is the body's first character, so the result is "XBrieftext" while the
    // header keeps its text.
    ASSERT_TRUE(TerInsertTextAt(&w.e, "X", 0, -1, true));
    EXPECT_EQ(w.e.bodyDocument()->toPlainText(), "XBrieftext");
    EXPECT_EQ(partText(w.e, DocumentParts::Header), "Kopf Zeile");
    ASSERT_TRUE(TerGetParaPropsEx(&w.e, 0, &flags));
    EXPECT_EQ(flags, 0u);
}

TEST(TerPartEdit, AHeaderLeftEmptyIsNotKeptAndChangesNothing) {
    PageWindow w;
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    EXPECT_EQ(partText(w.e, DocumentParts::Header), "");
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    EXPECT_EQ(TerIsCommandActive(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 0);
    EXPECT_EQ(partText(w.e, DocumentParts::Header), "<none>");
    EXPECT_EQ(modifiedState(w.e), 0);
}

TEST(TerPartEdit, UndoAndFormattingWorkOnTheHeaderAlone) {
    PageWindow w;
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    terinput::type(&w.e, "Kopf");
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_SELECT_ALL));
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_BOLD));
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_CENTER));
    const QTextDocument* header = DocumentParts::of(w.e.bodyDocument())->part(DocumentParts::Header);
    // Only the horizontal bits of the alignment are compared, so any vertical flags in the
    // alignment cannot make the check fail.
    EXPECT_EQ(header->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_GE(header->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    const QTextBlock body = w.e.bodyDocument()->begin();
    // Select-all, bold and center reached only the header's text; the body's first block stays
    // normal weight and uncentered.
    EXPECT_LT(body.begin().fragment().charFormat().fontWeight(), QFont::DemiBold);
    EXPECT_NE(body.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Undo takes the header's steps back, one by one; the body has none to take back.
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_UNDO));
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_UNDO));
    EXPECT_LT(header->begin().begin().fragment().charFormat().fontWeight(), QFont::DemiBold);
    // This repeats undo while it is enabled (0). It ends with an empty header and an unchanged
    // body, because the body never had a step to take back.
    while (TerGetCommandEnable(&w.e, TER_CMD_UNDO) == 0)
        ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_UNDO));
    EXPECT_EQ(header->toPlainText(), "");
    EXPECT_EQ(w.e.bodyDocument()->toPlainText(), "Brieftext");
}

TEST(TerPartEdit, APageNumberInTheFooterShowsEachPagesNumber) {
    PageWindow w("{\\rtf1\\pard Eins\\par\\page Zwei\\par}");
    ASSERT_EQ(w.e.bodyDocument()->pageCount(), 2);
    // Focus is needed so that the double click and the typed keys reach the editor.
    w.e.setFocus();
    // footerArea(1) is the second page; partEdit()->page() is 0-based and reports 1 here.
    terinput::doubleClick(w.e.viewport(), w.footerArea(1));
    ASSERT_TRUE(w.e.isHeaderFooterEditing());
    EXPECT_EQ(w.e.partEdit()->role(), PlacedPart::Footer);
    EXPECT_EQ(w.e.partEdit()->page(), 1);
    terinput::type(&w.e, "Seite ");
    // footerOfPage counts pages from 1, so pages 1 and 2 here are the window's pages 0 and 1. The
    // one field shows a different number on each.
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_INSERT_PAGE_NUMBER));
    for (int page : {1, 2}) {
        const auto footer = TerPageParts::footerOfPage(w.e.bodyDocument(), page, 2);
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->toPlainText(), QStringLiteral("Seite %1").arg(page));
    }
    // Edited on another page, the field shows that page's number there too.
    terinput::key(&w.e, Qt::Key_Escape);
    // The same footer, entered from the first page, shows that page's number in the document being
    // edited.
    terinput::doubleClick(w.e.viewport(), w.footerArea(0));
    ASSERT_EQ(w.e.partEdit()->page(), 0);
    EXPECT_EQ(w.e.document()->toPlainText(), "Seite 1");
    EXPECT_EQ(modifiedState(w.e), 1);
    // A click into the body ends the editing and puts the caret there.
    terinput::click(w.e.viewport(), w.bodyPoint(0));
    EXPECT_FALSE(w.e.partEdit()->active());
    EXPECT_EQ(w.e.document(), w.e.bodyDocument());
    // After editing ends, the field still gives each page its own number.
    EXPECT_EQ(TerPageParts::footerOfPage(w.e.bodyDocument(), 2, 2)->toPlainText(), "Seite 2");
}

TEST(TerPartEdit, TheLastPageIsShownDownToItsFooter) {
    PageWindow w("{\\rtf1{\\footer \\pard Fuss\\par}\\pard Eins\\par\\page Zwei\\par}");
    ASSERT_EQ(w.e.bodyDocument()->pageCount(), 2);
    // Page index 1 of 2 holds only the footer, so exactly one placed part is expected.
    const auto placed = TerPageParts::placedParts(w.e.bodyDocument(), w.e.pageRecord(), 1, 2);
    ASSERT_EQ(placed.size(), 1u);
    // Moving the part's page rectangle by the body item's position and one page height gives its
    // scene rectangle.
    const QRectF footer = placed.front().rect.translated(w.e.bodyItem()->pos() + QPointF(0, w.pageHeight()));
    // The scene must reach down past the last page's footer; otherwise the view could not scroll
    // to it.
    EXPECT_TRUE(w.e.sceneRect().contains(footer));
    // The window scrolls there: a double click on it edits it.
    w.e.show();
    // Showing the window and running events lays out the viewport before points are mapped into
    // it.
    QApplication::processEvents();
    const QPoint at = w.client(1, placed.front().rect.center());
    ASSERT_TRUE(w.e.viewport()->rect().contains(at));
    terinput::doubleClick(w.e.viewport(), at);
    // Editing a part puts that part's own document into the editor, the same pointer placedParts
    // reports.
    EXPECT_EQ(w.e.document(), placed.front().text);
}

TEST(TerPartEdit, TheEditedPartStandsWherePaintingPutsIt) {
    PageWindow w(
        "{\\rtf1{\\header \\pard Kopf\\par}{\\footer \\pard Fuss\\par}\\pard Eins\\par\\page Zwei\\par}");
    for (int page : {0, 1}) {
        const auto placed = TerPageParts::placedParts(w.e.bodyDocument(), w.e.pageRecord(), page, 2);
        ASSERT_EQ(placed.size(), 2u);
        for (const PlacedPart& p : placed) {
            SCOPED_TRACE(p.role);
            // Entering a placed part directly, without a click, must put the edit item exactly
            // over its painted rectangle.
            ASSERT_TRUE(w.e.partEdit()->enter(p, page));
            // This uses the same sum as PageWindow::client: the body item's position, the page's
            // offset and the part's top left corner on the page.
            const QPointF expected =
                w.e.bodyItem()->pos() + QPointF(0, page * w.pageHeight()) + p.rect.topLeft();
            EXPECT_EQ(w.e.textItem()->pos(), expected);
            EXPECT_EQ(w.e.document(), p.text);
            // The hit test finds the same part inside its rectangle.
            PlacedPart hit;
            // The hit test at the rectangle's center must find the part that enter() just used.
            ASSERT_TRUE(
                TerPageParts::partAt(w.e.bodyDocument(), w.e.pageRecord(), page, 2, p.rect.center(), &hit));
            EXPECT_EQ(hit.text, p.text);
        }
    }
    w.e.partEdit()->leave();
    // The margins without a part are the areas where a new one would go; the body is none.
    PageWindow plain;
    PlacedPart hit;
    ASSERT_TRUE(
        TerPageParts::partAt(plain.e.bodyDocument(), plain.e.pageRecord(), 0, 1, QPointF(300, 30), &hit));
    EXPECT_EQ(hit.role, PlacedPart::Header);
    EXPECT_EQ(hit.text, nullptr);
    ASSERT_TRUE(TerPageParts::partAt(plain.e.bodyDocument(), plain.e.pageRecord(), 0, 1,
                                     QPointF(300, plain.pageHeight() - 30), &hit));
    EXPECT_EQ(hit.role, PlacedPart::Footer);
    EXPECT_FALSE(
        TerPageParts::partAt(plain.e.bodyDocument(), plain.e.pageRecord(), 0, 1, QPointF(300, 300), &hit));
}

TEST(TerPartEdit, FirstPageHeaderAndFooterGoInAndOut) {
    const struct {
        int insert, remove;
        DocumentParts::Kind kind;
        bool header;
    } cases[] = {
        {TER_CMD_INSERT_FIRST_PAGE_HEADER, TER_CMD_DELETE_FIRST_PAGE_HEADER, DocumentParts::HeaderFirst,
         true},
        {TER_CMD_INSERT_FIRST_PAGE_FOOTER, TER_CMD_DELETE_FIRST_PAGE_FOOTER, DocumentParts::FooterFirst,
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.header ? "header" : "footer");
        PageWindow w(
            "{\\rtf1{\\header \\pard Kopf\\par}{\\footer \\pard Fuss\\par}\\pard Eins\\par\\page Zwei\\par}");
        // Before the insert, the insert command is enabled (0) and the delete command is not;
        // after it, the two are reversed.
        EXPECT_EQ(TerGetCommandEnable(&w.e, k.insert), 0);
        EXPECT_NE(TerGetCommandEnable(&w.e, k.remove), 0);
        ASSERT_TRUE(TerExecuteCommand(&w.e, k.insert));
        EXPECT_TRUE(titlePage(w.e));
        EXPECT_NE(TerGetCommandEnable(&w.e, k.insert), 0);
        EXPECT_EQ(TerGetCommandEnable(&w.e, k.remove), 0);
        EXPECT_EQ(modifiedState(w.e), 1);
        // The new part is edited at once, on the first page.
        EXPECT_EQ(w.e.partEdit()->page(), 0);
        terinput::type(&w.e, "Erste");
        terinput::key(&w.e, Qt::Key_Escape);
        // headerForPage and footerForPage count from 1. Page 1 gets the first-page part while the
        // title flag is set, and later pages get the regular one.
        auto forPage = [&](int page) {
            const QTextDocument* d = k.header ? DocumentParts::headerForPage(w.e.bodyDocument(), page)
                                              : DocumentParts::footerForPage(w.e.bodyDocument(), page);
            return d ? d->toPlainText() : QStringLiteral("<none>");
        };
        EXPECT_EQ(forPage(1), "Erste");
        EXPECT_EQ(forPage(2), k.header ? "Kopf" : "Fuss");
        // Deleting removes the part and clears the title flag, and page 1 falls back to the
        // regular part.
        ASSERT_TRUE(TerExecuteCommand(&w.e, k.remove));
        EXPECT_EQ(partText(w.e, k.kind), "<none>");
        EXPECT_FALSE(titlePage(w.e));
        EXPECT_EQ(forPage(1), k.header ? "Kopf" : "Fuss");
        EXPECT_NE(TerGetCommandEnable(&w.e, k.remove), 0);
    }
}

TEST(TerPartEdit, EditedPartsSurviveSavingAndLoading) {
    // Both save formats must keep the header, the first-page header, the footer's field and the
    // title flag.
    for (int format : {TER_FORMAT_RTF, TER_FORMAT_NATIVE}) {
        SCOPED_TRACE(format);
        PageWindow w("{\\rtf1\\pard Eins\\par\\page Zwei\\par}");
        ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
        terinput::type(&w.e, "Briefkopf");
        // A double click on the second page's footer moves the editing from the header to that
        // footer.
        terinput::doubleClick(w.e.viewport(), w.footerArea(1));
        ASSERT_EQ(w.e.partEdit()->role(), PlacedPart::Footer);
        terinput::type(&w.e, "Seite ");
        ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_INSERT_PAGE_NUMBER));
        // The first-page header starts being edited at once, so "Titel" goes into it and not the
        // footer.
        ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_INSERT_FIRST_PAGE_HEADER));
        terinput::type(&w.e, "Titel");
        terinput::key(&w.e, Qt::Key_Escape);
        ASSERT_TRUE(TerSetSaveFormat(&w.e, format));
        const auto bytes = TerGetDocumentBuffer(&w.e);
        ASSERT_TRUE(bytes);

        PageWindow back(*bytes);
        EXPECT_EQ(partText(back.e, DocumentParts::Header), "Briefkopf");
        EXPECT_EQ(partText(back.e, DocumentParts::HeaderFirst), "Titel");
        // The footer was last edited on the second page, and its saved text is expected to read
        // "Seite 2". The loaded field still numbers each page on its own.
        EXPECT_EQ(partText(back.e, DocumentParts::Footer), "Seite 2");
        EXPECT_TRUE(titlePage(back.e));
        EXPECT_EQ(back.e.bodyDocument()->toPlainText(), w.e.bodyDocument()->toPlainText());
        const auto footer = TerPageParts::footerOfPage(back.e.bodyDocument(), 2, 2);
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->toPlainText(), "Seite 2");
        EXPECT_EQ(TerPageParts::footerOfPage(back.e.bodyDocument(), 1, 2),
                  nullptr); // the title page's own: none
    }
}

using terinput::darkPixels;

TEST(TerPartEdit, TheViewsWithoutPagesShowHeaderAndFooterWhenAsked) {
    const QByteArray rtf = "{\\rtf1{\\header \\pard KOPF KOPF KOPF\\par}{\\footer \\pard FUSS FUSS\\par}"
                           "\\pard Text\\par}";
    // Without StylePageMode, the header and footer show only when the show command's switch is on.
    TerEditor e(TerEditor::StyleWrap);
    e.resize(700, 500);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, rtf, "", 0));
    auto shown = [&] {
        QImage img(e.viewport()->size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        e.render(&p, QRectF(), e.viewport()->rect());
        return img;
    };
    // This is the scene position of the body's first line before the switch, used to measure how
    // far the text moves.
    const QPointF textTop = e.bodyItem()->mapToScene(
        e.bodyDocument()->documentLayout()->blockBoundingRect(e.bodyDocument()->begin()).topLeft());
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_HEADER_FOOTER), 0);
    const QImage without = shown();
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_HEADER_FOOTER));
    EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_HEADER_FOOTER), 8);
    const QImage with = shown();
    // The text moves down below the header; the header's and the footer's ink come in.
    const QPointF movedTop = e.bodyItem()->mapToScene(
        e.bodyDocument()->documentLayout()->blockBoundingRect(e.bodyDocument()->begin()).topLeft());
    EXPECT_GT(movedTop.y(), textTop.y() + 10);
    // The extra 50 dark pixels in the top 200 rows come from the header's ink, beyond any change
    // from the moved body text.
    EXPECT_GT(darkPixels(with, 0, 200), darkPixels(without, 0, 200) + 50);
    // Switching off again must bring back exactly the ink count of the first picture.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_HEADER_FOOTER));
    EXPECT_EQ(darkPixels(shown(), 0, 200), darkPixels(without, 0, 200));
    // The page view and print show them on every page whatever the switch says.
    PageWindow w(rtf);
    EXPECT_EQ(TerGetCommandCheck(&w.e, TER_CMD_SHOW_HEADER_FOOTER), 0);
    const TerEditor::PageRecord& r = w.e.pageRecord();
    QImage page(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    TerPaintPage(&w.e, &p, 0);
    p.end();
    EXPECT_GT(darkPixels(page, 0, r.topTwips / 15), 0);
    EXPECT_GT(darkPixels(page, (r.heightTwips - r.bottomTwips) / 15, page.height()), 0);
}

TEST(TerPartEdit, ANotesTextIsEditedInPlace) {
    PageWindow w("{\\rtf1\\pard Text{\\super\\chftn}{\\footnote \\pard Anmerkung\\par}\\par}");
    const auto placed = TerPageParts::placedParts(w.e.bodyDocument(), w.e.pageRecord(), 0, 1);
    const auto note = std::find_if(placed.begin(), placed.end(),
                                   [](const PlacedPart& p) { return p.role == PlacedPart::Note; });
    ASSERT_NE(note, placed.end());
    // A double click at the note's painted center enters the note's own document.
    terinput::doubleClick(w.e.viewport(), w.client(0, note->rect.center()));
    ASSERT_TRUE(w.e.partEdit()->active());
    EXPECT_EQ(w.e.partEdit()->role(), PlacedPart::Note);
    // A note is no header or footer: the host's double-click handling leaves it alone.
    EXPECT_EQ(TerIsCommandActive(&w.e, TER_CMD_EDIT_HEADER_FOOTER), 0);
    // Select-all covers only the note, so typing replaces "Anmerkung" and leaves the body's
    // "Text1", whose "1" is the reference mark.
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_SELECT_ALL));
    terinput::type(&w.e, "Neu");
    EXPECT_EQ(note->text->toPlainText(), "Neu");
    EXPECT_EQ(w.e.bodyDocument()->toPlainText(), "Text1");
    // Notes inside notes are not offered.
    EXPECT_NE(TerGetCommandEnable(&w.e, TER_CMD_INSERT_FOOTNOTE), 0);
}

// Words are runs of ASCII letters; the checker knows every word but "Fehlr".
std::int32_t letterParse(const unsigned char* line, unsigned char* word, std::int32_t* start,
                         std::int32_t* pos, std::int32_t end) {
    // Only A to Z and a to z count as letters; digits, spaces and all other bytes separate words.
    auto letter = [](unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); };
    std::int32_t p = *pos;
    // Starting at *pos, this skips to the next letter. For "Kopf Fehlr" with *pos 4, it skips the
    // space, sets start to 5, copies "Fehlr", leaves *pos at 10 and returns 5.
    while (p < end && !letter(line[p]))
        ++p;
    *start = p;
    std::int32_t n = 0;
    // At most 60 letters are copied, so word needs room for 61 bytes with the terminator. At the
    // end of the line it returns 0.
    while (p < end && letter(line[p]) && n < 60)
        word[n++] = line[p++];
    word[n] = 0;
    *pos = p;
    return n;
}
std::int32_t knowsAllButOne(const unsigned char* word, std::uint32_t, void*, StrStResult* result) {
    result->srStatus = 0;
    // Only "Fehlr" is unknown (0); every other word is accepted (1).
    return std::string(reinterpret_cast<const char*>(word)) == "Fehlr" ? 0 : 1;
}

TEST(TerPartEdit, TheHeaderIsCheckedForSpellingAsTheBodyIs) {
    // The callbacks are set without an editor, so the test clears them again at its end.
    TerSetSpellCallbacks(letterParse, nullptr, nullptr, knowsAllButOne, nullptr, nullptr, nullptr);
    PageWindow w("{\\rtf1\\pard Brief Fehlr\\par}");
    // This bit turns on checking in the background as text changes; the loop below waits for it to
    // finish.
    TerSetFlags3(&w.e, true, TerEditor::kAutoSpellBit);
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    ASSERT_TRUE(TerInsertTextAt(&w.e, "Kopf Fehlr", -1, -1, true));
    // Events are pumped until the check is no longer pending. The ASSERT after the loop catches a
    // check that never finishes within 100000 rounds.
    for (int i = 0; i < 100000 && w.e.editSpell()->pending(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(w.e.editSpell()->pending());
    // The caret stands at the header's misspelled word; the body's word of the same position
    // is no answer while the header is edited.
    ASSERT_TRUE(TerSetCaretPos(&w.e, 7, -1, false));
    EXPECT_EQ(TerGetSpellErrorPos(&w.e), 5);
    ASSERT_TRUE(TerSetCaretPos(&w.e, 1, -1, false));
    EXPECT_EQ(TerGetSpellErrorPos(&w.e), -1);
    // The header's own check underlines its word.
    const std::vector<std::pair<int, int>> marks = w.e.editSpell()->marksIn(w.e.document()->begin());
    EXPECT_NE(std::find_if(marks.begin(), marks.end(), [](const auto& m) { return m.first == 5; }),
              marks.end());
    terinput::key(&w.e, Qt::Key_Escape);
    ASSERT_TRUE(TerSetCaretPos(&w.e, 7, -1, false));
    EXPECT_EQ(TerGetSpellErrorPos(&w.e), 6);
    TerSetSpellCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The marks of the header being edited are drawn under its own words, and the body's marks stay
// under the body's: each item paints the check of the text it shows.
TEST(TerPartEdit, EachTextShowsItsOwnSpellingMarks) {
    TerSetSpellCallbacks(letterParse, nullptr, nullptr, knowsAllButOne, nullptr, nullptr, nullptr);
    PageWindow w("{\\rtf1\\pard Fehlr Brief\\par}");
    // The window must be shown and active for grab() to paint what the user sees.
    ASSERT_TRUE(terinput::showActive(&w.e));
    TerSetFlags3(&w.e, true, TerEditor::kAutoSpellBit);
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    ASSERT_TRUE(TerInsertTextAt(&w.e, "Kopf Fehlr", -1, -1, true));
    ASSERT_TRUE(TerSetCaretPos(&w.e, 0, -1, false));
    for (int i = 0; i < 100000 && w.e.editSpell()->pending(); ++i)
        QApplication::processEvents();
    // One more round lets queued paints run before the grab.
    QApplication::processEvents();
    const QImage shot = w.e.viewport()->grab().toImage();
    // Red ink below the header's "Fehlr", none below its "Kopf".
    EXPECT_GT(terinput::redInkBelow(w.e, shot, 5, 10), 0);
    EXPECT_EQ(terinput::redInkBelow(w.e, shot, 0, 4), 0);
    TerSetSpellCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(TerPartEdit, LoadingOrLeavingThePageViewEndsTheEditing) {
    PageWindow w;
    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    terinput::type(&w.e, "Kopf");
    // Loading a document while a header is edited ends the editing. The new document has no
    // header, and typing goes to its body at the caret, giving "ANeu".
    ASSERT_TRUE(TerSetDocumentBuffer(&w.e, "{\\rtf1\\pard Neu\\par}", "", 0));
    EXPECT_FALSE(w.e.partEdit()->active());
    EXPECT_EQ(w.e.document(), w.e.bodyDocument());
    EXPECT_EQ(partText(w.e, DocumentParts::Header), "<none>");
    terinput::type(&w.e, "A");
    EXPECT_EQ(w.e.bodyDocument()->toPlainText(), "ANeu");

    ASSERT_TRUE(TerExecuteCommand(&w.e, TER_CMD_EDIT_HEADER_FOOTER));
    // Leaving page mode also ends the editing.
    TerSetPageMode(&w.e, 0);
    EXPECT_FALSE(w.e.partEdit()->active());
    EXPECT_EQ(TerSetSwitch(&w.e, 0), true);
}

TEST(TerPartEdit, EditingFromADraftViewShowsThePagesUntilItEnds) {
    TerEditor e(TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "{\\rtf1\\pard Text\\par}", "", 0));
    ASSERT_FALSE(e.pageMode());
    // Starting the editing from a view without pages switches page mode on.
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_EDIT_HEADER_FOOTER));
    EXPECT_TRUE(e.pageMode());
    terinput::type(&e, "Kopf");
    // TerSetSwitch(&e, 0) goes back to the view without pages. The header typed meanwhile is kept.
    ASSERT_TRUE(TerSetSwitch(&e, 0));
    EXPECT_FALSE(e.pageMode());
    EXPECT_EQ(partText(e, DocumentParts::Header), "Kopf");
}

} // namespace
