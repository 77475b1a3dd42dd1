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

bool load(QTextDocument* doc, const QByteArray& bytes, Format* loadedFormat, TextFormat::Style* textStyle) {
    const Format f = detect(bytes);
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
