// The print layout: page setup calls, the pages as printed, and hidden text in the page count.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include "formats/documentparts.h"
#include "terapi.h"
#include "terinput.h"

namespace {

void load(TerEditor* h, const QByteArray& text) {
    ASSERT_TRUE(TerSetDocumentBuffer(h, text, "", 1));
}

// Paragraphs of visible text, each with a long hidden run inside.
QByteArray WithHidden(int paragraphs, bool hidden) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "Sichtbarer Text " + QByteArray::number(i) + " ";
        if (hidden) {
            rtf += "{\\v ";
            for (int k = 0; k < 40; ++k)
                rtf += "verborgene Worte nehmen keinen Platz ein ";
            rtf += "}";
        }
        rtf += "Ende\\par ";
    }
    return rtf + "}";
}

int Pages(TerEditor* h) {
    TerStateRecord s;
    EXPECT_TRUE(TerGetState(h, s));
    return s[TER_STATE_PAGE_COUNT];
}

TEST(TerPrint, HiddenTextTakesNoRoomInThePageCountWhileItIsNotShown) {
    TerEditor plain(0x000F), hidden(0x000F);
    load(&plain, WithHidden(90, false));
    load(&hidden, WithHidden(90, true));
    const int visiblePages = Pages(&plain);
    ASSERT_GE(visiblePages, 2);
    EXPECT_EQ(Pages(&hidden), visiblePages);
    // Printed, the same.
    TerSetPrintMode(&hidden, 1);
    EXPECT_EQ(Pages(&hidden), visiblePages);
    TerSetPrintMode(&hidden, 0);
    // Shown, it fills pages of its own, on the screen and in print.
    ASSERT_TRUE(TerExecuteCommand(&hidden, TER_CMD_SHOW_HIDDEN_TEXT));
    const int shownPages = Pages(&hidden);
    EXPECT_GT(shownPages, 3 * visiblePages);
    TerSetPrintMode(&hidden, 1);
    EXPECT_EQ(Pages(&hidden), shownPages);
    TerSetPrintMode(&hidden, 0);
    // The page view agrees.
    TerSetPageMode(&hidden, 1);
    EXPECT_EQ(Pages(&hidden), shownPages);
    ASSERT_TRUE(TerExecuteCommand(&hidden, TER_CMD_SHOW_HIDDEN_TEXT));
    EXPECT_EQ(Pages(&hidden), visiblePages);
}

TEST(TerPrint, PageCountFollowsTheDefaultFontWithoutAnEdit) {
    TerEditor e(0x000F);
    QByteArray text;
    for (int i = 0; i < 120; ++i)
        text += "Ein Absatz mit etwas Text, damit mehrere Seiten entstehen und weitergehen.\n";
    load(&e, text);
    ASSERT_TRUE(TerSetDefaultFont(&e, QStringLiteral("Arial"), 10, 0, 0, true));
    const int small = Pages(&e);
    // The font the view sets after opening a document: the count follows at the next look.
    ASSERT_TRUE(TerSetDefaultFont(&e, QStringLiteral("Arial"), 20, 0, 0, true));
    const int large = Pages(&e);
    EXPECT_GT(large, small);
    TerEditor fresh(0x000F);
    load(&fresh, text);
    ASSERT_TRUE(TerSetDefaultFont(&fresh, QStringLiteral("Arial"), 20, 0, 0, true));
    EXPECT_EQ(Pages(&fresh), large);
}

