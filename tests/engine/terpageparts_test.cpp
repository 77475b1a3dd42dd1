// Headers, footers and notes on the pages: page fields filled per page, painted into the margins
// of the page view and of print, never part of the body's lines.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>

#include "formats/documentparts.h"
#include "terapi.h"
#include "terinput.h"
#include "terpageparts.h"
#include "terpartedit.h"
#include "terprint.h"
#include "textproperties.h"

namespace {

const QByteArray kFooterFields = "{\\rtf1{\\header \\pard\\qc KOPF KOPF KOPF\\par}"
                                 "{\\footer \\pard Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} von "
                                 "{\\field{\\*\\fldinst NUMPAGES}}\\par}\\pard Text\\par}";

TEST(TerPageParts, PageFieldsShowThePageTheyArePrintedOn) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, kFooterFields, "", 1));
    const struct {
        int page, count;
        QString footer;
    } cases[] = {{1, 1, "Seite 1 von 1"}, {3, 5, "Seite 3 von 5"}, {12, 120, "Seite 12 von 120"}};
    for (const auto& k : cases) {
        auto footer = TerPageParts::footerOfPage(e.document(), k.page, k.count);
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->toPlainText(), k.footer);
        EXPECT_EQ(TerPageParts::headerOfPage(e.document(), k.page, k.count)->toPlainText(), "KOPF KOPF KOPF");
    }
    // The stored footer keeps its first-page result.
    EXPECT_EQ(TerPageParts::footerOfPage(e.document(), 1, 1)->toPlainText(), "Seite 1 von 1");
}

using terinput::darkPixels;

QImage paintedPage(const QByteArray& rtf) {
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    EXPECT_TRUE(TerSetDocumentBuffer(&e, rtf, "", 1));
    const TerEditor::PageRecord& r = e.pageRecord();
    QImage img(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TerPaintPage(&e, &p, 0);
    return img;
}

TEST(TerPageParts, HeaderAndFooterArePaintedIntoThePageMargins) {
    const QImage with = paintedPage(kFooterFields);
    const QImage without = paintedPage("{\\rtf1\\pard Text\\par}");
    const int top = 1417 / 15, bottom = (16838 - 1134) / 15;
    EXPECT_GT(darkPixels(with, 0, top), 0);
    EXPECT_EQ(darkPixels(without, 0, top), 0);
    EXPECT_GT(darkPixels(with, bottom, with.height()), 0);
    EXPECT_EQ(darkPixels(without, bottom, without.height()), 0);
}

TEST(TerPageParts, NotesArePaintedAfterTheBody) {
    const QImage with = paintedPage(
        "{\\rtf1\\pard Text{\\super\\chftn}{\\footnote \\pard Anmerkung mit etwas Text\\par}\\par}");
    const QImage without = paintedPage("{\\rtf1\\pard Text{\\super 1}\\par}");
    const int top = 1417 / 15 + 40, bottom = (16838 - 1134) / 15;
    EXPECT_GT(darkPixels(with, top, bottom), darkPixels(without, top, bottom));
}

TEST(TerPageParts, PartsAddNoLines) {
    TerEditor plain, parts;
    ASSERT_TRUE(TerSetDocumentBuffer(&plain, "{\\rtf1\\pard Text\\par}", "", 1));
    ASSERT_TRUE(TerSetDocumentBuffer(&parts, kFooterFields, "", 1));
    TerStateRecord a, b;
    ASSERT_TRUE(TerGetState(&plain, a));
    ASSERT_TRUE(TerGetState(&parts, b));
    EXPECT_EQ(a[TER_STATE_LINE_COUNT], b[TER_STATE_LINE_COUNT]);
}

TEST(TerPageParts, WhatIsNotShownAsInTheFileIsReported) {
    const struct {
        const char* doc;
        bool simplified, commentsDropped;
    } cases[] = {
        {"{\\rtf1\\pard Text\\par}", false, false},
        {"{\\rtf1\\pard A{\\shp{\\*\\shpinst{\\shptxt \\pard Im Rahmen\\par}}}B\\par}", true, false},
        {"{\\rtf1\\pard\\posx100\\absw2000 Gerahmt\\par}", true, false},
        // A comment is kept on the character before it; one with none there is dropped.
        {"{\\rtf1\\pard Text{\\*\\atnid X}{\\*\\annotation \\pard Ein Kommentar\\par}\\par}", false, false},
        {"{\\rtf1\\pard {\\*\\atnid X}{\\*\\annotation \\pard Ein Kommentar\\par}Text\\par}", false, true},
        {"nur Text", false, false},
    };
    TerEditor e;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.doc);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, k.doc, "", 1));
        EXPECT_EQ(TerLayoutSimplified(&e), k.simplified);
        EXPECT_EQ(TerCommentsDropped(&e), k.commentsDropped);
    }
}

