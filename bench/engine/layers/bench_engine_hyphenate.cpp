// Automatic hyphenation of the display on a 200-page document: switching it on (every paragraph
// laid out again with hyphens), a pass that finds nothing to do (what every layout change costs
// at least), an edit in one paragraph, a new language (every word asked again) and switching it
// off. Qt's own layout of the whole document is printed alongside as the yardstick. The
// hyphenation callback is a stand-in that allows a break after every second letter, so the
// figures are the engine's work, not the pattern method's.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>

#include "engine/benchdocument.h"
#include "layers/terhyphenation.h"
#include "terapi.h"
#include "termodel.h"

namespace {

long long g_words = 0;

DASHES_RESULT standInNative(const unsigned char*, std::int32_t n, DASHES_HP* r) {
    ++g_words;
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{x % 2 == 1 && x <= n - 3 ? 1 : 0, 0, 0, 0};
    return DASHES_RESULT_OK;
}

DASHES_RESULT standInUnicode(const char16_t*, std::int32_t n, DASHES_HP* r) {
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{0, 0, 0, 0};
    return DASHES_RESULT_OK;
}

DASHES_RESULT standInLanguage(std::int16_t) {
    return DASHES_RESULT_OK;
}

double layoutWholeDocument(TerEditor* e) {
    QElapsedTimer t;
    t.start();
    QTextDocument* doc = e->document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

int hyphenatedLines(TerEditor* e) {
    int n = 0;
    const TerHyphenation* hy = TerHyphenation::find(e);
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
        n += static_cast<int>(hy->hyphenatedLineEnds(b).size());
    return n;
}

template <typename F> double ms(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TerSetHyphenationCallbacks(standInLanguage, standInUnicode, standInNative);

    // Long words leave room at the line ends.
    const std::string text =
        TwoHundredPagesOf("Die Wasserschutzpolizei kontrollierte Binnenschiffe zwischen Mannheim und "
                          "Ludwigshafen, Verkehrsteilnehmer beachten Geschwindigkeitsbegrenzungen, Absatz ");
    TerEditor e(0x004F);
    e.resize(900, 700);
    TerSetDocumentBuffer(&e, QByteArray::fromStdString(text), "", 1);
    const double qtLayout = layoutWholeDocument(&e);
    int pages = 0, current = 0;
    TerGetPageNumbers(&e, &pages, &current);
    std::printf("document: %d paragraphs, %d positions, %d pages; Qt lays it out in %.1f ms\n",
                e.model()->lineCount(), e.model()->endPosition(), pages, qtLayout);

    TerHyphenation* hy = TerHyphenation::of(&e);
    TerSetLanguage(&e, 0x407);
    int done = 0;
    const double on = ms([&] { TerSetHyphenation(&e, 0, 0, 2, true, false); });
    std::printf("switching on: %.1f ms (%.2f x Qt's layout), %d hyphenated lines, %lld words asked\n", on,
                on / qtLayout, hyphenatedLines(&e), g_words);
    const double idle = ms([&] { done = hy->refresh(); });
    std::printf("pass with nothing to do: %.2f ms (%d paragraphs)\n", idle, done);

    const int pos = TerLineColToPos(&e, 3400, 4);
    const double edit = ms([&] {
        TerInsertTextAt(&e, "Hafenmeisterei ", pos, -1, false);
        done = hy->refresh();
    });
    std::printf("edit in one paragraph and its pass: %.2f ms (%d paragraphs)\n", edit, done);

    g_words = 0;
    const double language = ms([&] {
        TerSetLanguage(&e, 0x409);
        done = hy->refresh();
    });
    std::printf("new language: %.1f ms, %d paragraphs, %lld words asked\n", language, done, g_words);

    const double off = ms([&] {
        TerSetHyphenation(&e, 0, 0, 2, false, false);
        layoutWholeDocument(&e);
    });
    std::printf("switching off (Qt lays the document out again): %.1f ms\n", off);

    // A narrow column where every paragraph needs one line less with hyphens: the paragraphs
    // below each of them move up.
    TerEditor narrow(0x004F);
    TerEditor::PageRecord page;
    page.widthTwips = 3000;
    page.leftTwips = page.rightTwips = 300;
    narrow.setPageRecord(page);
    std::string column;
    for (int i = 0; i < 6800; ++i)
        column += "Wasserschutzpolizei Wasserschutzpolizei Hafenamt\n";
    TerSetDocumentBuffer(&narrow, QByteArray::fromStdString(column), "", 1);
    const double narrowLayout = layoutWholeDocument(&narrow);
    const double before = narrow.document()->documentLayout()->documentSize().height();
    const double shrink = ms([&] { TerSetHyphenation(&narrow, 0, 0, 2, true, false); });
    const double after = narrow.document()->documentLayout()->documentSize().height();
    std::printf(
        "narrow column, %d paragraphs: Qt %.1f ms; switching on %.1f ms (%.2f x), height %.0f -> %.0f px\n",
        narrow.model()->lineCount(), narrowLayout, shrink, shrink / narrowLayout, before, after);
    return 0;
}
