/*
 * Fills in page fields, paints field results over the body's text, and places headers, footers,
 * footnotes and endnotes on each page. partsOnPage is the centre: for one page it gives, in
 * document coordinates, the header and footer (drawn from copies that ShownParts keeps beside the
 * body), the footnotes whose marks stand on that page, and the endnotes on the page where the body
 * ends. placedParts and partAt turn its boxes into page coordinates for editing and hit tests;
 * paintPages draws them. TerNotes supplies the marks in text order, and noteOfNumber gives each
 * note's copy with its number filled in.
 */
#include "terpageparts.h"

#include "formats/documentparts.h"
#include "ternotes.h"
#include "textproperties.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace TerPageParts {
namespace {

// Twips to layout pixels: 1440 twips an inch over 96 pixels an inch, so a page 15840 twips high is
// 1056 pixels.
constexpr double kTwipsPerPixel = 15;

// A clone of the part that the caller owns, with the part's default font set on it and its page
// fields filled for this page; null when there is no part.
std::unique_ptr<QTextDocument> filled(const QTextDocument* part, int page, int pageCount, bool fieldNames) {
    if (!part) return nullptr;
    std::unique_ptr<QTextDocument> copy(part->clone());
    copy->setDefaultFont(part->defaultFont());
    fillPageFields(copy.get(), page, pageCount, fieldNames);
    return copy;
}

} // namespace

// Gathers the field runs first and edits afterwards, so walking the fragments never meets a
// fragment that an edit has just changed.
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
            // Fields other than PAGE, NUMPAGES and SECTIONPAGES have no page value and keep their
            // stored result. With fieldNames every field gets its name, because fieldName is never
            // empty.
            if (inst.isEmpty() || text.isEmpty()) continue;
            // A result split over fragments of different formats is one run: "1" at 10..11 and "2"
            // at 11..12, both showing "12", become one run 10..12 that is replaced once.
            if (!fields.empty() && fields.back().to == f.position() && fields.back().text == text) {
                fields.back().to = f.position() + f.length();
                continue;
            }
            fields.push_back({f.position(), f.position() + f.length(), f.charFormat(), text});
        }
    }
    // Replaces from the last run to the first, so the positions gathered for the earlier runs stay
    // where they were.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        QTextCursor c(part);
        c.setPosition(it->from);
        c.setPosition(it->to, QTextCursor::KeepAnchor);
        // A run that already shows its text is not edited, so the part sees no contents change.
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

// Calls visit once for each run of touching fragments that share one field instruction, in text
// order. Two fields of the same instruction that touch are seen as one. When visit returns false
// the walk stops and the open run is dropped.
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
        // Any fragment that ends a run, field or not, hands the finished run to visit before a new
        // one starts.
        if (!run.instruction.isEmpty() && !visit(run)) return;
        run = BodyField();
        if (inst.isEmpty()) continue;
        run = {f.position(), f.position() + f.length(), f.charFormat(), inst, f.text()};
    }
    if (!run.instruction.isEmpty()) visit(run);
}

// What a field of the body shows in the editor's view.
QString shownText(const TerEditor* editor, const QTextBlock& b, const BodyField& field) {
    // Names are shown in both views; page values follow the view.
    if (editor->showFieldNames()) return fieldName(field.instruction);
    if (!editor->pageMode()) {
        int page = 1, count = 1;
        // The draft view has no real pages, so the editor supplies the field's page and count.
        editor->draftPageOf(field.from, &page, &count);
        const QString value = pageFieldValue(field.instruction, page, count);
        // A field with no page value shows its stored result.
        return value.isEmpty() ? field.text : value;
    }
    const QTextDocument* doc = editor->bodyDocument();
    const int count = std::max(1, doc->pageCount());
    const double pageH = editor->pageRecord().heightTwips / kTwipsPerPixel;
    // The field's own line decides its page, not its paragraph's top, because a paragraph can span
    // two pages.
    double y = doc->documentLayout()->blockBoundingRect(b).top();
    if (const QTextLayout* l = b.layout()) {
        const QTextLine line = l->lineForTextPosition(field.from - b.position());
        if (line.isValid()) y += line.y();
    }
    // The page is its line's y over the page height, clamped to the page count: y 2500 with pageH
    // 1056 gives floor(2.37) = 2, which is page 3. A zero page height gives page 1.
    const int page = pageH > 0 ? std::clamp(int(std::floor(y / pageH)), 0, count - 1) + 1 : 1;
    const QString value = pageFieldValue(field.instruction, page, count);
    return value.isEmpty() ? field.text : value;
}

