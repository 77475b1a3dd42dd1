// Pictures inside documents: decoded no larger than they are shown, within bounds per picture and
// per document, shown as a placeholder when damaged or beyond a bound, and written back in the
// bytes the file held.
#include "format_testutil.h"
#include "formats/documentformats.h"
#include "formats/documentparts.h"
#include "formats/formatmodel.h"
#include "formats/nativeformat.h"
#include "formats/picturedata.h"
#include "formats/rtfreader.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

using FormatTest::encoded;

QImage solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The pictures a document shows, in the order of its resources' names.
std::vector<QImage> shownPictures(const QTextDocument& doc) {
    std::vector<QImage> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                out.push_back(doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                                  .value<QImage>());
        }
    return out;
}

TEST(PictureData, DecodesAtTheShownSizeWithinTheBounds) {
    const QByteArray png = encoded(solid(300, 200, Qt::red), "PNG");
    const QByteArray jpeg = encoded(solid(300, 200, Qt::red), "JPEG");
    const QByteArray wide = encoded(solid(40000, 1, Qt::red), "PNG");
    QByteArray damaged = png;
    damaged.truncate(png.size() / 2);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize shown;
        qint64 budget;
        QSize decoded; // invalid: refused
        QSize own;
    } cases[] = {
        {"shown smaller: decoded at twice the shown size", png, QSize(50, 40),
         PictureData::kMaxDocumentPixels, QSize(100, 66), QSize(300, 200)},
        {"a JPEG likewise", jpeg, QSize(50, 40), PictureData::kMaxDocumentPixels, QSize(100, 66),
         QSize(300, 200)},
        {"shown larger: never above its own size", png, QSize(400, 400), PictureData::kMaxDocumentPixels,
         QSize(300, 200), QSize(300, 200)},
        {"no shown size: its own", png, QSize(), PictureData::kMaxDocumentPixels, QSize(300, 200),
         QSize(300, 200)},
        {"beyond what the document has left", png, QSize(), 1000, QSize(), QSize(300, 200)},
        {"wider than any picture may be", wide, QSize(10, 10), PictureData::kMaxDocumentPixels, QSize(),
         QSize(40000, 1)},
        {"damaged", damaged, QSize(), PictureData::kMaxDocumentPixels, QSize(), QSize(300, 200)},
        {"no picture at all", "kein Bild", QSize(), PictureData::kMaxDocumentPixels, QSize(), QSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureData::Budget budget;
        budget.pixelsLeft = c.budget;
        QSize own;
        const QImage img = PictureData::decode(c.bytes, c.shown, &budget, {"png", "jpeg"}, &own);
        EXPECT_EQ(img.isNull() ? QSize() : img.size(), c.decoded);
        EXPECT_EQ(own, c.own);
        // What was decoded is taken from the budget, and only that.
        EXPECT_EQ(budget.pixelsLeft, c.budget - (img.isNull() ? 0 : qint64(img.width()) * img.height()));
    }
    // A BMP is a picture, but not one a document may carry.
    EXPECT_TRUE(PictureData::decode(encoded(solid(4, 4, Qt::red), "BMP"), QSize(), nullptr, {"png", "jpeg"})
                    .isNull());
}

// A large picture shown small takes the memory of its shown size; saving in either format writes
// the file's own bytes back.
TEST(DocumentPictures, ALargePictureIsDecodedSmallAndSavedAsItCame) {
    const QByteArray png = encoded(solid(3000, 2000, QColor(20, 120, 220)), "PNG");
    const QByteArray jpeg = encoded(solid(2400, 1600, QColor(220, 120, 20)), "JPEG");
    const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip\\picw3000\\pich2000\\picwgoal1440\\pichgoal960 " +
                           png.toHex() + "}{\\pict\\jpegblip\\picwgoal720\\pichgoal480 " + jpeg.toHex() +
                           "}\\par}";
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, rtf));
    const std::vector<QImage> shown = shownPictures(doc);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].size(), QSize(192, 128)); // 96 x 64 pixels shown, twice for zoom and print
    EXPECT_EQ(shown[1].size(), QSize(96, 64));
    EXPECT_EQ(DocumentParts::picturesReplaced(&doc), 0);

    QByteArray savedRtf, savedNative;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &savedRtf));
    EXPECT_TRUE(savedRtf.contains("\\pngblip\\picw3000\\pich2000\\picwgoal1440\\pichgoal960"));
    EXPECT_TRUE(savedRtf.contains("\\jpegblip\\picw2400\\pich1600"));
    QByteArray hex = savedRtf;
    hex.replace("\n", "");
    EXPECT_TRUE(hex.contains(png.toHex()));
    EXPECT_TRUE(hex.contains(jpeg.toHex()));

    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Native, &savedNative));
    FormatModel::Document model;
    ASSERT_TRUE(NativeFormat::parse(savedNative, &model));
    ASSERT_EQ(model.imageSources.size(), 2u);
    EXPECT_EQ(model.imageSources[0].second, png);
    EXPECT_EQ(model.imageSources[1].second, jpeg);
    // Opened again, the native file shows the pictures at the same small size.
    QTextDocument again;
    ASSERT_TRUE(NativeFormat::read(&again, savedNative));
    const std::vector<QImage> shownAgain = shownPictures(again);
    ASSERT_EQ(shownAgain.size(), 2u);
    EXPECT_EQ(shownAgain[0].size(), QSize(192, 128));
}

