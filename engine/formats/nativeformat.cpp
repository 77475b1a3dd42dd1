/*
 * Serializes a document model to a versioned little-endian binary form and parses it back,
 * refusing input that breaks the layout. Writing walks the model's flow and collects each distinct
 * format once into a table that the header carries, so paragraphs, runs, tables and frames refer
 * to formats by index. The body is built first because the table is only complete once the flow is
 * written. Reading checks magic, version and flags, reads the format table, lists and images, then
 * the flow and, in the later version, headers, footers and notes, stopping at the first error and
 * recording its byte position. Pictures are decoded last, once the sizes they are shown at are
 * known, and a model reaches the caller only when all input was consumed without error.
 */
#include "formats/nativeformat.h"

#include "formats/documentparts.h"
#include "formats/formatmodel.h"
#include "formats/picturedata.h"
#include "formats/revisionmarks.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPen>
#include <QTextDocument>
#include <QTextLength>
#include <QTextOption>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>

namespace NativeFormat {
namespace {

using FormatModel::Cell;
using FormatModel::Document;
using FormatModel::Item;
using FormatModel::Paragraph;
using FormatModel::Run;
using FormatModel::Table;

// Value tags of format properties.
enum Tag : quint8 {
    // Each value in a format's property list is preceded by one of these bytes, which the reader
    // switches on; the numbers are part of the file layout, so changing one makes existing files
    // unreadable.
    TagBool = 1,
    TagInt = 2,
    TagDouble = 3,
    TagString = 4,
    TagStringList = 5,
    TagBrush = 6,
    TagPen = 7,
    TagColor = 8,
    TagLength = 9,
    TagList = 10,
    TagTab = 11,
};

// Byte that opens every item of a flow; the reader stops with an error on any other value.
enum ItemKind : quint8 { KindParagraph = 1, KindTable = 2, KindFrame = 3 };

// Deepest nesting the reader accepts: the top flow is depth 0, parts and notes start at 1, and
// each frame or table cell adds one, so a flow inside 17 nested frames is refused.
constexpr int kMaxDepth = 16;
// Cap on the summed rows × columns of all tables in one file, which bounds the coverage grids the
// reader allocates.
constexpr qint64 kMaxGridCells = 1000000;

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    // Output in order; every multi-byte number goes least significant byte first, so u16(0x1234)
    // appends 0x34 then 0x12.
    QByteArray bytes;

    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v) {
        u8(quint8(v));
        u8(quint8(v >> 8));
    }
    void u32(quint32 v) {
        for (int i = 0; i < 4; ++i)
            u8(quint8(v >> (8 * i)));
    }
    void u64(quint64 v) {
        for (int i = 0; i < 8; ++i)
            u8(quint8(v >> (8 * i)));
    }
    void i32(qint32 v) { u32(quint32(v)); }
    // The double's bit pattern is copied whole, so the reader's memcpy gives back exactly the same
    // value.
    void f64(double v) {
        quint64 b;
        std::memcpy(&b, &v, 8);
        u64(b);
    }
    // Length in UTF-16 code units, then each unit as u16: "ab" becomes 02 00 00 00 61 00 62 00.
    void str(const QString& s) {
        u32(quint32(s.size()));
        for (QChar c : s)
            u16(c.unicode());
    }
    // A validity byte always precedes the 64-bit colour, so a colour takes a fixed nine bytes; an
    // invalid colour writes zeros and reads back invalid.
    void color(const QColor& c) {
        u8(c.isValid() ? 1 : 0);
        const QRgba64 rgba = c.isValid() ? c.rgba64() : QRgba64();
        u64(quint64(rgba));
    }
    void brush(const QBrush& b) {
        u8(quint8(b.style()));
        color(b.color());
    }
    // Only plain and hatch pattern styles are stored; gradient and texture styles, which follow
    // DiagCrossPattern in Qt::BrushStyle, have no form here.
    static bool brushWritable(const QBrush& b) { return b.style() <= Qt::DiagCrossPattern; }