// Draws the shown text over the stored result where they differ, on the field's first line only,
// since end is clipped to that line's end. The box is as wide as the wider of the two, so a longer
// value covers the stored digits fully.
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
    // When the stored text already matches what is shown, Qt's own paint is left alone.
    if (shown == field.text) return;
    const QTextDocument* doc = editor->bodyDocument();
    // A one-line layout of the shown text in the field's format, resolved against the body's
    // default font.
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
    // The block's top left in scene coordinates: the layout's rectangle plus the body item's
    // position.
    const QPointF origin = doc->documentLayout()->blockBoundingRect(b).topLeft() + editor->bodyItem()->pos();
    const QRectF box(origin.x() + x1, origin.y() + line.y(), std::max(x2 - x1, shownLine.naturalTextWidth()),
                     line.height());
    const QTextCursor caret = editor->bodyItem()->textCursor();
    // Any overlap between the caret's selection and the field paints the whole field as selected.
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
        // The field's background, or white when it has none, covers the stored text beneath.
        painter->fillRect(box, bg.style() != Qt::NoBrush ? bg : QBrush(Qt::white));
    }
    painter->setPen(ink);
    // Lines the shown text's baseline up with the body line's baseline: the line's ascent less the
    // shown line's ascent.
    text.draw(painter, QPointF(box.left(), origin.y() + line.y() + line.ascent() - shownLine.ascent()));
    painter->restore();
}

} // namespace

// Only the instruction's first word counts, in any case: "page \* Arabic" gives the page number.
// An empty result means the field is not a page field, and the callers test for exactly that.
QString pageFieldValue(const QString& instruction, int page, int pageCount) {
    const QString name = instruction.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
    if (name == QLatin1String("PAGE")) return QString::number(page);
    if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SECTIONPAGES"))
        return QString::number(pageCount);
    return {};
}

// Whitespace is collapsed: "  PAGE   \* MERGEFORMAT " shows as "{PAGE \* MERGEFORMAT}".
QString fieldName(const QString& instruction) {
    return u'{' + instruction.simplified() + u'}';
}

namespace {

// The headers and footers as drawn on the pages: copies with their page fields filled in, laid out
// at the text width. A key in the body repaints its page, and copying a header and laying it out
// again at every paint costs more than the key where the header is large (a table of hundreds of
// rows). The copies are kept beside the body until their part changes; a part without page fields
// has one copy for every page.
class ShownParts : public QObject {
public:
    // Exactly one per body, found again as a direct child by its object name. It is made on the
    // first call and parented to the body, so it is deleted with the body; the const_cast exists
    // only for that parenting.
    static ShownParts* of(const QTextDocument* body) {
        auto* doc = const_cast<QTextDocument*>(body);
        if (auto* s = doc->findChild<ShownParts*>(name(), Qt::FindDirectChildrenOnly)) return s;
        return new ShownParts(doc);
    }