// Text written after a note's reference mark or a field's result is the writer's own.
TEST(TerPageParts, TextWrittenAfterAMarkOrFieldIsPlainText) {
    const QByteArray doc = "{\\rtf1\\pard A{\\super\\chftn}{\\footnote \\pard N\\par}"
                           "{\\field{\\*\\fldinst PAGE}}\\par}";
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "inserted");
        TerEditor e;
        e.resize(600, 400);
        e.show();
        ASSERT_TRUE(TerSetDocumentBuffer(&e, doc, "", 1));
        for (const int after : {2, 4}) { // behind the mark "1", then behind the field's "1"
            TerSetCaretPos(&e, after, -1, false);
            if (typed)
                terinput::type(e.viewport(), "x");
            else
                ASSERT_TRUE(TerInsertTextAt(&e, "x", -1, -1, false));
            QTextCursor c(e.document());
            c.setPosition(after + 1);
            EXPECT_FALSE(c.charFormat().hasProperty(TerProperty::NoteReference)) << after;
            EXPECT_FALSE(c.charFormat().hasProperty(TerProperty::FieldInstruction)) << after;
        }
        EXPECT_EQ(e.document()->begin().text(), "A1x1x");
    }
}

// A letter on a page with 2 cm margins at top and bottom: a letterhead of some lines in red, a
// footer of some lines in blue, two pages and more of black text.
QByteArray letter(int headerLines, int footerLines) {
    QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                     "\\margt1134\\margb1134";
    const char* lines[] = {"Firma Muster GmbH",   "Hauptstrasse 1",      "12345 Musterstadt",
                           "Telefon 0123 456789", "info@muster.example", "www.muster.example"};
    if (headerLines > 0) {
        rtf += "{\\header \\pard\\cf1 ";
        for (int i = 0; i < headerLines; ++i)
            rtf += QByteArray(lines[i % 6]) + "\\par ";
        rtf += "}";
    }
    if (footerLines > 0) {
        rtf += "{\\footer \\pard\\cf2 ";
        for (int i = 0; i < footerLines; ++i)
            rtf += QByteArray(lines[i % 6]) + "\\par ";
        rtf += "}";
    }
    rtf += "\\pard ";
    for (int i = 0; i < 90; ++i)
        rtf += "Sehr geehrte Damen und Herren, wir danken Ihnen f\\'fcr Ihr Schreiben vom Montag.\\par ";
    return rtf + "}";
}

// The rows of a painted page that hold body ink (black), header ink (red) or footer ink (blue).
struct InkRows {
    int firstBody = INT_MAX, lastBody = -1, lastHeader = -1, firstFooter = INT_MAX;
};
InkRows inkRows(const QImage& img) {
    InkRows rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (r < 110 && g < 110 && b < 110) {
                rows.firstBody = std::min(rows.firstBody, y);
                rows.lastBody = y;
            } else if (r > 160 && g < 90 && b < 90) {
                rows.lastHeader = y;
            } else if (b > 160 && r < 90 && g < 90) {
                rows.firstFooter = std::min(rows.firstFooter, y);
            }
        }
    return rows;
}

