// Pictures in documents, decoded within bounds. A picture is decoded at the size it is shown
// (never above its own size), a single picture beyond the pixel bound and the pictures of a
// document beyond the document's bound are shown as a placeholder of their size instead, as
// image viewers do: a file must not be able to take all the memory with a few small but
// enormous pictures. The bytes of a picture as the file held them are kept beside its decoded
// form, so that saving writes them back unchanged.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

class QTextDocument;

namespace PictureData {

// The largest picture that is decoded at all, in source pixels and per side.
constexpr qint64 kMaxSourcePixels = 64LL * 1024 * 1024;
constexpr int kMaxSide = 32767;
// The decoded pixels all pictures of one document may hold together (4 bytes each).
constexpr qint64 kMaxDocumentPixels = 96LL * 1024 * 1024;
// The largest picture file the program reads.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
// Pictures are decoded at twice the size they are shown, so that zoom and print stay sharp.
constexpr int kDetailFactor = 2;

// What one document has decoded so far; a reader keeps one per document it reads.
struct Budget {
    qint64 pixelsLeft = kMaxDocumentPixels;
    int refused = 0; // pictures shown as a placeholder because of the bounds or damage
};

// The bytes as a picture of the given formats ("png", "jpeg", ...; empty: any Qt reads), decoded
// at most at shownPixels times the detail factor. A null image when the bytes are damaged, of
// another format, or beyond a bound; *pOwnSize receives the picture's own size when known.
QImage decode(const QByteArray& bytes, QSize shownPixels, Budget* pBudget,
              const QList<QByteArray>& formats = {}, QSize* pOwnSize = nullptr);

// A framed grey box with a cross, the size of the picture it stands for.
QImage placeholder(QSize pixels);

// A picture file the user named: a regular file of bounded size, read without waiting (a pipe or
// a device under a picture's name would block or never end).
bool readFile(const QString& path, QByteArray* pBytes);

// The bytes a picture of the document came from, when the file held them in a form that can be
// written back as they are (PNG or JPEG); empty otherwise. Kept as a resource of its own beside
// the decoded picture of the same name.
QByteArray sourceOf(const QTextDocument* doc, const QString& name);
void setSource(QTextDocument* doc, const QString& name, const QByteArray& bytes);
// "png" or "jpeg" for such bytes, else empty.
QByteArray sourceFormat(const QByteArray& bytes);

// What the document shows for a resource named by text that came from outside (a dropped or
// pasted web page): local picture files through readFile and decode, never a special file. A
// null variant for names that are no local file or name nothing, which leaves them to Qt.
QVariant loadResource(const QUrl& name);

} // namespace PictureData
