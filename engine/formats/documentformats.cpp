#include "formats/documentformats.h"

#include "formats/nativeformat.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"
#include "formats/textformat.h"

#include <QTextDocument>

#include <new>

namespace DocumentFormats {

Format detect(const QByteArray& bytes) {
    if (NativeFormat::hasMagic(bytes)) return Native;
    if (RtfReader::looksLikeRtf(bytes)) return Rtf;
    return Text;
}

bool looksLikeText(const QByteArray& bytes) {
    TextFormat::Style style;
    const QString text = TextFormat::decode(bytes, &style);
    // A NUL is no character of any text a person writes; in a file without a UTF-16 mark it is
    // the surest sign of binary data.
    if (text.contains(QChar(0))) return false;
    if (style.encoding != TextFormat::Encoding::Windows1252) return true;
    // Bytes that are not UTF-8 were taken as code page 1252: the control characters no text uses
    // and the five bytes that code page leaves undefined say they were never text.
    int strange = 0;
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
        if (control || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) ++strange;
    }
    return strange == 0 || strange * 100 < bytes.size();
}

bool load(QTextDocument* doc, const QByteArray& bytes, Format* loadedFormat, TextFormat::Style* textStyle,
          bool asText) {
    const Format f = asText ? Text : detect(bytes);
    if (f == Text && !asText && !looksLikeText(bytes)) return false;
    if (loadedFormat) *loadedFormat = f;
    TextFormat::Style style;
    bool ok = true;
    switch (f) {
    case Native:
        ok = NativeFormat::read(doc, bytes);
        break;
    case Rtf:
        ok = RtfReader::read(doc, bytes);
        break;
    default:
        style = TextFormat::read(doc, bytes);
        break;
    }
    if (ok && textStyle) *textStyle = style;
    return ok;
}

bool save(const QTextDocument* doc, Format format, QByteArray* out, const TextFormat::Style& textStyle,
          TextFormat::Style* writtenTextStyle) {
    if (!doc || !out) return false;
    QByteArray bytes;
    TextFormat::Style written = textStyle;
    try {
        switch (format) {
        case Native:
            bytes = NativeFormat::write(doc);
            break;
        case Rtf:
            bytes = RtfWriter::write(doc);
            break;
        case Text:
            bytes = TextFormat::write(doc, textStyle, &written);
            // Control characters that code page 1252 writes as bytes no text holds make a file
            // binary to the reader when there are many of them; in UTF-8 they are text. (A NUL,
            // which is binary in every encoding, the text writer already wrote as a blank.)
            if (written.encoding == TextFormat::Encoding::Windows1252 && !looksLikeText(bytes)) {
                written.encoding = TextFormat::Encoding::Utf8;
                bytes = TextFormat::write(doc, written, &written);
            }
            break;
        default:
            // "As loaded" is the engine's to resolve; anything else has no writer.
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Every writer produces at least a header or a paragraph end; nothing at all means it failed.
    if (bytes.isEmpty()) return false;
    *out = std::move(bytes);
    if (writtenTextStyle) *writtenTextStyle = written;
    return true;
}

} // namespace DocumentFormats
