#include "formats/formatmodel.h"

#include "formats/documentparts.h"
#include "formats/picturedata.h"
#include "textproperties.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <functional>
#include <map>
#include <set>

namespace FormatModel {
namespace {

struct Extractor {
    const QTextDocument* doc;
    Document* out;
    QHash<const QTextList*, int> lists;
    std::set<QString> imageNames;

    void image(const QString& name) {
        if (!imageNames.insert(name).second) return;
        const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(name));
        QImage img;
        if (v.userType() == QMetaType::QImage) {
            img = v.value<QImage>();
        } else if (v.userType() == QMetaType::QPixmap) {
            img = v.value<QPixmap>().toImage();
        } else if (v.userType() == QMetaType::QByteArray) {
            img.loadFromData(v.toByteArray());
        }
        out->images.emplace_back(name, img);
        const QByteArray source = PictureData::sourceOf(doc, name);
        if (!source.isEmpty()) out->imageSources.emplace_back(name, source);
    }

    Paragraph paragraph(const QTextBlock& block) {
        Paragraph p;
        p.format = withoutObjectProperties(block.blockFormat()).toBlockFormat();
        // A page break kept for the footnotes' room is layout of this page view, not the text's.
        if (p.format.boolProperty(TerProperty::NoteRoomBreak)) {
            p.format.clearProperty(TerProperty::NoteRoomBreak);
            p.format.setPageBreakPolicy(p.format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        }
        // The first block of a cell or frame and the block after a table report the format of the
        // marker before them (the cell's or the frame's) as theirs: that one belongs to the structure.
        const QTextCharFormat mark = block.charFormat();
        if (mark.isCharFormat() && mark.objectType() == QTextFormat::NoObject &&
            !mark.hasProperty(QTextFormat::ObjectIndex))
            p.charFormat = mark;
        if (const QTextList* list = block.textList()) {
            auto it = lists.find(list);
            if (it == lists.end()) {
                it = lists.insert(list, int(out->lists.size()));
                out->lists.push_back(withoutObjectProperties(list->format()).toListFormat());
            }
            p.list = it.value();
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            const QTextCharFormat cf = f.charFormat();
            if (cf.isImageFormat()) image(cf.toImageFormat().name());
            for (Run& r : runsOf(f.text(), cf))
                p.runs.push_back(std::move(r));
        }
        return p;
    }

    void flow(QTextFrame::iterator it, std::vector<Item>* items) {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                Item item;
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    item.kind = Item::TableItem;
                    item.table = this->table(table);
                } else {
                    item.kind = Item::FrameItem;
                    item.frame.format = withoutObjectProperties(child->frameFormat()).toFrameFormat();
                    flow(child->begin(), &item.frame.content);
                }
                items->push_back(std::move(item));
            } else {
                const QTextBlock b = it.currentBlock();
                if (!b.isValid()) continue;
                Item item;
                item.paragraph = paragraph(b);
                items->push_back(std::move(item));
            }
        }
    }

    Table table(QTextTable* t) {
        Table out;
        out.rows = t->rows();
        out.columns = t->columns();
        out.format = withoutObjectProperties(t->format()).toTableFormat();
        for (int r = 0; r < out.rows; ++r) {
            for (int c = 0; c < out.columns; ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
                Cell mc;
                mc.row = r;
                mc.column = c;
                mc.rowSpan = cell.rowSpan();
                mc.columnSpan = cell.columnSpan();
                QTextCharFormat f = withoutObjectProperties(cell.format()).toCharFormat();
                f.clearProperty(QTextFormat::TableCellRowSpan);
                f.clearProperty(QTextFormat::TableCellColumnSpan);
                mc.format = f;
                flow(cell.begin(), &mc.content);
                out.cells.push_back(std::move(mc));
            }
        }
        return out;
    }
};

struct Builder {
    QTextDocument* doc;
    const Document* model;
    std::map<int, QTextList*> lists;
    bool documentStart = true;

    void paragraph(QTextCursor& c, const Paragraph& p, bool* fresh) {
        if (*fresh) {
            c.setBlockFormat(p.format);
            // A block that Qt made for a cell, a frame or after a table shares its mark with the
            // structure; only the document's first block has a mark of its own.
            if (documentStart) c.setBlockCharFormat(p.charFormat);
        } else {
            c.insertBlock(p.format, p.charFormat);
        }
        *fresh = false;
        documentStart = false;
        if (p.list >= 0 && p.list < int(model->lists.size())) {
            auto it = lists.find(p.list);
            if (it == lists.end()) {
                lists[p.list] = c.createList(model->lists[size_t(p.list)]);
            } else {
                it->second->add(c.block());
            }
        }
        for (const Run& r : p.runs) {
            if (r.text.isEmpty()) continue;
            if (r.format.isImageFormat()) {
                const QTextImageFormat img = r.format.toImageFormat();
                for (qsizetype i = 0; i < r.text.size(); ++i)
                    c.insertImage(img);
            } else {
                c.insertText(r.text, r.format);
            }
        }
    }

