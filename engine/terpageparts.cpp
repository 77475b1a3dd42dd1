#include "terpageparts.h"

#include "formats/documentparts.h"
#include "textproperties.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TerPageParts {
namespace {

constexpr double kTwipsPerPixel = 15;

std::unique_ptr<QTextDocument> filled(const QTextDocument* part, int page, int pageCount, bool fieldNames) {
    if (!part) return nullptr;
    std::unique_ptr<QTextDocument> copy(part->clone());
    copy->setDefaultFont(part->defaultFont());
    fillPageFields(copy.get(), page, pageCount, fieldNames);
    return copy;
}

} // namespace

void fillPageFields(QTextDocument* part, int page, int pageCount, bool fieldNames) {
    // Page fields show the page they are printed on; their stored result is the first page's.
    struct Field {
        int from, to;
        QTextCharFormat format;
        QString text;
    };
    std::vector<Field> fields;
    for (QTextBlock b = part->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString inst = f.charFormat().stringProperty(TerProperty::FieldInstruction);
            const QString text = fieldNames ? fieldName(inst) : pageFieldValue(inst, page, pageCount);
            if (inst.isEmpty() || text.isEmpty()) continue;
            if (!fields.empty() && fields.back().to == f.position() && fields.back().text == text) {
                fields.back().to = f.position() + f.length();
                continue;
            }
            fields.push_back({f.position(), f.position() + f.length(), f.charFormat(), text});
        }
    }
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        QTextCursor c(part);
        c.setPosition(it->from);
        c.setPosition(it->to, QTextCursor::KeepAnchor);
        if (c.selectedText() != it->text) c.insertText(it->text, it->format);
    }
}

namespace {

// A field's result in a paragraph of the body: its adjacent pieces of one instruction together.
struct BodyField {
    int from = 0, to = 0; // document positions
    QTextCharFormat format;
    QString instruction, text;
};

template <typename F> void forFieldsOf(const QTextBlock& b, F&& visit) {
    BodyField run;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QString inst = f.charFormat().stringProperty(TerProperty::FieldInstruction);
        if (!run.instruction.isEmpty() && inst == run.instruction && run.to == f.position()) {
            run.to += f.length();
            run.text += f.text();
            continue;
        }
        if (!run.instruction.isEmpty() && !visit(run)) return;
        run = BodyField();
        if (inst.isEmpty()) continue;
        run = {f.position(), f.position() + f.length(), f.charFormat(), inst, f.text()};
    }
    if (!run.instruction.isEmpty()) visit(run);
}

// What a field of the body shows in the editor's view.
QString shownText(const TerEditor* editor, const QTextBlock& b, const BodyField& field) {
    if (editor->showFieldNames()) return fieldName(field.instruction);
    if (!editor->pageMode()) return field.text;
    const QTextDocument* doc = editor->bodyDocument();
    const int count = std::max(1, doc->pageCount());
    const double pageH = editor->pageRecord().heightTwips / kTwipsPerPixel;
    double y = doc->documentLayout()->blockBoundingRect(b).top();
    if (const QTextLayout* l = b.layout()) {
        const QTextLine line = l->lineForTextPosition(field.from - b.position());
        if (line.isValid()) y += line.y();
    }
    const int page = pageH > 0 ? std::clamp(int(std::floor(y / pageH)), 0, count - 1) + 1 : 1;
    const QString value = pageFieldValue(field.instruction, page, count);
    return value.isEmpty() ? field.text : value;
}

void paintField(const TerEditor* editor, QPainter* painter, const QTextBlock& b, const BodyField& field) {
    const QTextLayout* l = b.layout();
    if (!l || l->lineCount() == 0) return;
    const int start = field.from - b.position();
    const QTextLine line = l->lineForTextPosition(start);
    if (!line.isValid()) return;
    const int end = std::min(field.to - b.position(), line.textStart() + line.textLength());
    double x1 = line.cursorToX(start), x2 = line.cursorToX(end);
    if (x2 < x1) std::swap(x1, x2);
    if (x2 - x1 < 0.01) return; // not shown (hidden text)
    const QString shown = shownText(editor, b, field);
    if (shown == field.text) return;
    const QTextDocument* doc = editor->bodyDocument();
    QTextLayout text(shown, doc->defaultFont());
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = int(shown.size());
    range.format = field.format;
    text.setFormats({range});
    text.beginLayout();
    QTextLine shownLine = text.createLine();
    text.endLayout();
    if (!shownLine.isValid()) return;
    const QPointF origin = doc->documentLayout()->blockBoundingRect(b).topLeft() + editor->bodyItem()->pos();
    const QRectF box(origin.x() + x1, origin.y() + line.y(), std::max(x2 - x1, shownLine.naturalTextWidth()),
                     line.height());
    const QTextCursor caret = editor->bodyItem()->textCursor();
    const bool selected =
        caret.hasSelection() && caret.selectionStart() < field.to && caret.selectionEnd() > field.from;
    painter->save();
    QColor ink = editor->bodyItem()->defaultTextColor();
    if (selected) {
        painter->fillRect(box, editor->palette().brush(QPalette::Highlight));
        ink = editor->palette().color(QPalette::HighlightedText);
        range.format.setForeground(ink);
        text.setFormats({range});
    } else {
        const QBrush bg = field.format.background();
        painter->fillRect(box, bg.style() != Qt::NoBrush ? bg : QBrush(Qt::white));
    }
    painter->setPen(ink);
    text.draw(painter, QPointF(box.left(), origin.y() + line.y() + line.ascent() - shownLine.ascent()));
    painter->restore();
}

