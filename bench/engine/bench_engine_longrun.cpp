// Opening a text that is one long run without a place to break the line: letters only, and NUL
// bytes (what a binary file opened as text looks like). Each figure is the whole opening as the
// user waits for it: loading the bytes, laying out the whole document, counting its pages and
// painting the first screen; then the same run pasted into an open letter. A size given on the command line
// (in KiB) replaces the list.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terapi.h"
#include "tereditor.h"
#include "termodel.h"

namespace {

template <typename F> double ms(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void measure(const char* kind, char fill, qsizetype bytes) {
    const QByteArray text(bytes, fill);
    TerEditor e(0x004F);
    e.resize(900, 700);
    e.show();
    bool loaded = false;
    const double load = ms([&] { loaded = TerSetDocumentBuffer(&e, text, "", 1); });
    QTextDocument* doc = e.document();
    const double layout = ms([&] { doc->documentLayout()->blockBoundingRect(doc->lastBlock()); });
    int pages = 0, current = 0;
    const double count = ms([&] { e.pageNumbers(&pages, &current); });
    QImage screen(e.size(), QImage::Format_ARGB32_Premultiplied);
    const double paint = ms([&] {
        QPainter p(&screen);
        e.render(&p);
    });
    const double lines = doc->documentLayout()->documentSize().height() /
                         std::max(1.0, static_cast<double>(QFontMetricsF(doc->defaultFont()).height()));
    std::printf("%-7s %6lld KiB: open %8.1f ms (load %.1f, layout %.1f, pages %.1f, paint %.1f); "
                "%s, about %.0f screen lines, %d pages\n",
                kind, static_cast<long long>(bytes / 1024), load + layout + count + paint, load, layout,
                count, paint, loaded ? "loaded" : "REFUSED", lines, pages);
    std::fflush(stdout);
}

// Pasting the run into an open letter: the insertion and laying out what it changed.
void measurePaste(qsizetype bytes) {
    TerEditor e(0x004F);
    e.resize(900, 700);
    e.show();
    TerSetDocumentBuffer(&e, QByteArray("Sehr geehrte Damen und Herren,\n"), "", 1);
    QTextDocument* doc = e.document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    const std::string run(static_cast<std::size_t>(bytes), 'a');
    bool inserted = false;
    const double insert = ms([&] { inserted = TerInsertTextAt(&e, run, 0, 0, true); });
    const double layout = ms([&] { doc->documentLayout()->blockBoundingRect(doc->lastBlock()); });
    std::printf("paste   %6lld KiB: %8.1f ms (insert %.1f, layout %.1f); %s\n",
                static_cast<long long>(bytes / 1024), insert + layout, insert, layout,
                inserted ? "inserted" : "REFUSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<qsizetype> sizes = {200 * 1000, 1024 * 1024, 5 * 1024 * 1024};
    if (argc > 1) sizes = {static_cast<qsizetype>(std::atoll(argv[1])) * 1024};
    for (const qsizetype n : sizes) {
        measure("letters", 'a', n);
        measure("NUL", '\0', n);
        measurePaste(n);
    }
    return 0;
}
