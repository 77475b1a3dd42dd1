#include "formats/picturedata.h"

#include "dictionary/regularfile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>

namespace PictureData {

namespace {

// The decoded pictures' sources live under a resource type and names of their own: the
// document keeps its resources by name alone, whatever their type.
constexpr int kSourceResource = QTextDocument::UserResource + 0x7D1;
QUrl sourceUrl(const QString& name) {
    return QUrl(QStringLiteral("tdsource:") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QSize boundedBy(QSize own, QSize shown) {
    if (!shown.isValid() || shown.isEmpty()) return own;
    const QSize want(std::max(1, shown.width() * kDetailFactor), std::max(1, shown.height() * kDetailFactor));
    if (own.width() <= want.width() && own.height() <= want.height()) return own;
    return own.scaled(want, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QImage decode(const QByteArray& bytes, QSize shownPixels, Budget* pBudget, const QList<QByteArray>& formats,
              QSize* pOwnSize) {
    if (bytes.isEmpty()) return QImage();
    QBuffer buf;
    buf.setData(bytes);
    if (!buf.open(QIODevice::ReadOnly)) return QImage();
    QImageReader reader(&buf);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format.isEmpty() || (!formats.isEmpty() && !formats.contains(format))) return QImage();
    const QSize own = reader.size();
    if (pOwnSize) *pOwnSize = own;
    if (!own.isValid() || own.width() > kMaxSide || own.height() > kMaxSide ||
        qint64(own.width()) * own.height() > kMaxSourcePixels)
        return QImage();
    const QSize target = boundedBy(own, shownPixels);
    const qint64 pixels = qint64(target.width()) * target.height();
    if (pBudget && pixels > pBudget->pixelsLeft) return QImage();
    if (target != own) reader.setScaledSize(target);
    QImage img = reader.read();
    if (img.isNull()) return QImage();
    if (pBudget) pBudget->pixelsLeft -= qint64(img.width()) * img.height();
    return img;
}

QImage placeholder(QSize pixels) {
    const QSize size = pixels.expandedTo(QSize(1, 1)).boundedTo(QSize(2000, 2000));
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&img);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, img.width() - 1, img.height() - 1);
    painter.drawLine(0, 0, img.width() - 1, img.height() - 1);
    painter.drawLine(0, img.height() - 1, img.width() - 1, 0);
    return img;
}

bool readFile(const QString& path, QByteArray* pBytes) {
    std::string data;
    if (ReadRegularFile(QFile::encodeName(path).toStdString(), data, std::size_t(kMaxFileBytes) + 1) !=
        RegularFileResult::Ok)
        return false;
    if (qint64(data.size()) > kMaxFileBytes) return false;
    if (pBytes) *pBytes = QByteArray(data.data(), qsizetype(data.size()));
    return true;
}

QByteArray sourceFormat(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return "png";
    if (bytes.startsWith("\xFF\xD8\xFF")) return "jpeg";
    return QByteArray();
}

QByteArray sourceOf(const QTextDocument* doc, const QString& name) {
    if (!doc) return QByteArray();
    const QVariant v = doc->resource(kSourceResource, sourceUrl(name));
    return v.userType() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void setSource(QTextDocument* doc, const QString& name, const QByteArray& bytes) {
    if (doc && !sourceFormat(bytes).isEmpty()) doc->addResource(kSourceResource, sourceUrl(name), bytes);
}

QVariant loadResource(const QUrl& name) {
    // Local names, absolute or relative, are read here and only from regular files. One that is
    // there but cannot be shown gets a placeholder: an empty picture would make Qt load the file
    // itself, unbounded, and open a pipe or a device like a file. Other names, and local ones that
    // name nothing, are left to Qt, which reads nothing for them (the document never fetches from
    // the network).
    const QString scheme = name.scheme();
    if (!scheme.isEmpty() && scheme != QLatin1String("file")) return QVariant();
    const QString path = name.isLocalFile() ? name.toLocalFile() : name.path();
    if (path.isEmpty() || !QFileInfo::exists(path)) return QVariant();
    QByteArray bytes;
    if (readFile(path, &bytes)) {
        Budget budget;
        const QImage img = decode(bytes, QSize(), &budget);
        if (!img.isNull()) return img;
    }
    return placeholder(QSize(16, 16));
}

} // namespace PictureData
