/*
 * Reads and writes plain text documents. decode takes the style from detectStyle, which finds the
 * encoding from a byte-order mark or a UTF-8 check and the line end from the first line. It then
 * cuts the mark off, decodes the body and turns every CR LF and lone CR into '\n'. read puts that
 * text into the document. write walks the document's fragments, skips deleted revisions and
 * characters without a text form, ends each paragraph with the style's line end, and switches to
 * UTF-8 when code page 1252 cannot hold the text.
 */
#include "formats/textformat.h"

#include "formats/cp1252.h"
#include "formats/documentparts.h"
#include "formats/revisionmarks.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

namespace TextFormat {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeMark[] = "\xFF\xFE";
constexpr char kUtf16BeMark[] = "\xFE\xFF";

bool isUtf16(Encoding e) {
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be;
}

// Byte length of the mark that detectEncoding found, so callers can slice it off. Encodings
// without a mark give 0.
qsizetype markLength(Encoding e) {
    switch (e) {
    case Encoding::Utf8WithMark:
        return 3;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return 2;
    default:
        return 0;
    }
}

// A mark decides first. Without one, the bytes C3 A4 form valid UTF-8 and give Utf8, while a lone
// E4 is invalid and gives Windows1252.
Encoding detectEncoding(QByteArrayView bytes) {
    if (bytes.startsWith(QByteArrayView(kUtf16LeMark, 2))) return Encoding::Utf16Le;
    if (bytes.startsWith(QByteArrayView(kUtf16BeMark, 2))) return Encoding::Utf16Be;
    if (bytes.startsWith(QByteArrayView(kUtf8Mark, 3))) return Encoding::Utf8WithMark;
    // Plain ASCII counts as UTF-8, so that the umlauts typed into it later reach other programs intact.
    return isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

// Builds one 16-bit unit from two bytes. For the bytes 0x41 0x00, little endian gives 0x0041 and
// big endian gives 0x4100.
char16_t utf16Unit(const unsigned char* p, bool bigEndian) {
    return bigEndian ? char16_t((p[0] << 8) | p[1]) : char16_t((p[1] << 8) | p[0]);
}

// Unit for unit, so that even an unpaired surrogate comes back when the file is written again.
QString decodeUtf16(QByteArrayView body, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const qsizetype units = body.size() / 2;
    QString out;
    // The extra slot is for the replacement character that an odd trailing byte adds.
    out.reserve(units + 1);
    for (qsizetype i = 0; i < units; ++i)
        out.append(QChar(utf16Unit(p + 2 * i, bigEndian)));
    // Half a unit at the end has no character.
    if (body.size() % 2) out.append(QChar(QChar::ReplacementCharacter));
    return out;
}

QByteArray encodeUtf16(QStringView text, bool bigEndian) {
    // Two bytes for the mark plus two per UTF-16 unit. put then fills every byte, so no
    // uninitialized byte is returned.
    QByteArray out(2 + 2 * text.size(), Qt::Uninitialized);
    char* p = out.data();
    const auto put = [&p, bigEndian](char16_t u) {
        *p++ = char(bigEndian ? u >> 8 : u & 0xFF);
        *p++ = char(bigEndian ? u & 0xFF : u >> 8);
    };
    // The mark is always written, so detectEncoding recognises the file as UTF-16 when it is read
    // again.
    put(0xFEFF);
    for (QChar c : text)
        put(c.unicode());
    return out;
}

// Only the first line end decides, and a lone CR or no line end at all gives Lf. UTF-16 is scanned
// by units, because a 0x0D byte there may be half of another character.
LineEnd firstLineEnd(QByteArrayView body, Encoding e) {
    if (isUtf16(e)) {
        const auto* p = reinterpret_cast<const unsigned char*>(body.data());
        const bool bigEndian = e == Encoding::Utf16Be;
        const qsizetype units = body.size() / 2;
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t u = utf16Unit(p + 2 * i, bigEndian);
            if (u == u'\n') return LineEnd::Lf;
            if (u == u'\r')
                return i + 1 < units && utf16Unit(p + 2 * (i + 1), bigEndian) == u'\n' ? LineEnd::CrLf
                                                                                       : LineEnd::Lf;
        }
        return LineEnd::Lf;
    }
    // CR and LF are single bytes in UTF-8 and code page 1252 alike and never part of a sequence.
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '\n') return LineEnd::Lf;
        if (body[i] == '\r') return i + 1 < body.size() && body[i + 1] == '\n' ? LineEnd::CrLf : LineEnd::Lf;
    }
    return LineEnd::Lf;
}

