#include "formats/textformat.h"

#include "formats/cp1252.h"

#include <QTextBlock>
#include <QTextDocument>

namespace TextFormat {

bool isValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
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
        if (n - i <= extra) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        i += extra + 1;
    }
    return true;
}

QString decode(const QByteArray& bytes) {
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else {
        bool ascii = true;
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        text = (!ascii && isValidUtf8(bytes)) ? QString::fromUtf8(bytes) : Cp1252::decode(bytes);
    }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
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

void read(QTextDocument* doc, const QByteArray& bytes) {
    doc->clear();
    doc->setPlainText(decode(bytes));
}

QByteArray write(const QTextDocument* doc) {
    QString text;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        for (QChar c : t) {
            if (c == QChar::LineSeparator) {
                text.append(u"\r\n");
            } else if (c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 ||
                       c.unicode() == 0xFDD1) {
                // Pictures and table markers have no text form.
            } else {
                text.append(c);
            }
        }
        text.append(u"\r\n");
    }
    if (Cp1252::canEncode(text)) return Cp1252::encode(text);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace TextFormat