// Damaged or oversized pictures in a native file: the document opens with placeholders, says how
// many, and a save writes back what the file held.
TEST(DocumentPictures, ADamagedPictureInANativeFileOpensAsAPlaceholder) {
    const QByteArray good = encoded(solid(30, 20, Qt::green), "PNG");
    QByteArray flipped = good;
    for (qsizetype i = 40; i < flipped.size() - 12; i += 7)
        flipped[i] = char(~flipped[i]);
    const struct {
        const char* name;
        QByteArray picture;
    } cases[] = {
        {"cut in half", good.left(good.size() / 2)},
        {"bytes flipped", flipped},
        {"only the PNG mark", good.left(8)},
        {"a JPEG mark and noise", QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(200, '\x55')},
        {"too wide", encoded(solid(40000, 1, Qt::green), "PNG")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument source;
        QTextCursor cur(&source);
        cur.insertText("vor ");
        source.addResource(QTextDocument::ImageResource, QUrl("bild"), solid(30, 20, Qt::green));
        PictureData::setSource(&source, "bild", c.picture);
        QTextImageFormat f;
        f.setName("bild");
        f.setWidth(30);
        f.setHeight(20);
        cur.insertImage(f);
        cur.insertText(" nach");
        QByteArray file;
        ASSERT_TRUE(DocumentFormats::save(&source, DocumentFormats::Native, &file));

        QTextDocument doc;
        QString error;
        ASSERT_TRUE(NativeFormat::read(&doc, file, &error)) << error.toStdString();
        EXPECT_EQ(doc.toPlainText(), QString("vor ") + QChar(QChar::ObjectReplacementCharacter) + " nach");
        EXPECT_EQ(DocumentParts::picturesReplaced(&doc), 1);
        const std::vector<QImage> shown = shownPictures(doc);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].size(), QSize(30, 20));
        QByteArray saved;
        ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Native, &saved));
        EXPECT_EQ(saved, file);
    }
}

// The pictures of one document share a bound: beyond it they show as placeholders, and every
// one of them is saved as it came.
TEST(DocumentPictures, PicturesBeyondTheDocumentsBoundShowAsPlaceholders) {
    // Each shown as large as a page allows, so each is decoded at its own 4000 x 4000.
    const QByteArray png = encoded(solid(4000, 4000, Qt::yellow), "PNG");
    const int count = int(PictureData::kMaxDocumentPixels / (4000 * 4000)) + 2;
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i)
        rtf += "{\\pict\\pngblip\\picwgoal31680\\pichgoal31680 " + png.toHex() + "}";
    rtf += "\\par}";
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, rtf));
    const std::vector<QImage> shown = shownPictures(doc);
    ASSERT_EQ(shown.size(), size_t(count));
    qint64 pixels = 0;
    for (const QImage& img : shown)
        pixels += qint64(img.width()) * img.height();
    EXPECT_LE(pixels, PictureData::kMaxDocumentPixels + 2 * 2112 * 2112);
    EXPECT_EQ(DocumentParts::picturesReplaced(&doc), 2);
    QByteArray saved;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &saved));
    saved.replace("\n", "");
    EXPECT_EQ(saved.count(png.toHex()), count);
}

} // namespace
