// Feeds arbitrary bytes to the plain-text reader; whatever it reads must write back in the style
// it detected (or as UTF-8 when that cannot hold the text) and read again to the same text, NUL
// characters turned into blanks.
#include "formats/textformat.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    const TextFormat::Style style = TextFormat::read(&doc, bytes);
    TextFormat::Style written = style;
    const QByteArray again = TextFormat::write(&doc, style, &written);
    QTextDocument back;
    TextFormat::read(&back, again);
    // U+FFFC stands for an embedded object in a document; plain text has none to write. A NUL is
    // written as a blank, since the reader takes a file with NUL bytes for a binary one.
    QString read = doc.toPlainText();
    read.remove(QChar(0xFFFC));
    read.replace(QChar(0), QChar(' '));
    if (back.toPlainText() != read) abort();
    return 0;
}