    // A font change, a contents change or the part's destruction drops every copy of that part.
    // The key takes one copy for all pages when names are shown or the part has no page fields,
    // and one per page and count otherwise. The width is set on the copy that is returned.
    std::shared_ptr<QTextDocument> shown(const QTextDocument* part, int page, int pageCount, bool fieldNames,
                                         double width) {
        if (!part) return nullptr;
        auto it = m_parts.find(part);
        if (it != m_parts.end() && it->second.font != part->defaultFont()) {
            forget(part);
            it = m_parts.end();
        }
        if (it == m_parts.end()) {
            Entry e;
            e.font = part->defaultFont();
            e.pageFields = hasPageFields(part);
            e.changed = connect(part, &QTextDocument::contentsChange, this, [this, part] { forget(part); });
            e.gone = connect(part, &QObject::destroyed, this, [this, part] { forget(part); });
            it = m_parts.emplace(part, std::move(e)).first;
        }
        Entry& e = it->second;
        const Key key = fieldNames     ? Key(0, 0, true)
                        : e.pageFields ? Key(page, pageCount, false)
                                       : Key(0, 0, false);
        // operator[] makes an empty slot for a new key, so the size checked below already counts
        // the copy about to be made.
        std::shared_ptr<QTextDocument>& copy = e.copies[key];
        if (!copy) {
            // Page fields of a long text make a copy for each page that is painted: only the last
            // few are kept.
            if (e.copies.size() > kMostCopies) {
                // Once a new key would make 33 copies, all of them are dropped and the call runs
                // again on an empty map; that call then keeps one copy.
                e.copies.clear();
                return shown(part, page, pageCount, fieldNames, width);
            }
            copy.reset(filled(part, page, pageCount, fieldNames).release());
        }
        // The copy is shared: a caller that still holds it keeps it alive after forget drops its
        // entry.
        if (copy->textWidth() != width) copy->setTextWidth(width);
        return copy;
    }

private:
    using Key = std::tuple<int, int, bool>;
    struct Entry {
        QFont font;
        bool pageFields = false;
        QMetaObject::Connection changed, gone;
        std::map<Key, std::shared_ptr<QTextDocument>> copies;
    };
    static constexpr size_t kMostCopies = 32;

    explicit ShownParts(QTextDocument* body) : QObject(body) { setObjectName(name()); }
    static QString name() { return QStringLiteral("shownParts"); }

    // Disconnects both signals before erasing, so that a later change to the part reaches no entry
    // that is gone.
    void forget(const QTextDocument* part) {
        auto it = m_parts.find(part);
        if (it == m_parts.end()) return;
        disconnect(it->second.changed);
        disconnect(it->second.gone);
        m_parts.erase(it);
    }

    // Any fragment whose instruction has a page value makes the part page-dependent; the values 1
    // and 1 serve only as a test.
    static bool hasPageFields(const QTextDocument* part) {
        for (QTextBlock b = part->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QString inst = it.fragment().charFormat().stringProperty(TerProperty::FieldInstruction);
                if (!inst.isEmpty() && !pageFieldValue(inst, 1, 1).isEmpty()) return true;
            }
        return false;
    }

    // Keyed by the part's address. The destroyed connection erases an entry before that address
    // can belong to another document.
    std::map<const QTextDocument*, Entry> m_parts;
};

// null when there is no part. Otherwise the copy is kept and shared, unlike the caller-owned
// copies that headerOfPage and footerOfPage make.
std::shared_ptr<QTextDocument> shownPart(const QTextDocument* body, const QTextDocument* part, int page,
                                         int pageCount, bool fieldNames, double width) {
    return part ? ShownParts::of(body)->shown(part, page, pageCount, fieldNames, width) : nullptr;
}

} // namespace

std::unique_ptr<QTextDocument> headerOfPage(const QTextDocument* body, int page, int pageCount,
                                            bool fieldNames) {
    return filled(DocumentParts::headerForPage(body, page), page, pageCount, fieldNames);
}

std::unique_ptr<QTextDocument> footerOfPage(const QTextDocument* body, int page, int pageCount,
                                            bool fieldNames) {
    return filled(DocumentParts::footerForPage(body, page), page, pageCount, fieldNames);
}

// Empty when the position lies in no field. Parts edited in place keep their stored results, so
// there it is empty too.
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

// Adds letter spacing to each field, so that Qt's line breaking already leaves room for the widest
// value painted over it. Example: a stored "1" 7 px wide with a last page count of 120 gives "120"
// at 21 px; the extra 14 px over one character adds 14 px of spacing. Ranges are relative to the
// block.
void fieldDisplayRanges(const TerEditor* editor, const QTextBlock& block,
                        QList<QTextLayout::FormatRange>* ranges) {
    if (!editor || block.document() != editor->bodyDocument()) return;
    forFieldsOf(block, [&](const BodyField& f) {
        // Hidden fields take no room; empty ones have no characters to spread the spacing over.
        if (f.format.boolProperty(TerProperty::Hidden) || f.text.isEmpty()) return true;
        QString widest;
        if (editor->showFieldNames()) {
            widest = fieldName(f.instruction);
        } else {
            // Page fields show numbers up to the page count: room for its digits is room for all.
            // The count is the one last found; counting here would lay out the whole text.
            const int count = std::max(1, editor->lastPageCount());
            widest = pageFieldValue(f.instruction, count, count);
        }
        if (widest.isEmpty()) return true;
        const QFont font = f.format.font().resolve(block.document()->defaultFont());
        const QFontMetricsF fm(font);
        const double extra = fm.horizontalAdvance(widest) - fm.horizontalAdvance(f.text);
        // Half a pixel or less is not worth a range.
        if (extra <= 0.5) return true;
        QTextCharFormat wide;
        wide.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // Builds on any spacing the field already has, spread evenly over its characters.
        wide.setFontLetterSpacing(f.format.fontLetterSpacing() + extra / double(f.text.size()));
        ranges->append({f.from - block.position(), f.to - f.from, wide});
        return true;
    });
}

