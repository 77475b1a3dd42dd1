// Headers, footers and notes on the pages: page fields filled per page, painted into the margins
// of the page view and of print, never part of the body's lines.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include "terapi.h"
#include "terinput.h"
#include "terpageparts.h"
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

} // namespace
