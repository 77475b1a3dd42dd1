// Opening an RTF document with many large pictures: the time and the peak memory it takes. The
// document is made here: 20 pictures of 5000 x 5000 pixels, each shown about 15 cm wide, as a
// camera's photos pasted into a letter would be. Prints figures; never passes or fails.
#include "benchmemory.h"
#include "formats/documentformats.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cstdio>

namespace {

QByteArray pictureRtf(int pictures, int side) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < pictures; ++i) {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(QColor(20 + i * 10, 120, 220 - i * 10));
        {
            QPainter p(&img);
            p.setPen(QPen(Qt::black, 9));
            for (int k = 0; k < side; k += 250)
                p.drawLine(0, k, side, side - k);
        }
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        rtf += "Bild " + QByteArray::number(i + 1) + " {\\pict\\pngblip\\picw" + QByteArray::number(side) +
               "\\pich" + QByteArray::number(side) + "\\picwgoal8505\\pichgoal8505 " + png.toHex() +
               "}\\par ";
    }
    return rtf + "}";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray rtf = pictureRtf(20, 5000);
    ResetPeak(true);
    const long before = CurrentKb();
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    DocumentFormats::Format loaded;
    const bool ok = DocumentFormats::load(&doc, rtf, &loaded);
    const qint64 ms = t.elapsed();
    std::printf("open 20 pictures of 5000x5000 (%.1f MB RTF): %s, %lld ms, peak %+ld MB, held %+ld MB\n",
                double(rtf.size()) / 1e6, ok ? "loaded" : "refused", static_cast<long long>(ms),
                (PeakKb() - before) / 1024, (CurrentKb() - before) / 1024);
    return ok ? 0 : 1;
}