// Paints field values over the body within sceneRect, for paragraphs from the first that reaches
// its top down to the first whose top lies below its bottom.
void paintBodyFields(const TerEditor* editor, QPainter* painter, const QRectF& sceneRect) {
    if (!editor || !painter) return;
    const QTextDocument* doc = editor->bodyDocument();
    // Most texts have no field at all: their formats say so without a look at the text.
    bool anyField = false;
    // The check runs over every format the document holds, used or not.
    for (const QTextFormat& f : doc->allFormats())
        anyField = anyField || (f.isCharFormat() && f.hasProperty(TerProperty::FieldInstruction));
    if (!anyField) return;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // Into the body document's coordinates.
    const QRectF rect = sceneRect.translated(-editor->bodyItem()->pos());
    // Qt's hit test would walk every paragraph below a point in a margin.
    for (QTextBlock b = TerEditor::firstBlockReaching(doc, rect.top()); b.isValid(); b = b.next()) {
        if (layout->blockBoundingRect(b).top() > rect.bottom()) break;
        forFieldsOf(b, [&](const BodyField& f) {
            paintField(editor, painter, b, f);
            return true;
        });
    }
}

// A clone of the note's text with its number shown; null when there is no such note or it has no
// text. When number is 0 or less, the clone is returned unchanged.
std::unique_ptr<QTextDocument> noteOfNumber(const QTextDocument* body, int id, int number) {
    const DocumentParts* parts = DocumentParts::of(body);
    const DocumentParts::Note* note = parts ? parts->note(id) : nullptr;
    if (!note || !note->text) return nullptr;
    std::unique_ptr<QTextDocument> copy(note->text->clone());
    copy->setDefaultFont(note->text->defaultFont());
    if (number <= 0) return copy;
    // The note's own number, where it is a number (a mark of the writer's own stays as it is).
    const QString shown = QString::number(number);
    std::vector<std::pair<int, int>> runs;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Only fragments marked as this note's reference, and made of digits alone, are
            // renumbered: "12" with number 3 becomes "3", while "*" is left.
            if (f.charFormat().intProperty(TerProperty::NoteReference) != id) continue;
            bool digits = !f.text().isEmpty();
            for (QChar c : f.text())
                digits = digits && c.isDigit();
            if (digits && f.text() != shown) runs.emplace_back(f.position(), f.length());
        }
    // Replaces from the last run to the first so earlier positions stay valid; the cursor's format
    // keeps the run's own look.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        QTextCursor c(copy.get());
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.insertText(shown, c.charFormat());
    }
    return copy;
}

// The room at a page's foot: the separator gap plus all the footnotes' heights, at most two thirds
// of the text area. For heights 40 and 60 in a text area 900 high, that is 100 plus the gap, well
// under the cap of 600.
double footnoteRoom(const std::vector<double>& heights, double textHeight) {
    if (heights.empty()) return 0;
    double sum = kNoteSeparatorGap;
    for (double h : heights)
        sum += h;
    return std::min(sum, textHeight * 2 / 3);
}