    // Writes a value; false (and nothing written) when its type has no form in the file.
    bool value(const QVariant& v, int depth = 0) {
        // The two types checked after the switch are matched by their registered ids rather than
        // by case labels.
        switch (v.userType()) {
        case QMetaType::Bool:
            u8(TagBool);
            u8(v.toBool() ? 1 : 0);
            return true;
        case QMetaType::Int:
            u8(TagInt);
            i32(v.toInt());
            return true;
        case QMetaType::Double:
            u8(TagDouble);
            f64(v.toDouble());
            return true;
        case QMetaType::QString:
            u8(TagString);
            str(v.toString());
            return true;
        case QMetaType::QStringList: {
            const QStringList l = v.toStringList();
            u8(TagStringList);
            u32(quint32(l.size()));
            for (const QString& s : l)
                str(s);
            return true;
        }
        case QMetaType::QBrush: {
            const QBrush b = v.value<QBrush>();
            if (!brushWritable(b)) return false;
            u8(TagBrush);
            brush(b);
            return true;
        }
        case QMetaType::QPen: {
            const QPen p = v.value<QPen>();
            // Pen styles past DashDotDotLine, such as a custom dash, and pens with an unwritable
            // brush are dropped whole; the reader expects every field in exactly this order.
            if (p.style() > Qt::DashDotDotLine || !brushWritable(p.brush())) return false;
            u8(TagPen);
            u8(quint8(p.style()));
            f64(p.widthF());
            brush(p.brush());
            i32(int(p.capStyle()));
            i32(int(p.joinStyle()));
            f64(p.miterLimit());
            return true;
        }
        case QMetaType::QColor:
            u8(TagColor);
            color(v.value<QColor>());
            return true;
        case QMetaType::QVariantList: {
            // Lists are stored only one level deep, so a nested list makes the whole outer list
            // unwritable. Elements go into a separate writer first, so a refused element leaves
            // this writer untouched and the promise of writing nothing holds.
            if (depth > 0) return false;
            const QVariantList l = v.toList();
            Writer inner;
            for (const QVariant& e : l)
                if (!inner.value(e, depth + 1)) return false;
            u8(TagList);
            u32(quint32(l.size()));
            bytes.append(inner.bytes);
            return true;
        }
        default:
            break;
        }
        if (v.userType() == qMetaTypeId<QTextLength>()) {
            const QTextLength l = v.value<QTextLength>();
            u8(TagLength);
            u8(quint8(l.type()));
            f64(l.rawValue());
            return true;
        }
        if (v.userType() == qMetaTypeId<QTextOption::Tab>()) {
            const QTextOption::Tab t = v.value<QTextOption::Tab>();
            u8(TagTab);
            f64(t.position);
            u8(quint8(t.type));
            u16(t.delimiter.unicode());
            return true;
        }
        return false;
    }

    // Writes the format type, the number of stored properties, then id and value pairs. The count
    // is only known after unwritable values are skipped, so the pairs are gathered in a second
    // writer and appended after it.
    void format(const QTextFormat& f) {
        const QMap<int, QVariant> props = f.properties();
        i32(f.type());
        Writer body;
        quint32 count = 0;
        for (auto it = props.begin(); it != props.end(); ++it) {
            // Object indexes bind a format to one live document; the reader refuses them outright,
            // so they are never written.
            if (it.key() == QTextFormat::ObjectIndex) continue;
            Writer one;
            one.i32(it.key());
            // Each pair is staged on its own so a property whose value cannot be written leaves no
            // stray id behind.
            if (!one.value(it.value())) continue;
            body.bytes.append(one.bytes);
            ++count;
        }
        u32(count);
        bytes.append(body.bytes);
    }
};

// Turns a model into file bytes in one call of run(); the format table grows as the flow is
// written, so each instance serves a single write.
struct DocWriter {
    const Document& model;
    // Distinct formats in first-use order; a format's position here is the index written wherever
    // it is referenced.
    QList<QTextFormat> formats;
    // Maps a format's serialized bytes to its index in formats.
    QHash<QByteArray, quint32> formatIndex;

    // Dedups by the exact bytes Writer::format produces: formats with the same stored properties
    // share one index even if they differ in skipped properties, such as the object index or an
    // unwritable value.
    quint32 fmt(const QTextFormat& f) {
        Writer w;
        w.format(f);
        auto it = formatIndex.find(w.bytes);
        if (it != formatIndex.end()) return it.value();
        const quint32 idx = quint32(formats.size());
        formats.append(f);
        formatIndex.insert(w.bytes, idx);
        return idx;
    }