TEST(TerPrint, PageSetupCallsKeepTheSidesWithTheOrientation) {
    TerEditor e;
    ASSERT_TRUE(TerSetPaperSize(&e, TER_SECTION_ALL, 11, 0, 0, false)); // A5
    int w = 0, h = 0, code = 0;
    TerGetPaperSize(&e, 0, &w, &h, &code);
    EXPECT_EQ(code, 11);
    EXPECT_EQ(w, 8391);
    EXPECT_EQ(h, 11906);
    ASSERT_TRUE(TerSetOrientation(&e, 2, false));
    EXPECT_EQ(TerGetPageOrientation(&e, 0), 2);
    TerGetPaperSize(&e, 0, &w, &h, &code);
    EXPECT_EQ(w, 11906);
    EXPECT_EQ(h, 8391);
    // A paper the engine does not know, or margins that leave no text, are refused unchanged.
    EXPECT_FALSE(TerSetPaperSize(&e, TER_SECTION_ALL, 4711, 0, 0, false));
    EXPECT_FALSE(TerSetPageMargins(&e, 6000, 6000, 500, 500, false));
    EXPECT_FALSE(TerSetPageMargins(&e, -1, 500, 500, 500, false));
    EXPECT_FALSE(TerSetOrientation(&e, 3, false));
    TerGetPaperSize(&e, 0, &w, &h, &code);
    EXPECT_EQ(code, 11);
    EXPECT_EQ(w, 11906);
    // A size of its own.
    ASSERT_TRUE(TerSetPaperSize(&e, TER_SECTION_ALL, 0, 10000, 14000, false));
    TerGetPaperSize(&e, 0, &w, &h, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(w, 14000); // landscape keeps the longer side across
    EXPECT_EQ(h, 10000);
    int l = 0, r = 0, t = 0, b = 0;
    ASSERT_TRUE(TerSetPageMargins(&e, 100, 200, 300, 400, false));
    TerGetPageMargins(&e, TER_SECTION_ALL, &l, &r, &t, &b, nullptr, nullptr);
    EXPECT_EQ(std::vector<int>({l, r, t, b}), std::vector<int>({100, 200, 300, 400}));
}

TEST(TerPrint, PagesPrintOnlyInPrintModeAndOnlyThoseThatExist) {
    TerEditor e;
    load(&e, "Eine kurze Seite");
    QImage image(210, 297, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    EXPECT_FALSE(TerPrintPage(&e, &p, image.rect(), 0, 0));
    TerSetPrintMode(&e, 1);
    EXPECT_TRUE(TerIsPrintMode(&e));
    EXPECT_FALSE(TerPrintPage(&e, &p, image.rect(), 1, 0));
    EXPECT_FALSE(TerPrintPage(&e, &p, image.rect(), -1, 0));
    ASSERT_TRUE(TerPrintPage(&e, &p, image.rect(), 0, 0));
    p.end();
    // A screen page is white paper with text on it.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 0);
    TerSetPrintMode(&e, 0);
    EXPECT_FALSE(TerIsPrintMode(&e));
}

// Rows of the printed first page's top and bottom margins that carry ink: the height of the
// header's or the footer's text, typed as the writer types it (in no font of its own).
int MarginInkRows(DocumentParts::Kind kind, const QFont& font) {
    TerEditor e;
    EXPECT_TRUE(TerSetDocumentBuffer(&e, "{\\rtf1\\pard Text\\par}", "", 1));
    e.setDefaultFont(font, Qt::black);
    QTextDocument* part = DocumentParts::attach(e.bodyDocument())->createPart(kind);
    QTextCursor(part).insertText(QStringLiteral("Kopf- oder Fu\u00DFzeile"));
    const TerEditor::PageRecord& r = e.pageRecord();
    QImage image(r.widthTwips / 15, r.heightTwips / 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    TerSetPrintMode(&e, 1);
    {
        QPainter p(&image);
        EXPECT_TRUE(TerPrintPage(&e, &p, image.rect(), 0, 0));
    }
    TerSetPrintMode(&e, 0);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (y < r.topTwips / 15 || y >= image.height() - r.bottomTwips / 15)
            rows += terinput::darkPixels(image, y, y + 1) > 0 ? 1 : 0;
    return rows;
}

TEST(TerPrint, HeadersAndFootersPrintInTheDefaultFontOfTheText) {
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPointSizeF(8);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPointSizeF(24);
    for (const DocumentParts::Kind kind : {DocumentParts::Header, DocumentParts::Footer}) {
        SCOPED_TRACE(int(kind));
        const int rowsSmall = MarginInkRows(kind, small);
        const int rowsBig = MarginInkRows(kind, big);
        EXPECT_GT(rowsSmall, 0);
        // Three times the size: at least twice as high on paper.
        EXPECT_GT(rowsBig, 2 * rowsSmall);
    }
}

TEST(TerPrint, PartsMadeBeforeTheDefaultFontFollowIt) {
    TerEditor e;
    load(&e, "{\\rtf1{\\header \\pard Kopf\\par}{\\footer \\pard Fu\\'df\\par}\\pard Text{\\super\\chftn}"
             "{\\footnote \\pard Anmerkung\\par}\\par}");
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(17);
    e.setDefaultFont(font, Qt::black);
    const DocumentParts* parts = DocumentParts::of(e.bodyDocument());
    ASSERT_NE(parts, nullptr);
    int seen = 0;
    for (int k = 0; k < DocumentParts::kKindCount; ++k)
        if (const QTextDocument* part = parts->part(DocumentParts::Kind(k))) {
            EXPECT_EQ(part->defaultFont(), font);
            ++seen;
        }
    for (const DocumentParts::Note& n : parts->notes()) {
        ASSERT_NE(n.text, nullptr);
        EXPECT_EQ(n.text->defaultFont(), font);
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}

} // namespace