// The parts of page k (0-based), in the order header, footer, footnotes, endnotes, with boxes in
// document coordinates. Headers and footers take at most a third of the page. Notes are skipped
// when the body has no TerNotes or no notes. A part cut short is marked as cut.
std::vector<PartPlace> partsOnPage(const QTextDocument* body, const TerEditor::PageRecord& record, int k,
                                   int count, const PageOptions& options) {
    std::vector<PartPlace> out;
    const DocumentParts* parts = DocumentParts::of(body);
    if (!parts || k < 0) return out;
    const double pageW = record.widthTwips / kTwipsPerPixel;
    const double pageH = record.heightTwips / kTwipsPerPixel;
    const double left = record.leftTwips / kTwipsPerPixel;
    const double right = record.rightTwips / kTwipsPerPixel;
    const double top = record.topTwips / kTwipsPerPixel;
    const double bottom = record.bottomTwips / kTwipsPerPixel;
    const double edge = kEdgeDistanceTwips / kTwipsPerPixel;
    // A text width of at least 20 pixels, even when the margins leave less.
    const double width = std::max(pageW - left - right, 20.0);
    if (pageH <= 0) return out;
    // Pages stack down the document: with pageH 1056, page k = 2 starts at y 2112.
    const double paperTop = k * pageH;
    auto place = [&](PartPlace::Kind kind, const QTextDocument* source,
                     std::unique_ptr<QTextDocument> shown) {
        PartPlace p;
        p.kind = kind;
        p.source = source;
        shown->setTextWidth(width);
        p.box = QRectF(left, 0, width, shown->size().height());
        p.shown = std::move(shown);
        return p;
    };
    // Headers and footers are drawn from the copies kept for their pages.
    auto placeKept = [&](PartPlace::Kind kind, const QTextDocument* source) {
        PartPlace p;
        p.kind = kind;
        p.source = source;
        p.shown = shownPart(body, source, k + 1, count, options.fieldNames, width);
        p.box = QRectF(left, 0, width, p.shown->size().height());
        return p;
    };
    if (const QTextDocument* header = DocumentParts::headerForPage(body, k + 1)) {
        PartPlace p = placeKept(PartPlace::Header, header);
        p.cut = p.box.height() > pageH / 3;
        p.box.setHeight(std::min(p.box.height(), pageH / 3));
        p.box.moveTop(paperTop + edge);
        out.push_back(std::move(p));
    }
    if (const QTextDocument* footer = DocumentParts::footerForPage(body, k + 1)) {
        PartPlace p = placeKept(PartPlace::Footer, footer);
        p.cut = p.box.height() > pageH / 3;
        p.box.setHeight(std::min(p.box.height(), pageH / 3));
        // The footer sits with its bottom at the edge distance above the paper's foot.
        p.box.moveTop(paperTop + pageH - edge - p.box.height());
        out.push_back(std::move(p));
    }
    TerNotes* notes = TerNotes::of(body);
    if (!notes || parts->notes().empty()) return out;
    QAbstractTextDocumentLayout* layout = body->documentLayout();
    const double textBottom = paperTop + pageH - bottom;
    const double textHeight = std::max(pageH - top - bottom, 20.0);
    // Footnotes whose marks stand on this page, stacked up from the foot of its text area.
    double footTop = textBottom;
    if (options.footnotes) {
        std::vector<PartPlace> feet;
        std::vector<double> heights;
        // The marks stand in text order: only those from the paragraph that reaches the page's
        // top to the one that starts below it are looked at (a long text has thousands).
        const std::vector<TerNotes::Mark>& marks = notes->marks();
        // Marks from the paragraph that reaches the page's top up to the end of the one that
        // reaches its bottom. INT_MAX stands for the end of the body when no paragraph reaches
        // that far.
        const QTextBlock firstBlock = TerEditor::firstBlockReaching(body, paperTop);
        const QTextBlock lastBlock = TerEditor::firstBlockReaching(body, paperTop + pageH);
        const int fromPos = firstBlock.isValid() ? firstBlock.position() : 0;
        const int toPos = lastBlock.isValid() ? lastBlock.position() + lastBlock.length() : INT_MAX;
        // The binary search relies on marks() being in text order.
        auto first = std::lower_bound(marks.begin(), marks.end(), fromPos,
                                      [](const TerNotes::Mark& m, int pos) { return m.position < pos; });
        for (auto mark = first; mark != marks.end() && mark->position < toPos; ++mark) {
            const TerNotes::Mark& m = *mark;
            if (m.endnote) continue;
            const QTextBlock b = body->findBlock(m.position);
            if (!b.isValid() || !b.layout()) continue;
            double y = layout->blockBoundingRect(b).top();
            const QTextLine line = b.layout()->lineForTextPosition(m.position - b.position());
            if (line.isValid()) y += line.y();
            // Paragraphs at either end can span two pages: the mark's own line decides its page.
            if (int(std::floor(y / pageH)) != k) continue;
            auto shown = noteOfNumber(body, m.id, m.number);
            if (!shown) continue;
            PartPlace p = place(PartPlace::Footnote, parts->note(m.id)->text, std::move(shown));
            p.noteId = m.id;
            heights.push_back(p.box.height());
            feet.push_back(std::move(p));
        }
        if (!feet.empty()) {
            // The room is capped, so the notes may not all fit. They are stacked from just below
            // the separator; the one that reaches the text's foot is cut, and those after it are
            // not placed.
            footTop = textBottom - footnoteRoom(heights, textHeight);
            double y = footTop + kNoteSeparatorGap;
            for (PartPlace& p : feet) {
                if (y >= textBottom) break;
                p.box.moveTop(y);
                if (y + p.box.height() > textBottom) {
                    p.box.setHeight(textBottom - y);
                    p.cut = true;
                }
                y += p.box.height();
                out.push_back(std::move(p));
            }
        }
    }
    // The endnotes follow the body's last line, as far as its page reaches.
    if (options.endnotes) {
        const QRectF end = layout->blockBoundingRect(body->lastBlock());
        // The page of the body's last line, taken half a pixel up, so a body that ends exactly on
        // a boundary belongs to the page above: a bottom of 2112 with pageH 1056 gives 2111.5 /
        // 1056, which is page 1.
        const int endPage =
            std::clamp(int(std::floor(std::max(end.bottom() - 0.5, 0.0) / pageH)), 0, count - 1);
        if (endPage != k) return out;
        // Endnotes start a gap below the body's end, but never above the page's top margin.
        double y = std::max(end.bottom(), paperTop + top) + kNoteSeparatorGap;
        for (const TerNotes::Mark& m : notes->marks()) {
            if (!m.endnote) continue;
            auto shown = noteOfNumber(body, m.id, m.number);
            if (!shown) continue;
            // Out of room above the footnotes: the last endnote placed is marked cut, and the rest
            // are not shown on this page.
            if (y >= footTop) {
                if (!out.empty() && out.back().kind == PartPlace::Endnote) out.back().cut = true;
                break;
            }
            PartPlace p = place(PartPlace::Endnote, parts->note(m.id)->text, std::move(shown));
            p.noteId = m.id;
            p.box.moveTop(y);
            if (y + p.box.height() > footTop) {
                p.box.setHeight(footTop - y);
                p.cut = true;
            }
            y += p.box.height();
            out.push_back(std::move(p));
        }
    }
    return out;
}