    // Writes the item count, then each item behind its kind byte; tables and frames recurse into
    // cell and frame content, giving the nesting the reader later limits.
    void flow(Writer& w, const std::vector<Item>& items) {
        w.u32(quint32(items.size()));
        for (const Item& item : items) {
            switch (item.kind) {
            case Item::ParagraphItem: {
                const Paragraph& p = item.paragraph;
                w.u8(KindParagraph);
                w.u32(fmt(p.format));
                w.u32(fmt(p.charFormat));
                w.i32(p.list);
                w.u32(quint32(p.runs.size()));
                for (const Run& r : p.runs) {
                    w.u32(fmt(r.format));
                    w.str(r.text);
                }
                break;
            }
            case Item::TableItem: {
                const Table& t = item.table;
                w.u8(KindTable);
                w.u32(fmt(t.format));
                // Rows and columns precede the cells, each cell giving row, column, spans and
                // format before its own flow; the reader requires the cells to tile the grid
                // exactly.
                w.u32(quint32(t.rows));
                w.u32(quint32(t.columns));
                w.u32(quint32(t.cells.size()));
                for (const Cell& c : t.cells) {
                    w.u32(quint32(c.row));
                    w.u32(quint32(c.column));
                    w.u32(quint32(c.rowSpan));
                    w.u32(quint32(c.columnSpan));
                    w.u32(fmt(c.format));
                    flow(w, c.content);
                }
                break;
            }
            case Item::FrameItem:
                w.u8(KindFrame);
                w.u32(fmt(item.frame.format));
                flow(w, item.frame.content);
                break;
            }
        }
    }

    // Builds the body first, since the formats used by lists, root, flow, parts and notes are only
    // all in the table once the body is done; the header with magic, version, flags and the format
    // table is then put in front.
    QByteArray run() {
        Writer body; // everything after the format table, which is only known at the end
        body.u32(quint32(model.lists.size()));
        for (const QTextListFormat& l : model.lists)
            body.u32(fmt(l));
        body.u32(quint32(model.images.size()));
        QHash<QString, QByteArray> sources;
        for (const auto& [name, bytes] : model.imageSources)
            sources.insert(name, bytes);
        for (const auto& [name, img] : model.images) {
            body.str(name);
            // A picture goes back in the bytes it came in; only one made here is encoded anew.
            QByteArray png = sources.value(name);
            // Source bytes in a format PictureData does not recognise are dropped so the image is
            // encoded as PNG instead; a null image without a source gets length zero, and the
            // reader then leaves it undecoded.
            if (PictureData::sourceFormat(png).isEmpty()) png.clear();
            if (png.isEmpty() && !img.isNull()) {
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                img.save(&buf, "PNG");
            }
            body.u32(quint32(png.size()));
            body.bytes.append(png);
        }
        body.u32(fmt(model.rootFormat));
        flow(body, model.flow);
        // Headers, footers and notes follow the body. A document without them is written as
        // version 1, which older readers still open.
        const bool parts = !model.parts.empty() || !model.notes.empty();
        if (parts) {
            body.u32(quint32(model.parts.size()));
            for (const FormatModel::Story& st : model.parts) {
                body.u8(quint8(st.kind));
                flow(body, st.flow);
            }
            body.u32(quint32(model.notes.size()));
            for (const FormatModel::Note& n : model.notes) {
                body.u32(quint32(n.id));
                body.u8(n.endnote ? 1 : 0);
                flow(body, n.flow);
            }
        }

        Writer head;
        head.bytes.append(kMagic, kMagicSize);
        head.u16(parts ? kVersionWithParts : kVersion);
        // The revisions flag is set when any format in the table carries a revision mark on
        // characters or on a paragraph end; the reader accepts no other flag bit.
        bool revisions = false;
        for (const QTextFormat& f : formats)
            revisions = revisions || (f.isCharFormat() && RevisionMarks::isMarked(f.toCharFormat())) ||
                        (f.isBlockFormat() && RevisionMarks::isEndMarked(f.toBlockFormat()));
        head.u16(revisions ? kFlagRevisions : 0);
        head.u32(quint32(formats.size()));
        for (const QTextFormat& f : formats)
            head.format(f);
        head.bytes.append(body.bytes);
        return head.bytes;
    }
};

// ---------------------------------------------------------------------------------------------
// Reading

class Reader {
public:
    // Reads little-endian values from a borrowed byte array, which must outlive the reader. Errors
    // are sticky: after the first failure every read returns zero or empty and the position stops
    // moving, so callers may read several fields and check ok() once.
    Reader(const QByteArray& b) : p_(reinterpret_cast<const uchar*>(b.constData())), n_(b.size()) {}

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    qsizetype left() const { return n_ - pos_; }

    // Only the first failure's message and byte offset are kept, since later ones follow from it;
    // returning false lets callers return the call directly.
    bool fail(const QString& why) {
        if (ok_) error_ = QStringLiteral("%1 (Byte %2)").arg(why).arg(pos_);
        ok_ = false;
        return false;
    }

