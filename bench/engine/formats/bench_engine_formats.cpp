// Load and save of a 200-page document in the three formats: throughput in MB/s of the format's
// bytes and the peak memory (VmHWM) each step reaches, measured from a reset peak.
#include "benchmemory.h"
#include "formats/documentformats.h"
#include "textproperties.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// About 200 A4 pages: 2,000 paragraphs of some 300 characters in mixed formats, with a list and a
// small table every 40 paragraphs.
void fill(QTextDocument* doc) {
    QTextCursor c(doc);
    QTextCharFormat plain, bold, italic, hidden;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    italic.setForeground(QColor(0x20, 0x40, 0x80));
    hidden.setProperty(TerProperty::Hidden, true);
    const QString words = QString::fromUtf8(
        "Der schnelle braune Fuchs springt über den faulen Hund, während die Kinder im Garten spielen "
        "und das Wetter sich langsam ändert. ");
    for (int p = 0; p < 2000; ++p) {
        if (p) c.insertBlock();
        c.insertText(words, plain);
        c.insertText(QString::fromUtf8("Hervorgehoben "), bold);
        c.insertText(words, italic);
        c.insertText(QStringLiteral("verborgen "), hidden);
        c.insertText(words.left(60), plain);
        if (p % 40 == 20) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.insertBlock();
            c.createList(lf);
            c.insertText(QStringLiteral("Erster Punkt der Liste"));
            c.insertBlock();
            c.insertText(QStringLiteral("Zweiter Punkt der Liste"));
            QTextBlockFormat bf;
            c.insertBlock(bf);
            c.setBlockFormat(bf);
        }
        if (p % 40 == 39) {
            QTextTable* t = c.insertTable(3, 3);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    t->cellAt(r, k).firstCursorPosition().insertText(QString("Zelle %1/%2").arg(r).arg(k));
            c = t->lastCursorPosition();
            c.movePosition(QTextCursor::NextBlock);
        }
    }
}

template <class F> double bestSeconds(int runs, F f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QTextDocument doc;
    fill(&doc);
    std::printf("document: %d characters, %d paragraphs\n", doc.characterCount(), doc.blockCount());
    std::printf("%-8s %10s %12s %12s %14s %14s\n", "format", "bytes", "save MB/s", "load MB/s",
                "save peak +MB", "load peak +MB");
    const struct {
        const char* name;
        DocumentFormats::Format format;
    } formats[] = {
        {"native", DocumentFormats::Native}, {"rtf", DocumentFormats::Rtf}, {"text", DocumentFormats::Text}};
    for (const auto& f : formats) {
        QByteArray bytes;
        const double save = bestSeconds(3, [&] {
            bytes.clear();
            DocumentFormats::save(&doc, f.format, &bytes);
        });
        bytes = QByteArray();
        ResetPeak(true);
        long before = CurrentKb();
        DocumentFormats::save(&doc, f.format, &bytes);
        const long savePeak = PeakKb() - before;
        const double mb = bytes.size() / 1e6;
        const double load = bestSeconds(3, [&] {
            QTextDocument back;
            DocumentFormats::load(&back, bytes, nullptr);
        });
        ResetPeak(true);
        before = CurrentKb();
        {
            QTextDocument back;
            DocumentFormats::load(&back, bytes, nullptr);
        }
        const long loadPeak = PeakKb() - before;
        std::printf("%-8s %10lld %12.1f %12.1f %14.1f %14.1f\n", f.name, static_cast<long long>(bytes.size()),
                    mb / save, mb / load, savePeak / 1024.0, loadPeak / 1024.0);
    }
    return 0;
}