    void flow(QTextCursor& c, const std::vector<Item>& items, bool* fresh) {
        for (const Item& item : items) {
            switch (item.kind) {
            case Item::ParagraphItem:
                paragraph(c, item.paragraph, fresh);
                break;
            case Item::TableItem: {
                const Table& t = item.table;
                if (t.rows < 1 || t.columns < 1) break;
                documentStart = false;
                QTextTable* table = c.insertTable(t.rows, t.columns, t.format);
                for (const Cell& cell : t.cells) {
                    if (cell.rowSpan > 1 || cell.columnSpan > 1)
                        table->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
                }
                for (const Cell& cell : t.cells) {
                    QTextTableCell tc = table->cellAt(cell.row, cell.column);
                    if (!tc.isValid()) continue;
                    QTextCharFormat f = cell.format;
                    f.setProperty(QTextFormat::TableCellRowSpan, tc.rowSpan());
                    f.setProperty(QTextFormat::TableCellColumnSpan, tc.columnSpan());
                    tc.setFormat(f);
                    QTextCursor cc = tc.firstCursorPosition();
                    bool cellFresh = true;
                    flow(cc, cell.content, &cellFresh);
                }
                c = table->lastCursorPosition();
                c.movePosition(QTextCursor::NextBlock);
                *fresh = true;
                break;
            }
            case Item::FrameItem: {
                documentStart = false;
                QTextFrame* frame = c.insertFrame(item.frame.format);
                QTextCursor fc = frame->firstCursorPosition();
                bool frameFresh = true;
                flow(fc, item.frame.content, &frameFresh);
                c = frame->lastCursorPosition();
                c.movePosition(QTextCursor::NextBlock);
                *fresh = true;
                break;
            }
            }
        }
    }
};

} // namespace

QTextFormat withoutObjectProperties(const QTextFormat& format) {
    QTextFormat f = format;
    f.clearProperty(QTextFormat::ObjectIndex);
    // Text typed at the start of a merged cell picks the cell's spans up; they mean nothing there,
    // and cells get theirs from the table structure.
    f.clearProperty(QTextFormat::TableCellRowSpan);
    f.clearProperty(QTextFormat::TableCellColumnSpan);
    return f;
}

QTextCharFormat textFormat(const QTextFormat& format) {
    QTextCharFormat f = withoutObjectProperties(format).toCharFormat();
    if (f.isImageFormat()) {
        const QMap<int, QVariant> props = f.properties();
        for (auto it = props.begin(); it != props.end(); ++it)
            if (it.key() >= QTextFormat::ImageName && it.key() < QTextFormat::FullWidthSelection)
                f.clearProperty(it.key());
    }
    f.clearProperty(QTextFormat::ObjectType);
    return f;
}

std::vector<Run> runsOf(const QString& text, const QTextCharFormat& format) {
    if (!format.isImageFormat()) return {{text, textFormat(format)}};
    const QTextCharFormat picture = withoutObjectProperties(format).toCharFormat();
    if (text.isEmpty()) return {{text, picture}};
    const QTextCharFormat plain = textFormat(format);
    std::vector<Run> out;
    bool lastIsPicture = false;
    for (QChar c : text) {
        const bool isPicture = c == QChar::ObjectReplacementCharacter;
        if (out.empty() || isPicture != lastIsPicture) out.push_back({{}, isPicture ? picture : plain});
        out.back().text.append(c);
        lastIsPicture = isPicture;
    }
    return out;
}

Document extract(const QTextDocument* doc) {
    Document out;
    out.rootFormat = withoutObjectProperties(doc->rootFrame()->frameFormat()).toFrameFormat();
    Extractor ex{doc, &out, {}, {}};
    ex.flow(doc->rootFrame()->begin(), &out.flow);
    if (const DocumentParts* parts = DocumentParts::of(doc)) {
        // Parts share the body's lists and pictures; each has its own document objects.
        auto sub = [&](const QTextDocument* d, std::vector<Item>* items) {
            Extractor e{d, &out, {}, ex.imageNames};
            e.flow(d->rootFrame()->begin(), items);
            ex.imageNames = e.imageNames;
        };
        for (int k = 0; k < DocumentParts::kKindCount; ++k) {
            if (const QTextDocument* d = parts->part(DocumentParts::Kind(k))) {
                out.parts.push_back({k, {}});
                sub(d, &out.parts.back().flow);
            }
        }
        // Only notes whose reference is still there: a deleted reference takes its note along. A
        // reference may stand in the body, a header or footer, or the text of a note that is itself
        // kept; a note's own number refers to the note and does not keep it.
        std::set<int> referenced;
        auto collect = [&referenced](const QTextDocument* d, int self) {
            for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (const int id = it.fragment().charFormat().intProperty(TerProperty::NoteReference);
                        id > 0 && id != self)
                        referenced.insert(id);
        };
        collect(doc, 0);
        for (int k = 0; k < DocumentParts::kKindCount; ++k)
            if (const QTextDocument* d = parts->part(DocumentParts::Kind(k))) collect(d, 0);
        std::set<int> searched;
        for (bool grew = true; grew;) {
            grew = false;
            for (const DocumentParts::Note& n : parts->notes()) {
                if (!n.text || !referenced.count(n.id) || !searched.insert(n.id).second) continue;
                collect(n.text, n.id);
                grew = true;
            }
        }
        for (const DocumentParts::Note& n : parts->notes()) {
            if (!n.text || !referenced.count(n.id)) continue;
            out.notes.push_back({n.id, n.endnote, {}});
            sub(n.text, &out.notes.back().flow);
        }
    }
    return out;
}