namespace {

// A page's measures in layout pixels.
struct PageGeometry {
    // Converts every twip measure to pixels once. The text width is at least 20 pixels.
    explicit PageGeometry(const TerEditor::PageRecord& r)
        : width(r.widthTwips / kTwipsPerPixel), height(r.heightTwips / kTwipsPerPixel),
          left(r.leftTwips / kTwipsPerPixel), top(r.topTwips / kTwipsPerPixel),
          bottom(r.bottomTwips / kTwipsPerPixel), edge(kEdgeDistanceTwips / kTwipsPerPixel),
          textWidth(std::max(width - left - r.rightTwips / kTwipsPerPixel, 20.0)) {}
    double width, height, left, top, bottom, edge, textWidth;
};

// The notes' display switches as the document keeps them.
PageOptions pageOptionsOf(const QTextDocument* body, bool fieldNames) {
    PageOptions options;
    options.fieldNames = fieldNames;
    if (const TerNotes* notes = TerNotes::of(body)) {
        options.footnotes = notes->showFootnotes();
        options.endnotes = notes->showEndnotes();
    }
    return options;
}

} // namespace

// The top and bottom margins, each grown to fit the tallest header or footer of the first page and
// of a left and a right page, plus the edge distance. The part's share is capped at a third of the
// page, and the result is rounded up: an edge plus header of 75.2 needs 76, but a top margin of 96
// stays 96.
BodyRoom bodyRoom(const QTextDocument* body, const TerEditor::PageRecord& record) {
    const PageGeometry g(record);
    BodyRoom room{g.top, g.bottom};
    if (!DocumentParts::of(body) || g.height <= 0) return room;
    for (const bool header : {true, false}) {
        // The parts the pages print: the first page's, and those of a left and a right page.
        double tallest = 0;
        for (int page = 1; page <= 3; ++page) {
            QTextDocument* part =
                header ? DocumentParts::headerForPage(body, page) : DocumentParts::footerForPage(body, page);
            if (!part) continue;
            // The part as it is kept is laid out at the text width where it is edited too: Qt
            // keeps its layout, and measuring it again costs nothing.
            if (part->textWidth() != g.textWidth) part->setTextWidth(g.textWidth);
            tallest = std::max(tallest, part->size().height());
        }
        if (tallest <= 0) continue;
        // The layout puts the text at whole pixels: rounded down, the first line would start a
        // fraction of a pixel inside the header.
        const double reach = std::ceil(g.edge + std::min(tallest, g.height / 3));
        double& side = header ? room.top : room.bottom;
        side = std::max(side, reach);
    }
    return room;
}

