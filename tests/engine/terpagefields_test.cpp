// Page number and page count inserted as fields: each page shows its own value in the page view
// and in print, field names can be shown instead, and the fields survive saving and undo.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "formats/documentformats.h"
#include "terapi.h"
#include "terpageparts.h"
#include "terprint.h"
#include "textproperties.h"

namespace {

// Three pages: "Eins" on the first, "Zwei" on the second, "Drei X" on the third.
const QByteArray kThreePages = "{\\rtf1\\ansi\\pard Eins\\par\\page Zwei\\par\\page Drei X\\par}";

QString instructionAt(TerEditor* e, int pos) {
    QTextCursor c(e->document());
    c.setPosition(pos + 1);
    return c.charFormat().stringProperty(TerProperty::FieldInstruction);
}

int positionOf(TerEditor* e, const QString& text) {
    return int(e->document()->toPlainText().indexOf(text));
}

QImage printedPage(TerEditor* e, int page) {
    const TerEditor::PageRecord& r = e->pageRecord();
    QImage img(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    EXPECT_TRUE(TerPrintPage(e, &p, img.rect(), page, 1));
    return img;
}

TEST(TerPageFields, InsertedFieldsShowTheirPageInThePageViewAndInPrint) {
    const struct {
        int cmd;
        QString instruction;
        const char* page1; // shown when inserted on the first page
        const char* page3; // shown by a field standing on the third page
    } cases[] = {
        {TER_CMD_INSERT_PAGE_NUMBER, "PAGE", "1", "3"},
        {TER_CMD_INSERT_PAGE_COUNT, "NUMPAGES", "3", "3"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.instruction.toStdString());
        TerEditor e(TerEditor::StylePageMode | TerEditor::StyleWrap);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, kThreePages, "", 1));
        ASSERT_EQ(e.document()->pageCount(), 3);
        EXPECT_EQ(TerGetCommandEnable(&e, k.cmd), 0);
        // On the first page, before "Eins".
        TerSetCaretPos(&e, 0, -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, k.cmd));
        EXPECT_EQ(instructionAt(&e, 0), k.instruction);
        EXPECT_EQ(e.document()->begin().text(), QString(k.page1) + "Eins");
        EXPECT_EQ(TerPageParts::shownFieldText(&e, 0), k.page1);
        // On the third page, before "X".
        const int x = positionOf(&e, "X");
        TerSetCaretPos(&e, x, -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, k.cmd));
        EXPECT_EQ(instructionAt(&e, x), k.instruction);
        EXPECT_EQ(TerPageParts::shownFieldText(&e, x), k.page3);
        // Text before the fields moves the second one to a later page: the page view shows the
        // page it now stands on, and so does the draft view, as its page count finds it.
        TerSetCaretPos(&e, positionOf(&e, "Zwei"), -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_PAGE_BREAK));
        const int moved = positionOf(&e, "X") - 1;
        ASSERT_EQ(e.document()->pageCount(), 4);
        EXPECT_EQ(TerPageParts::shownFieldText(&e, moved), "4");
        TerSetPageMode(&e, 0);
        int count = 0, current = 0;
        e.pageNumbers(&count, &current);
        ASSERT_EQ(count, 4);
        EXPECT_EQ(TerPageParts::shownFieldText(&e, moved), "4");
        EXPECT_EQ(e.document()->findBlock(moved).text(), "Drei " + QString(k.page3) + "X"); // the result kept
        EXPECT_EQ(TerPageParts::shownFieldText(&e, moved + 1), "");                         // "X" is no field
    }
}

// A field that keeps "1" but stands on the third page prints as the page's own "3": its page
// looks like the page of a document with a plain "3" there, not like one with a plain "1".
TEST(TerPageFields, APrintedPageShowsItsOwnNumber) {
    const QByteArray field = "{\\rtf1\\ansi\\pard A\\par\\page B\\par\\page Seite "
                             "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} Ende\\par}";
    const QByteArray three = "{\\rtf1\\ansi\\pard A\\par\\page B\\par\\page Seite 3 Ende\\par}";
    const QByteArray one = "{\\rtf1\\ansi\\pard A\\par\\page B\\par\\page Seite 1 Ende\\par}";
    QImage pages[3];
    const QByteArray* docs[] = {&field, &three, &one};
    for (int i = 0; i < 3; ++i) {
        TerEditor e;
        ASSERT_TRUE(TerSetDocumentBuffer(&e, *docs[i], "", 1));
        ASSERT_TRUE(TerSetPrintMode(&e, 1));
        pages[i] = printedPage(&e, 2);
        TerSetPrintMode(&e, 0);
    }
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_NE(pages[0], pages[2]);
}

TEST(TerPageFields, FieldNamesAreShownInsteadOfResults) {
    const QByteArray doc = "{\\rtf1\\ansi{\\footer \\pard S {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} / "
                           "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}"
                           "\\pard Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}";
    for (const bool pageMode : {false, true}) {
        SCOPED_TRACE(pageMode ? "page view" : "draft");
        TerEditor e(pageMode ? TerEditor::StylePageMode | TerEditor::StyleWrap : 0x044D);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, doc, "", 1));
        const int field = positionOf(&e, "1");
        EXPECT_EQ(TerGetCommandEnable(&e, TER_CMD_SHOW_FIELD_NAMES), 0);
        EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_FIELD_NAMES), 0);
        EXPECT_EQ(TerPageParts::shownFieldText(&e, field), "1");
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FIELD_NAMES));
        EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_FIELD_NAMES), 8);
        EXPECT_EQ(TerPageParts::shownFieldText(&e, field), "{PAGE}");
        EXPECT_EQ(TerPageParts::footerOfPage(e.document(), 2, 5, true)->toPlainText(),
                  "S {PAGE} / {NUMPAGES}");
        // Only the display changes: the text keeps its result.
        EXPECT_EQ(e.document()->begin().text(), "Seite 1");
        EXPECT_FALSE(e.document()->isModified());
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FIELD_NAMES));
        EXPECT_EQ(TerGetCommandCheck(&e, TER_CMD_SHOW_FIELD_NAMES), 0);
        EXPECT_EQ(TerPageParts::shownFieldText(&e, field), "1");
    }
}