bool canHold(Encoding e, QStringView text) {
    return e != Encoding::Windows1252 || Cp1252::canEncode(text);
}

} // namespace

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // C0, C1 and F5-FF are refused as lead bytes. C0 and C1 can only start overlong two-byte
        // forms, and F5-FF can only start values above U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte at i needs the bytes i+1 to i+extra. When n - i <= extra, the sequence
        // runs past the end.
        if (n - i <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Refuses overlong three- and four-byte forms: E0 80 80 decodes to 0 and is rejected.
        // Two-byte overlong forms were already excluded by starting the range at C2.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        // ED A0 80 decodes to U+D800. A surrogate may not be encoded in UTF-8.
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        i += extra + 1;
    }
    return true;
}

Style detectStyle(QByteArrayView bytes) {
    Style style;
    style.encoding = detectEncoding(bytes);
    // The line end is searched after the mark, so the mark's bytes never count as text.
    style.lineEnd = firstLineEnd(bytes.sliced(markLength(style.encoding)), style.encoding);
    return style;
}

QString decode(const QByteArray& bytes, Style* style) {
    const Style found = detectStyle(bytes);
    if (style) *style = found;
    const QByteArrayView body = QByteArrayView(bytes).sliced(markLength(found.encoding));
    QString text;
    switch (found.encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8WithMark: {
        // The mark is already cut off; a U+FEFF right behind it belongs to the text and must not
        // be taken for a second mark.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = utf8(body);
    } break;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        text = decodeUtf16(body, found.encoding == Encoding::Utf16Be);
        break;
    case Encoding::Windows1252:
        text = Cp1252::decode(body);
        break;
    }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    // CR LF counts as one paragraph end and a lone CR as another, so "a\r\nb\rc" becomes
    // "a\nb\nc".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < n && text.at(i + 1) == u'\n') ++i;
            out.append(u'\n');
        } else {
            out.append(c);
        }
    }
    // A final paragraph mark ends the last paragraph rather than opening an empty one.
    if (out.endsWith(u'\n')) out.chop(1);
    return out;
}

Style read(QTextDocument* doc, const QByteArray& bytes) {
    Style style;
    const QString text = decode(bytes, &style);
    // The old contents and their parts go before the new text is set, so nothing of the previous
    // document remains.
    doc->clear();
    DocumentParts::detach(doc);
    doc->setPlainText(text);
    return style;
}

QByteArray write(const QTextDocument* doc, const Style& style, Style* written) {
    // Line separators inside a paragraph are written with the same line end as paragraph ends.
    // Reading them back therefore gives separate paragraphs.
    const QStringView lineEnd = style.lineEnd == LineEnd::CrLf ? QStringView(u"\r\n") : QStringView(u"\n");
    QString text;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Plain text keeps no tracked changes: it is written as it now reads, without the
            // deleted text.
            if (RevisionMarks::isDeleted(it.fragment().charFormat())) continue;
            for (QChar c : it.fragment().text()) {
                if (c == QChar::LineSeparator) {
                    text.append(lineEnd);
                } else if (c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 ||
                           c.unicode() == 0xFDD1) {
                    // Pictures and table markers have no text form.
                } else if (c.isNull()) {
                    // A NUL makes a file binary to every reader, this program's included.
                    text.append(u' ');
                } else {
                    text.append(c);
                }
            }
        }
        // Every paragraph, the last included, gets a line end, which matches decode dropping a
        // final '\n'. A document holding only "a" with LF writes "a\n".
        text.append(lineEnd);
    }
    Style used = style;
    // Only Windows1252 can fail to hold the text, for example a Greek letter that the code page
    // lacks. The fallback keeps the requested line end.
    if (!canHold(used.encoding, text)) used.encoding = Encoding::Utf8;
    if (written) *written = used;
    switch (used.encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8WithMark:
        return QByteArray(kUtf8Mark) + text.toUtf8();
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        return encodeUtf16(text, used.encoding == Encoding::Utf16Be);
    // Windows1252 leaves the switch, so every enum value is handled and the function returns on
    // every path.
    case Encoding::Windows1252:
        break;
    }
    return Cp1252::encode(text);
}

} // namespace TextFormat
