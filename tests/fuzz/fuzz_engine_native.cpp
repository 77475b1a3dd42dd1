// Feeds damaged native documents to the reader: raw bytes, or a sound document with bytes changed
// and cut off. Whatever the reader accepts must write back to bytes it accepts again.
#include "formats/nativeformat.h"
#include "tests/engine/formats/format_testutil.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {
QByteArray* sound = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTextDocument doc;
    FormatTest::fillRichDocument(&doc);
    sound = new QByteArray(NativeFormat::write(&doc));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes;
    if (size > 0 && (data[0] & 1)) {
        bytes = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        // Patches of three bytes (offset high, offset low, value); a last odd byte cuts the file.
        bytes = *sound;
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
