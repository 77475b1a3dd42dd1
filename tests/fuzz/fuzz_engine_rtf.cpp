// Feeds arbitrary bytes to the RTF reader; whatever loads must write back as RTF that loads again.
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"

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
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Most inputs are not RTF at all; give them the header so the fuzzer reaches the parser.
    if (!RtfReader::looksLikeRtf(bytes)) bytes.prepend("{\\rtf1 ");
    QTextDocument doc;
    if (!RtfReader::read(&doc, bytes)) abort();
    const QByteArray again = RtfWriter::write(&doc);
    QTextDocument back;
    if (!RtfReader::read(&back, again)) abort();
    return 0;
}
