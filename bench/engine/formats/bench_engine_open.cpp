// Opening documents in the editor window: generated RTF and native documents of running text
// (0.5 to 5 MB of text) and tables of 100 to 800 rows by 4 columns. For each the time until the
// document is in the window and until its first paint, in seconds per MB of text and per 100 rows.
// Loading should cost the same per MB and per row whatever the size.
#include "formats/documentformats.h"
#include "tereditor.h"
#include "terapi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextDocument>

#include <cstdio>
#include <string>

namespace {

const char kHead[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}\n";

// Running text: paragraphs of some 400 characters with a bold and a coloured run in each.
QByteArray textRtf(qint64 textBytes) {
    const std::string words = "Der schnelle braune Fuchs springt ueber den faulen Hund, waehrend die Kinder im "
                              "Garten spielen und das Wetter sich langsam aendert. ";
    std::string out = kHead;
    qint64 text = 0;
    for (int p = 0; text < textBytes; ++p) {
        std::string para = "\\pard\\plain\\f0\\fs22 " + words + "{\\b hervorgehoben} " + words +
                           "{\\cf2\\f1 farbig} " + words + std::to_string(p) + "\\par\n";
        text += qint64(words.size() * 3 + 32);
        out += para;
    }
    out += "}";
    return QByteArray::fromStdString(out);
}

QByteArray tableRtf(int rows) {
    std::string out = kHead;
    out += "\\pard Tabelle\\par\n";
    for (int r = 0; r < rows; ++r) {
        out += "\\trowd\\trgaph70\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx2000\\clbrdrt\\brdrs\\cellx4000"
               "\\cellx6000\\cellx8000\n";
        for (int c = 0; c < 4; ++c)
            out += "\\pard\\intbl Zeile " + std::to_string(r) + " Spalte " + std::to_string(c) + "\\cell ";
        out += "\\row\n";
    }
    out += "\\pard Ende\\par}";
    return QByteArray::fromStdString(out);
}

QByteArray asNative(const QByteArray& rtf) {
    QTextDocument doc;
    DocumentFormats::Format f;
    DocumentFormats::load(&doc, rtf, &f);
    QByteArray out;
    DocumentFormats::save(&doc, DocumentFormats::Native, &out);
    return out;
}

struct Times {
    double open = 0;  // the bytes are in the window
    double paint = 0; // and the window has painted them once
};

Times open(const QByteArray& bytes) {
    TerEditor editor(0x0400 | 0x0040);
    editor.resize(1000, 800);
    editor.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    TerSetDocumentBuffer(&editor, bytes, "", 1);
    Times r;
    r.open = t.nsecsElapsed() / 1e9;
    editor.viewport()->repaint();
    QApplication::processEvents();
    r.paint = t.nsecsElapsed() / 1e9;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A size limit on the command line (in MB) keeps quick runs short.
    const double maxMb = argc > 1 ? std::atof(argv[1]) : 5.0;

    std::printf("%-7s %-6s %10s %9s %9s %12s %12s\n", "format", "text", "bytes", "open s", "paint s", "open s/MB",
                "paint s/MB");
    for (const double mb : {0.5, 1.0, 2.0, 5.0}) {
        if (mb > maxMb) break;
        const QByteArray rtf = textRtf(qint64(mb * 1e6));
        for (const bool native : {false, true}) {
            const QByteArray bytes = native ? asNative(rtf) : rtf;
            const Times t = open(bytes);
            std::printf("%-7s %4.1fMB %10lld %9.3f %9.3f %12.3f %12.3f\n", native ? "native" : "rtf", mb,
                        static_cast<long long>(bytes.size()), t.open, t.paint, t.open / mb, t.paint / mb);
        }
    }
    std::printf("\n%-7s %-6s %10s %9s %9s %12s %12s\n", "format", "rows", "bytes", "open s", "paint s",
                "open s/100", "paint s/100");
    for (const int rows : {100, 200, 400, 800}) {
        const QByteArray rtf = tableRtf(rows);
        for (const bool native : {false, true}) {
            const QByteArray bytes = native ? asNative(rtf) : rtf;
            const Times t = open(bytes);
            std::printf("%-7s %6d %10lld %9.3f %9.3f %12.3f %12.3f\n", native ? "native" : "rtf", rows,
                        static_cast<long long>(bytes.size()), t.open, t.paint, t.open * 100 / rows,
                        t.paint * 100 / rows);
        }
    }
    return 0;
}