// The names reach print as well: the printed page differs from the one with results.
TEST(TerPageFields, PrintShowsFieldNamesWhileTheyAreShown) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(
        &e, "{\\rtf1\\ansi\\pard Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}", "", 1));
    ASSERT_TRUE(TerSetPrintMode(&e, 1));
    const QImage results = printedPage(&e, 0);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FIELD_NAMES));
    EXPECT_NE(printedPage(&e, 0), results);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FIELD_NAMES));
    EXPECT_EQ(printedPage(&e, 0), results);
    TerSetPrintMode(&e, 0);
}

TEST(TerPageFields, InsertedFieldsSurviveRtfAndNativeFiles) {
    const DocumentFormats::Format formats[] = {DocumentFormats::Rtf, DocumentFormats::Native};
    for (const DocumentFormats::Format format : formats) {
        SCOPED_TRACE(int(format));
        TerEditor e;
        ASSERT_TRUE(TerSetDocumentBuffer(&e, "{\\rtf1\\ansi\\pard Seite  von \\par}", "", 1));
        TerSetCaretPos(&e, 6, -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_PAGE_NUMBER));
        // Written right after the field: the writer's own text.
        ASSERT_TRUE(TerInsertTextAt(&e, "x", -1, -1, false));
        TerSetCaretPos(&e, positionOf(&e, "von ") + 4, -1, false);
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_PAGE_COUNT));
        ASSERT_EQ(e.document()->begin().text(), "Seite 1x von 1");
        QByteArray bytes;
        ASSERT_TRUE(DocumentFormats::save(e.document(), format, &bytes));
        TerEditor back;
        ASSERT_TRUE(TerSetDocumentBuffer(&back, bytes, "", 1));
        EXPECT_EQ(back.document()->begin().text(), "Seite 1x von 1");
        const struct {
            int pos;
            QString instruction;
        } fields[] = {{6, "PAGE"}, {7, ""}, {8, ""}, {13, "NUMPAGES"}};
        for (const auto& f : fields)
            EXPECT_EQ(instructionAt(&back, f.pos).trimmed(), f.instruction) << f.pos;
    }
}

TEST(TerPageFields, UndoTakesTheFieldAwayAndRedoBringsItBack) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "{\\rtf1\\ansi\\pard Seite \\par}", "", 1));
    TerSetCaretPos(&e, 6, -1, false);
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_INSERT_PAGE_NUMBER));
    ASSERT_EQ(e.document()->begin().text(), "Seite 1");
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_UNDO));
    EXPECT_EQ(e.document()->begin().text(), "Seite ");
    ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_REDO));
    EXPECT_EQ(e.document()->begin().text(), "Seite 1");
    EXPECT_EQ(instructionAt(&e, 6), "PAGE");
}

// Inside protected text nothing is inserted, and the commands show so.
TEST(TerPageFields, NoFieldIsInsertedIntoProtectedText) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, "{\\rtf1\\ansi\\pard {\\protect Fest}\\par}", "", 1));
    TerSetCaretPos(&e, 2, -1, false);
    for (const int cmd : {TER_CMD_INSERT_PAGE_NUMBER, TER_CMD_INSERT_PAGE_COUNT}) {
        EXPECT_EQ(TerGetCommandEnable(&e, cmd), 1) << cmd;
        EXPECT_FALSE(TerExecuteCommand(&e, cmd)) << cmd;
    }
    EXPECT_EQ(e.document()->begin().text(), "Fest");
}

} // namespace

// A field takes the room of what it shows: with its name shown, the text after it moves on by the
// name's width instead of lying under it.
TEST(TerPageFields, AFieldTakesTheRoomOfWhatItShows) {
    const QByteArray doc =
        "{\\rtf1\\ansi\\pard Seite {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}} Ende\\par}";
    for (const bool pageMode : {false, true}) {
        SCOPED_TRACE(pageMode ? "page view" : "draft");
        TerEditor e(pageMode ? TerEditor::StylePageMode | TerEditor::StyleWrap : 0x044D);
        e.resize(800, 400);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, doc, "", 1));
        const int field = positionOf(&e, "1");
        auto xOf = [&](int pos) {
            const QTextBlock b = e.document()->findBlock(pos);
            e.document()->documentLayout()->blockBoundingRect(b); // laid out
            return b.layout()->lineForTextPosition(pos - b.position()).cursorToX(pos - b.position());
        };
        const double plain = xOf(field + 1) - xOf(field);
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FIELD_NAMES));
        QTextCursor at(e.document());
        at.setPosition(field + 1);
        const QFontMetricsF fieldFont(at.charFormat().font().resolve(e.document()->defaultFont()));
        const double named = xOf(field + 1) - xOf(field);
        EXPECT_NEAR(named, fieldFont.horizontalAdvance("{NUMPAGES}"), 1.5);
        EXPECT_GT(named, plain * 3);
        // Only the display changes: the text and its positions stay.
        EXPECT_EQ(e.document()->begin().text(), "Seite 1 Ende");
        EXPECT_FALSE(e.document()->isModified());
        ASSERT_TRUE(TerExecuteCommand(&e, TER_CMD_SHOW_FIELD_NAMES));
        EXPECT_NEAR(xOf(field + 1) - xOf(field), plain, 0.5);
    }
}
