#include "documentformats.h"

#include <QTextDocument>

// Plain text only for now: the native and RTF readers and writers come with their own code.
namespace DocumentFormats {

Format detect(const QByteArray& bytes) {
    if (bytes.startsWith("{\\rtf")) return Rtf;
    return Text;
}

bool load(QTextDocument* doc, const QByteArray& bytes, Format* loadedFormat) {
    const Format f = detect(bytes);
    if (loadedFormat) *loadedFormat = f;
    if (f != Text) return false;
    doc->setPlainText(QString::fromLatin1(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return true;
}

bool save(const QTextDocument* doc, Format format, QByteArray* out) {
    if (format != Text) return false;
    *out = doc->toPlainText().toLatin1();
    return true;
}

} // namespace DocumentFormats