// Where the header ends and the footer starts on a page (page coordinates); the page's own
// margins where it has none.
std::pair<double, double> partEdges(TerEditor* e, int page) {
    const TerEditor::PageRecord& r = e->pageRecord();
    double headerEnd = r.topTwips / 15.0, footerTop = (r.heightTwips - r.bottomTwips) / 15.0;
    const int count = e->bodyDocument()->pageCount();
    for (const TerPageParts::PlacedPart& p : TerPageParts::placedParts(e->bodyDocument(), r, page, count)) {
        if (p.role == TerPageParts::PlacedPart::Header) headerEnd = std::max(headerEnd, p.rect.bottom());
        if (p.role == TerPageParts::PlacedPart::Footer) footerTop = std::min(footerTop, p.rect.top());
    }
    return {headerEnd, footerTop};
}

// Every line of the body lies between the header and the footer of its page; the first line of
// each page starts right at the top margin or at the header's end, whichever is further down.
void expectLinesBetweenParts(TerEditor* e) {
    QTextDocument* doc = e->bodyDocument();
    const double pageH = e->pageRecord().heightTwips / 15.0;
    const int count = doc->pageCount();
    ASSERT_GE(count, 2);
    std::vector<double> firstLine(count, -1);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF box = doc->documentLayout()->blockBoundingRect(b);
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            const double y = box.top() + line.y();
            const int page = int(y / pageH);
            const auto [headerEnd, footerTop] = partEdges(e, page);
            SCOPED_TRACE(page);
            EXPECT_GE(y - page * pageH, headerEnd - 0.01);
            EXPECT_LE(y + line.height() - page * pageH, footerTop + 0.01);
            if (firstLine[page] < 0) firstLine[page] = y - page * pageH;
        }
    }
    for (int page = 0; page < count; ++page)
        EXPECT_NEAR(firstLine[page], partEdges(e, page).first, 1.0) << page;
}

TEST(TerPageParts, TheBodyStartsBelowTheHeaderAndEndsAboveTheFooter) {
    const struct {
        int headerLines, footerLines;
        bool headerBelowMargin; // the header reaches below the top margin
    } cases[] = {{1, 0, false}, {2, 0, true}, {6, 0, true}, {6, 6, true}, {0, 6, false}, {0, 0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.headerLines << " header lines, " << k.footerLines << " footer lines");
        TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, letter(k.headerLines, k.footerLines), "", 1));
        const TerEditor::PageRecord& r = e.pageRecord();
        const double top = r.topTwips / 15.0;
        EXPECT_EQ(partEdges(&e, 0).first > top + 1, k.headerBelowMargin);
        // On screen: the page view's lines.
        expectLinesBetweenParts(&e);
        // Painted as the page view paints its pages, and printed: no black row above the red
        // ones' end or below the blue ones' start.
        TerSetPrintMode(&e, 1);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            QImage shown(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
            shown.fill(Qt::white);
            {
                QPainter p(&shown);
                TerPaintPage(&e, &p, page);
            }
            QImage printed(shown.size(), QImage::Format_RGB32);
            printed.fill(Qt::white);
            {
                QPainter p(&printed);
                ASSERT_TRUE(TerPrintPage(&e, &p, printed.rect(), page, 1));
            }
            for (const QImage* img : {&shown, &printed}) {
                const InkRows rows = inkRows(*img);
                ASSERT_GE(rows.lastBody, 0);
                EXPECT_GE(rows.firstBody, int(top) - 1);
                if (k.headerLines > 0) {
                    ASSERT_GE(rows.lastHeader, 0);
                    EXPECT_GT(rows.firstBody, rows.lastHeader);
                }
                if (k.footerLines > 0) {
                    ASSERT_LT(rows.firstFooter, INT_MAX);
                    EXPECT_LT(rows.lastBody, rows.firstFooter);
                }
            }
        }
        // The page's own margins are what the document keeps and saves.
        int left = 0, right = 0, t = 0, bottom = 0;
        TerGetPageMargins(&e, TER_SECTION_ALL, &left, &right, &t, &bottom, nullptr, nullptr);
        EXPECT_EQ(t, r.topTwips);
        EXPECT_EQ(bottom, r.bottomTwips);
        EXPECT_EQ(r.topTwips, 1134);
        EXPECT_EQ(r.bottomTwips, 1134);
    }
}