// Draws a part's text in a box of the given width with its top left corner at topLeft; returns
// its height.
double draw(QPainter* painter, QTextDocument* part, QPointF topLeft, double width, double maxHeight) {
    part->setTextWidth(width);
    const double h = part->size().height();
    painter->save();
    painter->translate(topLeft);
    part->drawContents(painter, QRectF(0, 0, width, std::min(h, maxHeight)));
    painter->restore();
    return h;
}

} // namespace

QString pageFieldValue(const QString& instruction, int page, int pageCount) {
    const QString name = instruction.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
    if (name == QLatin1String("PAGE")) return QString::number(page);
    if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SECTIONPAGES"))
        return QString::number(pageCount);
    return {};
}

QString fieldName(const QString& instruction) {
    return u'{' + instruction.simplified() + u'}';
}

std::unique_ptr<QTextDocument> headerOfPage(const QTextDocument* body, int page, int pageCount,
                                            bool fieldNames) {
    return filled(DocumentParts::headerForPage(body, page), page, pageCount, fieldNames);
}

std::unique_ptr<QTextDocument> footerOfPage(const QTextDocument* body, int page, int pageCount,
                                            bool fieldNames) {
    return filled(DocumentParts::footerForPage(body, page), page, pageCount, fieldNames);
}

QString shownFieldText(const TerEditor* editor, int position) {
    // The fields of a part being edited keep their result while it is edited.
    if (!editor || editor->document() != editor->bodyDocument()) return {};
    const QTextBlock b = editor->document()->findBlock(position);
    QString shown;
    if (b.isValid())
        forFieldsOf(b, [&](const BodyField& f) {
            if (position < f.from || position >= f.to) return true;
            shown = shownText(editor, b, f);
            return false;
        });
    return shown;
}

void paintBodyFields(const TerEditor* editor, QPainter* painter, const QRectF& sceneRect) {
    if (!editor || !painter || (!editor->pageMode() && !editor->showFieldNames())) return;
    const QTextDocument* doc = editor->bodyDocument();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QRectF rect = sceneRect.translated(-editor->bodyItem()->pos());
    const int first = layout->hitTest(rect.topLeft(), Qt::FuzzyHit);
    if (first < 0) return;
    for (QTextBlock b = doc->findBlock(first); b.isValid(); b = b.next()) {
        if (layout->blockBoundingRect(b).top() > rect.bottom()) break;
        forFieldsOf(b, [&](const BodyField& f) {
            paintField(editor, painter, b, f);
            return true;
        });
    }
}

namespace {

// A page's measures in layout pixels.
struct PageGeometry {
    explicit PageGeometry(const TerEditor::PageRecord& r)
        : width(r.widthTwips / kTwipsPerPixel), height(r.heightTwips / kTwipsPerPixel),
          left(r.leftTwips / kTwipsPerPixel), top(r.topTwips / kTwipsPerPixel),
          bottom(r.bottomTwips / kTwipsPerPixel), edge(kEdgeDistanceTwips / kTwipsPerPixel),
          textWidth(std::max(width - left - r.rightTwips / kTwipsPerPixel, 20.0)) {}
    double width, height, left, top, bottom, edge, textWidth;
};

double heightAt(QTextDocument* part, double width) {
    if (part->textWidth() != width) part->setTextWidth(width);
    return part->size().height();
}

} // namespace

std::vector<PlacedPart> placedParts(const QTextDocument* body, const TerEditor::PageRecord& record, int k,
                                    int count) {
    std::vector<PlacedPart> out;
    const DocumentParts* parts = DocumentParts::of(body);
    const PageGeometry g(record);
    if (!parts || g.height <= 0 || k < 0 || k >= count) return out;
    if (QTextDocument* header = DocumentParts::headerForPage(body, k + 1)) {
        PlacedPart p;
        p.role = PlacedPart::Header;
        p.kind = DocumentParts::kindForPage(body, k + 1, true);
        p.text = header;
        p.maxHeight = g.height / 3;
        p.rect = QRectF(g.left, g.edge, g.textWidth, std::min(heightAt(header, g.textWidth), p.maxHeight));
        out.push_back(p);
    }
    if (QTextDocument* footer = DocumentParts::footerForPage(body, k + 1)) {
        PlacedPart p;
        p.role = PlacedPart::Footer;
        p.kind = DocumentParts::kindForPage(body, k + 1, false);
        p.text = footer;
        // The footer grows upwards from its distance to the paper's bottom edge.
        const double h = std::min(heightAt(footer, g.textWidth), g.height / 3);
        p.maxHeight = h;
        p.rect = QRectF(g.left, g.height - g.edge - h, g.textWidth, h);
        out.push_back(p);
    }
    // The notes follow the body's last line, as far as its page reaches.
    if (parts->notes().empty()) return out;
    const QRectF end = body->documentLayout()->blockBoundingRect(body->lastBlock());
    const int endPage = std::clamp(int(std::floor(end.bottom() / g.height)), 0, count - 1);
    if (endPage != k) return out;
    double y = end.bottom() + 12 - k * g.height;
    const double limit = g.height - g.bottom;
    for (const DocumentParts::Note& n : parts->notes()) {
        if (!n.text || y >= limit) break;
        PlacedPart p;
        p.role = PlacedPart::Note;
        p.noteId = n.id;
        p.text = n.text;
        const double h = heightAt(n.text, g.textWidth);
        p.maxHeight = limit - y;
        p.rect = QRectF(g.left, y, g.textWidth, std::min(h, p.maxHeight));
        out.push_back(p);
        y += h;
    }
    return out;
}

