// Feeds damaged native documents to the reader: raw bytes, or a sound document with bytes changed
// and cut off; one sound document is mostly picture data (PNG and JPEG), so that patches land in
// pictures as often as in text. Whatever the reader accepts must write back to bytes it accepts
// again.
#include "formats/nativeformat.h"
#include "formats/picturedata.h"
#include "tests/engine/formats/format_testutil.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {
QByteArray* sound = nullptr;
QByteArray* pictures = nullptr;

QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Two small pictures kept in their file forms, each shown once.
QByteArray pictureDocument() {
    QTextDocument doc;
    QTextCursor c(&doc);
    const struct {
        const char* name;
        const char* format;
        QColor color;
    } pics[] = {{"png", "PNG", QColor(10, 200, 30)}, {"jpeg", "JPEG", QColor(200, 30, 10)}};
    for (const auto& p : pics) {
        const QImage img = FormatTest::testImage(6, 4, p.color);
        doc.addResource(QTextDocument::ImageResource, QUrl(p.name), img);
        PictureData::setSource(&doc, p.name, encoded(img, p.format));
        QTextImageFormat f;
        f.setName(p.name);
        f.setWidth(6);
        f.setHeight(4);
        c.insertImage(f);
    }
    return NativeFormat::write(&doc);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTextDocument doc;
    FormatTest::fillRichDocument(&doc);
    sound = new QByteArray(NativeFormat::write(&doc));
    pictures = new QByteArray(pictureDocument());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes;
    if (size > 0 && (data[0] & 1)) {
        bytes = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        // Patches of three bytes (offset high, offset low, value); a last odd byte cuts the file.
        bytes = size > 0 && (data[0] & 2) ? *pictures : *sound;
        size_t i = 1;
        for (; i + 3 <= size; i += 3) {
            const qsizetype at = ((qsizetype(data[i]) << 8) | data[i + 1]) % bytes.size();
            bytes[at] = char(data[i + 2]);
        }
        if (i < size) bytes.truncate(bytes.size() * data[i] / 256);
    }
    QTextDocument doc;
    if (!NativeFormat::read(&doc, bytes)) return 0;
    const QByteArray again = NativeFormat::write(&doc);
    QTextDocument back;
    if (!NativeFormat::read(&back, again)) abort();
    return 0;
}