// partsOnPage's parts for page k, in page coordinates and in the same order, each paired with the
// source part that editing changes. Field names are off, so the boxes match the page view.
// maxHeight is how far the part may grow: a header to a third of the page, a footer to its present
// height, and a note down to the text's foot.
std::vector<PlacedPart> placedParts(const QTextDocument* body, const TerEditor::PageRecord& record, int k,
                                    int count) {
    std::vector<PlacedPart> out;
    const PageGeometry g(record);
    if (!DocumentParts::of(body) || g.height <= 0 || k < 0 || k >= count) return out;
    // Where the parts go is partsOnPage's to say; this gives it in page coordinates, with the
    // part itself (not the copy that is drawn) for editing it.
    const double paperTop = k * g.height;
    const double textBottom = g.height - g.bottom;
    for (const PartPlace& place : partsOnPage(body, record, k, count, pageOptionsOf(body, false))) {
        PlacedPart p;
        p.text = const_cast<QTextDocument*>(place.source);
        p.rect = place.box.translated(0, -paperTop);
        switch (place.kind) {
        case PartPlace::Header:
            p.role = PlacedPart::Header;
            p.kind = DocumentParts::kindForPage(body, k + 1, true);
            p.maxHeight = g.height / 3;
            break;
        case PartPlace::Footer:
            p.role = PlacedPart::Footer;
            p.kind = DocumentParts::kindForPage(body, k + 1, false);
            p.maxHeight = p.rect.height();
            break;
        case PartPlace::Footnote:
        case PartPlace::Endnote:
            p.role = PlacedPart::Note;
            p.noteId = place.noteId;
            p.maxHeight = std::max(textBottom - p.rect.top(), p.rect.height());
            break;
        }
        if (p.text) out.push_back(p);
    }
    return out;
}

// The part under a point given in page coordinates. The first placed part whose box holds the
// point wins, so a header or footer comes before the notes. Otherwise a point in the top margin,
// or below the text area, yields an empty box at the edge distance for the page's header or
// footer, whose text is null when that part does not exist.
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
    // Points inside the text area, outside every note, are the body's.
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

namespace {

// Draws a part at width with its top left corner at topLeft, at most maxHeight of it; its height.
double draw(QPainter* painter, QTextDocument* part, QPointF topLeft, double width, double maxHeight) {
    if (part->textWidth() != width) part->setTextWidth(width);
    const double h = part->size().height();
    painter->save();
    painter->translate(topLeft);
    part->drawContents(painter, QRectF(0, 0, width, std::min(h, maxHeight)));
    painter->restore();
    return h;
}

} // namespace

// The draft view shows the first page's header or footer, with page fields as on page 1. Returns 0
// when that part does not exist.
double draftPartHeight(const QTextDocument* body, double width, bool footer, bool fieldNames) {
    const int count = std::max(1, body ? body->pageCount() : 1);
    const QTextDocument* source =
        footer ? DocumentParts::footerForPage(body, 1) : DocumentParts::headerForPage(body, 1);
    const auto part = shownPart(body, source, 1, count, fieldNames, width);
    return part ? part->size().height() : 0;
}