    // Refuses negative sizes as well as sizes past the end, so a length read from the file can
    // never move the position outside the array.
    bool need(qsizetype k) {
        if (!ok_) return false;
        if (k < 0 || left() < k) return fail(QStringLiteral("Datei zu kurz"));
        return true;
    }
    quint8 u8() {
        if (!need(1)) return 0;
        return p_[pos_++];
    }
    quint16 u16() {
        if (!need(2)) return 0;
        const quint16 v = quint16(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    quint32 u32() {
        if (!need(4)) return 0;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(p_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    quint64 u64() {
        if (!need(8)) return 0;
        quint64 v = 0;
        for (int i = 0; i < 8; ++i)
            v |= quint64(p_[pos_ + i]) << (8 * i);
        pos_ += 8;
        return v;
    }
    qint32 i32() { return qint32(u32()); }
    double f64() {
        const quint64 b = u64();
        double v;
        std::memcpy(&v, &b, 8);
        // NaN and infinities are refused, so every double in a parsed model is finite.
        if (ok_ && !std::isfinite(v)) {
            fail(QStringLiteral("ungültige Zahl"));
            return 0;
        }
        return v;
    }
    // A count of elements that each take at least minBytes.
    quint32 count(qsizetype minBytes) {
        // Compares the count with bytes left divided by the minimum size instead of multiplying,
        // so nothing overflows: with 100 bytes left and minBytes 24, at most 4 elements pass. A
        // forged count therefore cannot drive large allocations or long loops.
        const quint32 n = u32();
        if (ok_ && qsizetype(n) > left() / minBytes) {
            fail(QStringLiteral("Anzahl über das Dateiende hinaus"));
            return 0;
        }
        return n;
    }
    QString str() {
        // Two bytes per code unit; the count check guarantees the string's bytes exist before the
        // string is allocated.
        const quint32 n = count(2);
        if (!ok_) return {};
        QString s(qsizetype(n), Qt::Uninitialized);
        for (quint32 i = 0; i < n; ++i)
            s[i] = QChar(u16());
        return s;
    }
    // Copies n bytes out of the borrowed array, so the result stays valid after the reader's
    // source is gone.
    QByteArray raw(quint32 n) {
        if (!need(n)) return {};
        QByteArray b(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n;
        return b;
    }
    QColor color() {
        // Both fields are read before the validity byte is checked, so the position advances the
        // same nine bytes either way.
        const quint8 valid = u8();
        const quint64 rgba = u64();
        if (valid > 1) fail(QStringLiteral("ungültige Farbe"));
        return valid ? QColor::fromRgba64(QRgba64::fromRgba64(rgba)) : QColor();
    }
    QBrush brush() {
        const quint8 style = u8();
        const QColor c = color();
        if (style > Qt::DiagCrossPattern) fail(QStringLiteral("ungültiger Pinsel"));
        // Returns an empty brush after any failure, including one from an earlier read.
        if (!ok_) return {};
        return QBrush(c, Qt::BrushStyle(style));
    }

    QVariant value(int depth = 0) {
        const quint8 tag = u8();
        if (!ok_) return {};
        switch (tag) {
        // Only 0 and 1 are accepted, so each value has one byte form.
        case TagBool: {
            const quint8 b = u8();
            if (b > 1) fail(QStringLiteral("ungültiger Wahrheitswert"));
            return bool(b);
        }
        case TagInt:
            return int(i32());
        case TagDouble:
            return f64();
        case TagString:
            return str();
        case TagStringList: {
            // Each string needs at least its four-byte length, hence the minimum of 4.
            const quint32 n = count(4);
            QStringList l;
            for (quint32 i = 0; i < n && ok_; ++i)
                l.append(str());
            return l;
        }
        case TagBrush:
            return brush();
        case TagPen: {
            const quint8 style = u8();
            const double width = f64();
            const QBrush b = brush();
            const qint32 cap = i32();
            const qint32 join = i32();
            const double miter = f64();
            // All fields are read first so the position stays in step, then styles are checked
            // against the cap and join values QPen takes and a negative width is refused; the
            // miter limit need only be finite.
            if (style > Qt::DashDotDotLine || width < 0 ||
                (cap != Qt::FlatCap && cap != Qt::SquareCap && cap != Qt::RoundCap) ||
                (join != Qt::MiterJoin && join != Qt::BevelJoin && join != Qt::RoundJoin &&
                 join != Qt::SvgMiterJoin)) {
                fail(QStringLiteral("ungültiger Stift"));
                return {};
            }
            QPen pen(b, width, Qt::PenStyle(style), Qt::PenCapStyle(cap), Qt::PenJoinStyle(join));
            pen.setMiterLimit(miter);
            return pen;
        }
        case TagColor:
            return color();
        case TagLength: {
            const quint8 type = u8();
            const double v = f64();
            if (type > QTextLength::PercentageLength) {
                fail(QStringLiteral("ungültige Länge"));
                return {};
            }
            return QVariant::fromValue(QTextLength(QTextLength::Type(type), v));
        }
        case TagList: {
            if (depth > 0) {
                fail(QStringLiteral("zu tief geschachtelte Liste"));
                return {};
            }
            // The smallest element is a tag plus one byte, such as a bool, hence the minimum of 2;
            // elements at depth 1 refuse another list, matching the writer's one-level rule.
            const quint32 n = count(2);
            QVariantList l;
            for (quint32 i = 0; i < n && ok_; ++i)
                l.append(value(depth + 1));
            return l;
        }
        case TagTab: {
            QTextOption::Tab t;
            t.position = f64();
            const quint8 type = u8();
            t.delimiter = QChar(u16());
            // Tab types past DelimiterTab are refused; position and delimiter are taken as read.
            if (type > QTextOption::DelimiterTab) {
                fail(QStringLiteral("ungültiger Tabulator"));
                return {};
            }
            t.type = QTextOption::TabType(type);
            return QVariant::fromValue(t);
        }
        default:
            fail(QStringLiteral("unbekannter Werttyp %1").arg(tag));
            return {};
        }
    }

    QTextFormat format() {
        // Only block, character, list and frame format types are allowed; table and cell formats
        // pass too, being frame and character formats with an object type, which DocReader::fmt
        // checks per use.
        const qint32 type = i32();
        if (ok_ && type != QTextFormat::BlockFormat && type != QTextFormat::CharFormat &&
            type != QTextFormat::ListFormat && type != QTextFormat::FrameFormat) {
            fail(QStringLiteral("unbekannter Formattyp %1").arg(type));
            return {};
        }
        QTextFormat f(type);
        // A property takes at least its four-byte id and a tag byte, hence 5.
        const quint32 n = count(5);
        for (quint32 i = 0; i < n && ok_; ++i) {
            const qint32 id = i32();
            const QVariant v = value();
            // Object indexes tie a format to objects of one document; spans are the table's business.
            if (id == QTextFormat::ObjectIndex || id == QTextFormat::TableCellRowSpan ||
                id == QTextFormat::TableCellColumnSpan) {
                fail(QStringLiteral("unzulässige Formateigenschaft %1").arg(id));
                break;
            }
            // A failed value clears ok(), so only fully read properties are set and the loop ends.
            if (ok_) f.setProperty(id, v);
        }
        return f;
    }

private:
    const uchar* p_;
    qsizetype n_;
    qsizetype pos_ = 0;
    bool ok_ = true;
    QString error_;
};

// Reads a whole document from one Reader into a model, keeping the format table and image names so
// later references can be checked against them.
struct DocReader {
    Reader& r;
    Document* model;
    // The file's format table, indexed by the u32 numbers that items carry.
    QList<QTextFormat> formats;
    // Names from the image table; each must be unique, and every image run must name one.
    std::set<QString> imageNames;
    // Running sum of rows × columns across all tables read so far, compared with kMaxGridCells.
    qint64 gridCells = 0;
    // The pictures' bytes by their place in model->images, decoded once their shown sizes are known.
    std::vector<std::pair<size_t, QByteArray>> pictureBytes = {};

    bool fail(const QString& why) { return r.fail(why); }

    // A format of the table by index, of the kind its use needs.
    enum Use { UseBlock, UseChar, UseRun, UseList, UseFrame, UseTable, UseCell };
    // Reads an index and checks it names a format of the kind its use needs: block, char, list and
    // frame uses want no object type, tables accept any table format, cells a character format
    // that is plain or a table cell. A mismatch fails the reader, so the returned format is never
    // kept.
    QTextFormat fmt(Use use) {
        const quint32 i = r.u32();
        if (!r.ok()) return {};
        if (i >= quint32(formats.size())) {
            fail(QStringLiteral("Formatnummer außerhalb der Tabelle"));
            return {};
        }
        const QTextFormat& f = formats.at(qsizetype(i));
        const int obj = f.objectType();
        bool good = false;
        switch (use) {
        case UseBlock:
            good = f.isBlockFormat() && obj == QTextFormat::NoObject;
            break;
        case UseChar:
            good = f.isCharFormat() && obj == QTextFormat::NoObject;
            break;
        case UseRun:
            // A run may point at a cell's format (the look of text typed into an empty cell or
            // behind a table): it is text in that look.
            good = f.isCharFormat() && (obj == QTextFormat::NoObject || obj == QTextFormat::ImageObject ||
                                        obj == QTextFormat::TableCellObject);
            break;
        case UseList:
            good = f.isListFormat() && obj == QTextFormat::NoObject;
            break;
        case UseFrame:
            good = f.isFrameFormat() && obj == QTextFormat::NoObject;
            break;
        case UseTable:
            good = f.isTableFormat();
            break;
        case UseCell:
            good = f.isCharFormat() && (obj == QTextFormat::NoObject || obj == QTextFormat::TableCellObject);
            break;
        }
        if (!good) fail(QStringLiteral("Format passt nicht zu seiner Verwendung"));
        return f;
    }

    // Image runs may hold only object replacement characters; other runs must not contain line
    // feeds, carriage returns, paragraph separators or the code points 0xFDD0 and 0xFDD1.
    static bool textAllowed(const QString& t, bool image) {
        for (QChar c : t) {
            const char16_t u = c.unicode();
            if (image) {
                if (u != QChar::ObjectReplacementCharacter) return false;
            } else if (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == 0xFDD0 ||
                       u == 0xFDD1) {
                return false;
            }
        }
        return true;
    }

    // Reads a counted list of items, each at least its kind byte. An item is appended only after
    // it is read completely, and the first error ends the walk with false.
    bool flow(std::vector<Item>* items, int depth) {
        if (depth > kMaxDepth) return fail(QStringLiteral("zu tief geschachtelt"));
        const quint32 n = r.count(1);
        for (quint32 i = 0; i < n && r.ok(); ++i) {
            const quint8 kind = r.u8();
            Item item;
            if (kind == KindParagraph) {
                Paragraph& p = item.paragraph;
                p.format = fmt(UseBlock).toBlockFormat();
                p.charFormat = fmt(UseChar).toCharFormat();
                p.list = r.i32();
                // -1 means no list; any other value must index the lists already read, which is
                // why lists precede the flow in the file.
                if (r.ok() && (p.list < -1 || p.list >= int(model->lists.size())))
                    return fail(QStringLiteral("Listennummer außerhalb der Tabelle"));
                // A run is at least a four-byte format index and a four-byte string length, hence
                // 8.
                const quint32 runs = r.count(8);
                for (quint32 k = 0; k < runs && r.ok(); ++k) {
                    const QTextCharFormat format = fmt(UseRun).toCharFormat();
                    const QString text = r.str();
                    if (!r.ok()) break;
                    // A picture's run may hold letters beside the picture's characters: those are
                    // text in its look.
                    for (Run& run : FormatModel::runsOf(text, format)) {
                        // Runs are checked after splitting, so an image run and the text beside it
                        // are each held to their own character rule; the picture must be in the
                        // image table, which is read before the flow.
                        const bool image = run.format.isImageFormat();
                        if (!textAllowed(run.text, image))
                            return fail(QStringLiteral("unzulässiges Zeichen im Text"));
                        if (image && !imageNames.count(run.format.toImageFormat().name()))
                            return fail(QStringLiteral("Bild fehlt in der Bildtabelle"));
                        p.runs.push_back(std::move(run));
                    }
                }
            } else if (kind == KindTable) {
                item.kind = Item::TableItem;
                // Depth is passed unchanged; table() adds one for each cell's content.
                if (!table(&item.table, depth)) return false;
            } else if (kind == KindFrame) {
                item.kind = Item::FrameItem;
                item.frame.format = fmt(UseFrame).toFrameFormat();
                if (!flow(&item.frame.content, depth + 1)) return false;
            } else {
                return fail(QStringLiteral("unbekannte Art von Abschnitt"));
            }
            if (!r.ok()) return false;
            items->push_back(std::move(item));
        }
        return r.ok();
    }

    // Reads size and cells, marks each cell's span in a rows × columns grid, and requires every
    // slot covered exactly once, so merged cells neither overlap nor leave gaps.
    bool table(Table* t, int depth) {
        t->format = fmt(UseTable).toTableFormat();
        const quint32 rows = r.u32();
        const quint32 cols = r.u32();
        // A cell is at least four u32 coordinates, a format index and its flow's item count, 24
        // bytes.
        const quint32 cells = r.count(24);
        if (!r.ok()) return false;
        // These bounds keep the grid at most 100,000,000 slots before the cell-count test, and
        // make the int conversions below exact.
        if (rows < 1 || cols < 1 || rows > 100000 || cols > 1000)
            return fail(QStringLiteral("ungültige Tabellengröße"));
        // The grid must be justified by the cell count: 1000 × 1000 = 1,000,000 passes only with
        // at least 15,609 cells, since 1024 + 64 × 15,609 = 1,000,000. gridCells grows only when
        // that first test passes.
        const qint64 grid = qint64(rows) * cols;
        // Merged cells shrink the cell list, but a huge grid from a handful of bytes is an attack.
        if (grid > 1024 + 64 * qint64(cells) || (gridCells += grid) > kMaxGridCells)
            return fail(QStringLiteral("Tabelle zu groß"));
        t->rows = int(rows);
        t->columns = int(cols);
        std::vector<char> covered(size_t(grid), 0);
        for (quint32 k = 0; k < cells && r.ok(); ++k) {
            Cell c;
            const quint32 row = r.u32(), col = r.u32(), rs = r.u32(), cs = r.u32();
            if (!r.ok()) return false;
            // Spans are compared with the room left rather than added, so row + rs cannot wrap:
            // with 3 rows, a cell at row 2 with span 2 fails because 2 > 3 - 2.
            if (row >= rows || col >= cols || rs < 1 || cs < 1 || rs > rows - row || cs > cols - col)
                return fail(QStringLiteral("Zelle außerhalb der Tabelle"));
            for (quint32 y = row; y < row + rs; ++y)
                for (quint32 x = col; x < col + cs; ++x) {
                    char& slot = covered[size_t(y) * cols + x];
                    if (slot) return fail(QStringLiteral("Zellen überlappen"));
                    slot = 1;
                }
            c.row = int(row);
            c.column = int(col);
            c.rowSpan = int(rs);
            c.columnSpan = int(cs);
            // The cell's format follows its coordinates and precedes its content, in the order the
            // writer emits them.
            c.format = fmt(UseCell).toCharFormat();
            if (!flow(&c.content, depth + 1)) return false;
            t->cells.push_back(std::move(c));
        }
        if (!r.ok()) return false;
        // Any slot left zero means part of the grid has no cell.
        for (char slot : covered)
            if (!slot) return fail(QStringLiteral("Tabelle nicht vollständig"));
        return true;
    }

    // Reads one image table entry: name, byte length and bytes. Empty data is allowed; a repeated
    // name is refused so each image run refers to exactly one picture.
    bool image(QString* name, QByteArray* data) {
        *name = r.str();
        const quint32 len = r.count(1);
        *data = r.raw(len);
        if (!r.ok()) return false;
        if (!imageNames.insert(*name).second) return fail(QStringLiteral("Bildname doppelt"));
        return true;
    }

    // A picture that is damaged, of another format or beyond the bounds does not cost the
    // document: it shows as a placeholder of its size, and its bytes are written back.
    void decodePictures() {
        // Shown sizes come from the finished model's runs, so this runs only after the whole
        // document is read.
        const QHash<QString, QSize> shown = FormatModel::shownPictureSizes(*model);
        // One budget is shared by all pictures, so their decoding is limited together rather than
        // each alone.
        PictureData::Budget budget;
        for (const auto& [index, data] : pictureBytes) {
            auto& [name, img] = model->images[index];
            const QSize at = shown.value(name);
            QSize own;
            // Only PNG and JPEG are asked for; own serves below as a fallback size.
            img = PictureData::decode(data, at, &budget, {"png", "jpeg"}, &own);
            // A refused picture is counted and replaced by a placeholder of its shown size if
            // valid and non-empty, else its own size, else 32 × 32.
            if (img.isNull()) {
                ++model->picturesReplaced;
                img = PictureData::placeholder(at.isValid() && !at.isEmpty()     ? at
                                               : own.isValid() && !own.isEmpty() ? own
                                                                                 : QSize(32, 32));
            }
            // Bytes of a recognised format are kept as the source, so writing the document again
            // stores them unchanged.
            if (!PictureData::sourceFormat(data).isEmpty()) model->imageSources.emplace_back(name, data);
        }
    }

    // Reads parts in the writer's order: magic, version, flags, formats, lists, images, root frame
    // format, main flow, then parts and notes only in the version with parts. Pictures are decoded
    // only after every byte is accepted.
    bool run() {
        const QByteArray magic = r.raw(kMagicSize);
        if (!r.ok() || magic != QByteArray(kMagic, kMagicSize))
            return fail(QStringLiteral("keine Tavrin-Datei"));
        const quint16 version = r.u16();
        const quint16 flags = r.u16();
        if (!r.ok()) return false;
        if (version != kVersion && version != kVersionWithParts)
            return fail(QStringLiteral("Dateiversion %1 nicht unterstützt").arg(version));
        // Any flag bit other than the revisions flag fails, so bits this reader does not know are
        // never ignored.
        if ((flags & ~kFlagRevisions) != 0) return fail(QStringLiteral("unbekannte Kennungen"));
        // A format is at least its type and its property count, eight bytes.
        const quint32 nf = r.count(8);
        for (quint32 i = 0; i < nf && r.ok(); ++i)
            formats.append(r.format());
        const quint32 nl = r.count(4);
        for (quint32 i = 0; i < nl && r.ok(); ++i)
            model->lists.push_back(fmt(UseList).toListFormat());
        // An image entry is at least a name length and a data length, eight bytes. Each entry adds
        // an image slot, null until decodePictures; non-empty data is queued with the slot's
        // index.
        const quint32 ni = r.count(8);
        for (quint32 i = 0; i < ni && r.ok(); ++i) {
            QString name;
            QByteArray data;
            if (!image(&name, &data)) return false;
            if (!data.isEmpty()) pictureBytes.emplace_back(model->images.size(), data);
            model->images.emplace_back(name, QImage());
        }
        model->rootFormat = fmt(UseFrame).toFrameFormat();
        if (!r.ok()) return false;
        if (!flow(&model->flow, 0)) return false;
        if (version == kVersionWithParts) {
            // A part is a kind byte and its flow count. Each kind may appear once and must be
            // below kKindCount; part and note flows start at depth 1.
            const quint32 np = r.count(5);
            std::set<int> kinds;
            for (quint32 i = 0; i < np && r.ok(); ++i) {
                FormatModel::Story st;
                st.kind = r.u8();
                if (!r.ok()) return false;
                if (st.kind >= DocumentParts::kKindCount || !kinds.insert(st.kind).second)
                    return fail(QStringLiteral("ungültige Kopf- oder Fußzeile"));
                if (!flow(&st.flow, 1)) return false;
                model->parts.push_back(std::move(st));
            }
            // A note is a u32 id, an endnote byte and its flow count, nine bytes; ids must be
            // unique and lie in 1 to INT_MAX.
            const quint32 nn = r.count(9);
            std::set<int> ids;
            for (quint32 i = 0; i < nn && r.ok(); ++i) {
                FormatModel::Note n;
                const quint32 id = r.u32();
                const quint8 end = r.u8();
                if (!r.ok()) return false;
                if (id < 1 || id > quint32(INT_MAX) || end > 1 || !ids.insert(int(id)).second)
                    return fail(QStringLiteral("ungültige Fußnote"));
                n.id = int(id);
                n.endnote = end == 1;
                if (!flow(&n.flow, 1)) return false;
                model->notes.push_back(std::move(n));
            }
            if (!r.ok()) return false;
        }
        // Trailing bytes make the file invalid, so every byte has been given exactly one meaning.
        if (r.left() != 0) return fail(QStringLiteral("Daten hinter dem Dokumentende"));
        decodePictures();
        return true;
    }
};

} // namespace

// Checks only the leading signature; the rest may still fail to parse.
bool hasMagic(const QByteArray& bytes) {
    return bytes.startsWith(QByteArray(kMagic, kMagicSize));
}

// A fresh DocWriter per call, so the format table starts empty each time.
QByteArray write(const FormatModel::Document& model) {
    return DocWriter{model, {}, {}}.run();
}

QByteArray write(const QTextDocument* doc) {
    return write(FormatModel::extract(doc));
}

// Parses into a local model and moves it into *model only on success; on failure *model is
// untouched and error, if given, receives the first failure with its byte offset.
bool parse(const QByteArray& bytes, FormatModel::Document* model, QString* error) {
    Reader r(bytes);
    Document m;
    DocReader dr{r, &m, {}, {}, 0};
    if (!dr.run()) {
        if (error) *error = r.error();
        return false;
    }
    *model = std::move(m);
    return true;
}

// Builds doc only when the bytes parsed completely; on failure this function leaves doc alone.
bool read(QTextDocument* doc, const QByteArray& bytes, QString* error) {
    Document m;
    if (!parse(bytes, &m, error)) return false;
    FormatModel::build(m, doc);
    return true;
}

} // namespace NativeFormat