TEST(TerPageParts, AHeaderThatGrowsWhileEditedMovesTheBodyWithoutAnEditOfTheBody) {
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    e.resize(900, 900);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, letter(1, 0), "", 1));
    const double top = e.pageRecord().topTwips / 15.0;
    auto firstLineTop = [&] {
        QTextDocument* doc = e.bodyDocument();
        return doc->documentLayout()->blockBoundingRect(doc->begin()).top();
    };
    EXPECT_NEAR(firstLineTop(), top, 1.0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_EDIT_HEADER_FOOTER));
    ASSERT_TRUE(e.isHeaderFooterEditing());
    for (int i = 0; i < 6; ++i)
        terinput::key(&e, Qt::Key_Return);
    // Seven lines reach below the top margin: the body starts at their end.
    const double headerEnd = partEdges(&e, 0).first;
    EXPECT_GT(headerEnd, top + 20);
    EXPECT_NEAR(firstLineTop(), headerEnd, 1.0);
    expectLinesBetweenParts(&e);
    // The body's undo has nothing to take back, and the page keeps its margins.
    EXPECT_EQ(e.bodyDocument()->availableUndoSteps(), 0);
    EXPECT_EQ(e.pageRecord().topTwips, 1134);
    // Undone in the header, the lines go and the body goes back up.
    for (int i = 0; i < 6; ++i)
        terinput::key(&e, Qt::Key_Backspace);
    EXPECT_NEAR(firstLineTop(), top, 1.0);
    e.partEdit()->leave();
    // The views without pages show the text from the top margin, the header above it.
    TerSetPageMode(&e, 0);
    EXPECT_NEAR(e.bodyDocument()->rootFrame()->frameFormat().topMargin(), top, 0.01);
}

TEST(TerPageParts, HeadersAreCopiedForPaintingOnlyWhenTheyChange) {
    const QByteArray rtf =
        "{\\rtf1{\\header \\pard Kopf\\par}{\\footer \\pard Seite {\\field{\\*\\fldinst PAGE}"
        "{\\fldrslt 1}}\\par}\\pard Eins\\par\\page Zwei\\par}";
    TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, rtf, "", 1));
    QTextDocument* body = e.bodyDocument();
    auto shown = [&](int page, TerPageParts::PartPlace::Kind kind) {
        for (const auto& p : TerPageParts::partsOnPage(body, e.pageRecord(), page, 2))
            if (p.kind == kind) return p.shown;
        return std::shared_ptr<QTextDocument>();
    };
    using K = TerPageParts::PartPlace;
    const auto header = shown(0, K::Header);
    ASSERT_TRUE(header);
    // A header without page fields is one copy for every page and every paint; a body edit
    // leaves it as it is.
    EXPECT_EQ(shown(1, K::Header), header);
    TerSetCaretPos(&e, 0, -1, false);
    terinput::type(&e, "Neu ");
    EXPECT_EQ(shown(0, K::Header), header);
    // A footer with a page number has a copy for each page, each showing its own.
    const auto footer1 = shown(0, K::Footer), footer2 = shown(1, K::Footer);
    ASSERT_TRUE(footer1 && footer2);
    EXPECT_NE(footer1, footer2);
    EXPECT_EQ(footer1->toPlainText(), "Seite 1");
    EXPECT_EQ(footer2->toPlainText(), "Seite 2");
    EXPECT_EQ(shown(1, K::Footer), footer2);
    // An edit of the header itself makes a new copy that shows it.
    QTextDocument* part = DocumentParts::of(body)->part(DocumentParts::Header);
    QTextCursor(part).insertText(QStringLiteral("Neuer "));
    const auto edited = shown(0, K::Header);
    EXPECT_NE(edited, header);
    EXPECT_EQ(edited->toPlainText(), "Neuer Kopf");
}

} // namespace