// The draft view stacks the parts around the text. The header goes at headerTopLeft with a dotted
// line half a band below it. The footer gets a line half a band below textBottom and starts a full
// band below. Neither is clipped.
void paintDraftParts(QPainter* painter, const QTextDocument* body, QPointF headerTopLeft, double width,
                     double textBottom, int pageCount, bool fieldNames) {
    if (!painter || !body) return;
    const int count = std::max(1, pageCount);
    QPen line(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine);
    if (const auto header =
            shownPart(body, DocumentParts::headerForPage(body, 1), 1, count, fieldNames, width)) {
        const double h = draw(painter, header.get(), headerTopLeft, width, 1e9);
        painter->save();
        painter->setPen(line);
        const QPointF at = headerTopLeft + QPointF(0, h + kDraftBand / 2);
        painter->drawLine(at, at + QPointF(width, 0));
        painter->restore();
    }
    if (const auto footer =
            shownPart(body, DocumentParts::footerForPage(body, 1), 1, count, fieldNames, width)) {
        const QPointF at(headerTopLeft.x(), textBottom + kDraftBand / 2);
        painter->save();
        painter->setPen(line);
        painter->drawLine(at, at + QPointF(width, 0));
        painter->restore();
        draw(painter, footer.get(), QPointF(headerTopLeft.x(), textBottom + kDraftBand), width, 1e9);
    }
}

// Paints the parts of every page that sceneRect reaches, with origin as the top left of the first
// page.
void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& record,
                QPointF origin, const QRectF& sceneRect, const PaintOptions& options) {
    if (!DocumentParts::of(body) || !painter || !body) return;
    const double pageH = record.heightTwips / kTwipsPerPixel;
    if (pageH <= 0) return;
    const PageOptions pageOptions = pageOptionsOf(body, options.fieldNames);
    const int count = std::max(1, body->pageCount());
    // Pages the rectangle touches, clamped to the page count: with origin y 0 and pageH 1056, a
    // rectangle from 1500 to 2500 covers pages 1 and 2.
    const int first = std::clamp(int(std::floor((sceneRect.top() - origin.y()) / pageH)), 0, count - 1);
    const int last = std::clamp(int(std::floor((sceneRect.bottom() - origin.y()) / pageH)), 0, count - 1);
    for (int k = first; k <= last; ++k) {
        bool separated = false;
        PartPlace::Kind previous = PartPlace::Header;
        for (const PartPlace& p : partsOnPage(body, record, k, count, pageOptions)) {
            const QRectF box = p.box.translated(origin);
            const bool note = p.kind == PartPlace::Footnote || p.kind == PartPlace::Endnote;
            painter->save();
            // The separator is drawn before the first note and again where footnotes give way to
            // endnotes. Each is a third of the note's width, half a gap above it.
            if (note && (!separated || previous != p.kind)) {
                // A short line between the body's text and the notes.
                painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
                const double y = box.top() - kNoteSeparatorGap / 2;
                painter->drawLine(QPointF(box.left(), y), QPointF(box.left() + box.width() / 3, y));
                separated = true;
            }
            previous = p.kind;
            // A part being edited in place is shown by its editor.
            if (p.source == options.edited && k == options.editedPage) {
                painter->restore();
                continue;
            }
            painter->translate(box.topLeft());
            // Only what the painted part reaches: a key repaints a line of the body, and a
            // header of hundreds of table rows would be drawn whole for it.
            const QRectF shownRect =
                QRectF(0, 0, box.width(), box.height()).intersected(sceneRect.translated(-box.topLeft()));
            if (!shownRect.isEmpty()) p.shown->drawContents(painter, shownRect);
            if (p.cut) {
                // The part goes on beyond its room: an ellipsis at the end of what is shown.
                painter->setPen(QColor(0x80, 0x80, 0x80));
                // Drawn at the bottom right of the part's box.
                painter->drawText(QRectF(0, 0, box.width(), box.height()), Qt::AlignRight | Qt::AlignBottom,
                                  QStringLiteral("\u2026"));
            }
            painter->restore();
        }
    }
}

} // namespace TerPageParts