bool partAt(const QTextDocument* body, const TerEditor::PageRecord& record, int k, int count, QPointF point,
            PlacedPart* found) {
    const PageGeometry g(record);
    if (!body || !found || g.height <= 0 || k < 0 || k >= count) return false;
    if (point.x() < 0 || point.x() >= g.width || point.y() < 0 || point.y() >= g.height) return false;
    for (const PlacedPart& p : placedParts(body, record, k, count)) {
        if (!p.rect.contains(point)) continue;
        *found = p;
        return true;
    }
    // The margins above and below the body are where the header and the footer go.
    const bool header = point.y() < g.top;
    if (!header && point.y() < g.height - g.bottom) return false;
    PlacedPart p;
    p.role = header ? PlacedPart::Header : PlacedPart::Footer;
    p.kind = DocumentParts::kindForPage(body, k + 1, header);
    const DocumentParts* parts = DocumentParts::of(body);
    p.text = parts ? parts->part(DocumentParts::Kind(p.kind)) : nullptr;
    p.maxHeight = g.height / 3;
    p.rect =
        header ? QRectF(g.left, g.edge, g.textWidth, 0) : QRectF(g.left, g.height - g.edge, g.textWidth, 0);
    *found = p;
    return true;
}

double draftPartHeight(const QTextDocument* body, double width, bool footer, bool fieldNames) {
    const int count = std::max(1, body ? body->pageCount() : 1);
    auto part = footer ? footerOfPage(body, 1, count, fieldNames) : headerOfPage(body, 1, count, fieldNames);
    if (!part) return 0;
    part->setTextWidth(width);
    return part->size().height();
}

void paintDraftParts(QPainter* painter, const QTextDocument* body, QPointF headerTopLeft, double width,
                     double textBottom, int pageCount, bool fieldNames) {
    if (!painter || !body) return;
    const int count = std::max(1, pageCount);
    QPen line(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine);
    if (auto header = headerOfPage(body, 1, count, fieldNames)) {
        const double h = draw(painter, header.get(), headerTopLeft, width, 1e9);
        painter->save();
        painter->setPen(line);
        const QPointF at = headerTopLeft + QPointF(0, h + kDraftBand / 2);
        painter->drawLine(at, at + QPointF(width, 0));
        painter->restore();
    }
    if (auto footer = footerOfPage(body, 1, count, fieldNames)) {
        const QPointF at(headerTopLeft.x(), textBottom + kDraftBand / 2);
        painter->save();
        painter->setPen(line);
        painter->drawLine(at, at + QPointF(width, 0));
        painter->restore();
        draw(painter, footer.get(), QPointF(headerTopLeft.x(), textBottom + kDraftBand), width, 1e9);
    }
}

void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& record,
                QPointF origin, const QRectF& sceneRect, const PaintOptions& options) {
    if (!DocumentParts::of(body) || !painter) return;
    const PageGeometry g(record);
    if (g.height <= 0) return;
    const int count = std::max(1, body->pageCount());
    const int first = std::clamp(int(std::floor((sceneRect.top() - origin.y()) / g.height)), 0, count - 1);
    const int last = std::clamp(int(std::floor((sceneRect.bottom() - origin.y()) / g.height)), 0, count - 1);
    for (int k = first; k <= last; ++k) {
        const QPointF paper = origin + QPointF(0, k * g.height);
        bool notesBegun = false;
        for (const PlacedPart& p : placedParts(body, record, k, count)) {
            if (p.text == options.edited && k == options.editedPage) continue;
            if (p.role == PlacedPart::Note && !notesBegun) {
                notesBegun = true;
                painter->save();
                painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
                const QPointF from = paper + QPointF(g.left, p.rect.top() - 6);
                painter->drawLine(from, from + QPointF(g.textWidth / 3, 0));
                painter->restore();
            }
            if (auto copy = filled(p.text, k + 1, count, options.fieldNames))
                draw(painter, copy.get(), paper + p.rect.topLeft(), g.textWidth, p.maxHeight);
        }
    }
}

} // namespace TerPageParts