namespace {

void addPictures(const Document& model, QTextDocument* doc) {
    for (const auto& [name, img] : model.images)
        doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    for (const auto& [name, bytes] : model.imageSources)
        PictureData::setSource(doc, name, bytes);
}

void collectShown(const std::vector<Item>& items, QHash<QString, QSize>* out) {
    for (const Item& it : items) {
        switch (it.kind) {
        case Item::ParagraphItem:
            for (const Run& r : it.paragraph.runs) {
                if (!r.format.isImageFormat()) continue;
                const QTextImageFormat f = r.format.toImageFormat();
                const QSize s(int(std::clamp(f.width(), 0.0, 1e5) + 0.5),
                              int(std::clamp(f.height(), 0.0, 1e5) + 0.5));
                QSize& seen = (*out)[f.name()];
                seen = seen.expandedTo(s);
            }
            break;
        case Item::TableItem:
            for (const Cell& c : it.table.cells)
                collectShown(c.content, out);
            break;
        case Item::FrameItem:
            collectShown(it.frame.content, out);
            break;
        }
    }
}

// Fills an empty document with a flow of the model.
void buildFlow(const Document& model, const std::vector<Item>& items, QTextDocument* doc) {
    addPictures(model, doc);
    QTextCursor c(doc);
    c.beginEditBlock();
    bool fresh = true;
    Builder b{doc, &model, {}, true};
    b.flow(c, items, &fresh);
    c.endEditBlock();
}

} // namespace

QHash<QString, QSize> shownPictureSizes(const Document& model) {
    QHash<QString, QSize> out;
    collectShown(model.flow, &out);
    for (const Story& s : model.parts)
        collectShown(s.flow, &out);
    for (const Note& n : model.notes)
        collectShown(n.flow, &out);
    return out;
}

void build(const Document& model, QTextDocument* doc) {
    doc->clear();
    DocumentParts::detach(doc);
    addPictures(model, doc);
    doc->rootFrame()->setFrameFormat(model.rootFormat);
    // Text boxes stand as paragraphs at their anchors: the layout is simpler than the file's.
    std::function<bool(const std::vector<Item>&)> hasTextBox = [&](const std::vector<Item>& items) {
        for (const Item& it : items) {
            if (it.kind == Item::FrameItem &&
                (it.frame.format.boolProperty(TerProperty::TextBox) || hasTextBox(it.frame.content)))
                return true;
            if (it.kind == Item::TableItem)
                for (const Cell& c : it.table.cells)
                    if (hasTextBox(c.content)) return true;
        }
        return false;
    };
    const bool simplified = model.layoutSimplified || hasTextBox(model.flow);
    if (!model.parts.empty() || !model.notes.empty() || simplified || model.commentsDropped ||
        model.picturesReplaced > 0) {
        DocumentParts* parts = DocumentParts::attach(doc);
        parts->setLayoutSimplified(simplified);
        parts->setCommentsDropped(model.commentsDropped);
        parts->setPicturesReplaced(model.picturesReplaced);
        for (const Story& s : model.parts)
            if (s.kind >= 0 && s.kind < DocumentParts::kKindCount)
                buildFlow(model, s.flow, parts->createPart(DocumentParts::Kind(s.kind)));
        for (const Note& n : model.notes)
            buildFlow(model, n.flow, parts->createNote(n.id, n.endnote));
    }
    // Loading is not an edit: nothing of it belongs on the undo stack.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    // One edit: a laid-out document is laid out once at the end, not again after every insertion,
    // which made opening cost grow with the square of the document.
    c.beginEditBlock();
    bool fresh = true;
    Builder b{doc, &model, {}, true};
    b.flow(c, model.flow, &fresh);
    c.endEditBlock();
    doc->setUndoRedoEnabled(undo);
}

} // namespace FormatModel
