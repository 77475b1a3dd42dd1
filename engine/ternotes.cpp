#include "ternotes.h"

#include "formats/documentparts.h"
#include "tercodec.h"
#include "tercommands.h"
#include "tereditor.h"
#include "termodel.h"
#include "terpageparts.h"
#include "textproperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

bool isNumber(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Room breaks never see more passes than this per settling: each pass adds or removes one, and a
// page's notes move at most once to the next page.
constexpr int kMaxReflowPasses = 64;

} // namespace

TerNotes::TerNotes(TerEditor* editor, QTextDocument* body)
    : QObject(body), m_editor(editor), m_body(body), m_settleTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("terNotes"));
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(0);
    connect(m_settleTimer, &QTimer::timeout, this, &TerNotes::settle);
    connect(body, &QTextDocument::contentsChange, this, &TerNotes::onContentsChange);
    // A layout that changes without an edit (page view on, page setup, fonts) may move marks to
    // other pages.
    connect(body->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!m_settling && (!m_marks.empty() || !m_breaks.empty() || m_dirty)) scheduleSettle();
    });
    connect(editor->model(), &TerModel::aboutToNotify, this, [this] { settle(); });
}

TerNotes* TerNotes::attach(TerEditor* editor) {
    if (!editor) return nullptr;
    if (TerNotes* n = of(editor->document())) return n;
    return new TerNotes(editor, editor->document());
}

TerNotes* TerNotes::of(const QTextDocument* body) {
    return body ? body->findChild<TerNotes*>(QStringLiteral("terNotes"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void TerNotes::scheduleSettle() {
    if (!m_settleTimer->isActive()) m_settleTimer->start();
}

void TerNotes::onContentsChange(int from, int removed, int added) {
    if (m_settling) {
        m_dirty = true;
        return;
    }
    // A removal that took a mark away empties its cursor.
    if (removed > 0)
        for (const Tracked& t : m_trackedMarks)
            if (t.cursor.selectionEnd() - t.cursor.selectionStart() != t.length) m_dirty = true;
    // What came in (typed, pasted, brought back by undo, formatted anew) may hold marks or breaks.
    if (added > 0 && !m_dirty) {
        const DocumentParts* parts = DocumentParts::of(m_body);
        const bool notes = parts && !parts->notes().empty();
        const int to = from + added;
        for (QTextBlock b = m_body->findBlock(from); b.isValid() && b.position() <= to && !m_dirty;
             b = b.next()) {
            if (b.position() >= from && b.blockFormat().boolProperty(TerProperty::NoteRoomBreak))
                m_dirty = true;
            if (!notes) continue;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.position() >= to) break;
                if (f.position() + f.length() <= from) continue;
                if (f.charFormat().intProperty(TerProperty::NoteReference) > 0) {
                    m_dirty = true;
                    break;
                }
            }
        }
    }
    if (m_dirty || !m_marks.empty() || !m_breaks.empty()) scheduleSettle();
}

void TerNotes::rescan() {
    m_dirty = false;
    m_marks.clear();
    m_numbers.clear();
    m_trackedMarks.clear();
    m_breaks.clear();
    const DocumentParts* parts = DocumentParts::of(m_body);
    const bool notes = parts && !parts->notes().empty();
    std::set<int> seen;
    int footnotes = 0, endnotes = 0;
    for (QTextBlock b = m_body->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().boolProperty(TerProperty::NoteRoomBreak)) {
            QTextCursor c(m_body);
            c.setPosition(b.position());
            m_breaks.push_back(c);
        }
        if (!notes) continue;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int id = f.charFormat().intProperty(TerProperty::NoteReference);
            if (id <= 0) continue;
            const DocumentParts::Note* note = parts->note(id);
            if (!note || !note->text) continue;
            QTextCursor c(m_body);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            m_trackedMarks.push_back({c, f.length()});
            Mark m{id, f.position(), f.length(), note->endnote, 0};
            if (!seen.insert(id).second) {
                // A second mark of the same note (copied text) shows the same number.
                auto known = m_numbers.find(id);
                m.number = known != m_numbers.end() && isNumber(f.text()) ? known->second : 0;
                continue;
            }
            if (isNumber(f.text())) {
                m.number = note->endnote ? ++endnotes : ++footnotes;
                m_numbers[id] = m.number;
            }
            m_marks.push_back(m);
        }
    }
}

const std::vector<TerNotes::Mark>& TerNotes::marks() {
    if (m_dirty && !m_settling) rescan();
    return m_marks;
}

int TerNotes::numberOf(int id) {
    marks();
    auto it = m_numbers.find(id);
    return it == m_numbers.end() ? 0 : it->second;
}

int TerNotes::noteAt(int position) {
    for (const Mark& m : marks())
        if (position >= m.position && position <= m.position + m.length - (m.length > 0 ? 1 : 0)) return m.id;
    return 0;
}

template <typename F> bool TerNotes::layoutEdit(F&& edit) {
    QTextDocument* doc = m_body;
    // After an undo the text is one that had its numbers and breaks: a new edit here would end
    // the redo steps.
    if (doc->isRedoAvailable()) return false;
    const bool untouched = doc->availableUndoSteps() == 0;
    const bool wasModified = doc->isModified();
    TerModel::Silent silent(m_editor->model());
    QTextCursor c(doc);
    if (untouched)
        c.beginEditBlock();
    else
        c.joinPreviousEditBlock();
    edit(c);
    c.endEditBlock();
    // A loaded text gets its numbers and breaks as part of how it starts.
    if (untouched) doc->clearUndoRedoStacks();
    doc->setModified(wasModified);
    return true;
}

bool TerNotes::renumber() {
    // The notes' own numbers follow the body's, outside undo (the note texts keep none).
    if (DocumentParts* parts = DocumentParts::of(m_body)) {
        for (const DocumentParts::Note& n : parts->notes()) {
            auto it = m_numbers.find(n.id);
            if (!n.text || it == m_numbers.end()) continue;
            const QString shown = QString::number(it->second);
            std::vector<std::pair<int, int>> runs;
            for (QTextBlock b = n.text->begin(); b.isValid(); b = b.next())
                for (auto f = b.begin(); !f.atEnd(); ++f)
                    if (f.fragment().charFormat().intProperty(TerProperty::NoteReference) == n.id &&
                        isNumber(f.fragment().text()) && f.fragment().text() != shown)
                        runs.emplace_back(f.fragment().position(), f.fragment().length());
            for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
                QTextCursor c(n.text);
                c.setPosition(r->first);
                c.setPosition(r->first + r->second, QTextCursor::KeepAnchor);
                c.insertText(shown, c.charFormat());
            }
        }
    }
    struct Change {
        int position, length;
        QString text;
    };
    std::vector<Change> changes;
    for (const Tracked& t : m_trackedMarks) {
        const QTextCursor& c = t.cursor;
        const QString text = c.selectedText();
        const int id = QTextCursor(c).charFormat().intProperty(TerProperty::NoteReference);
        auto it = m_numbers.find(id);
        if (!isNumber(text) || it == m_numbers.end()) continue;
        const QString shown = QString::number(it->second);
        if (text != shown)
            changes.push_back({c.selectionStart(), c.selectionEnd() - c.selectionStart(), shown});
    }
    if (changes.empty()) return false;
    return layoutEdit([&](QTextCursor& c) {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            c.setPosition(it->position + 1);
            const QTextCharFormat f = c.charFormat();
            c.setPosition(it->position);
            c.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
            c.insertText(it->text, f);
        }
    });
}

double TerNotes::noteHeight(int id, double width) {
    const DocumentParts* parts = DocumentParts::of(m_body);
    const DocumentParts::Note* note = parts ? parts->note(id) : nullptr;
    if (!note || !note->text) return 0;
    const int number = numberOf(id);
    Height& h = m_heights[id];
    if (h.revision == note->text->revision() && h.number == number && h.width == width) return h.height;
    auto shown = TerPageParts::noteOfNumber(m_body, id, number);
    shown->setTextWidth(width);
    h = {note->text->revision(), number, width, shown->size().height()};
    return h.height;
}

void TerNotes::setRoomBreak(int blockPosition, bool on) {
    layoutEdit([&](QTextCursor& c) {
        c.setPosition(blockPosition);
        QTextBlockFormat f = c.blockFormat();
        if (on) {
            f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            f.setProperty(TerProperty::NoteRoomBreak, true);
        } else {
            f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            f.clearProperty(TerProperty::NoteRoomBreak);
        }
        c.setBlockFormat(f);
    });
}

bool TerNotes::reflow() {
    // Only a layout in pages has a foot to keep free.
    const double pageH = m_body->pageSize().height();
    if (pageH <= 0 || m_body->isRedoAvailable()) return false;
    const QTextFrameFormat root = m_body->rootFrame()->frameFormat();
    const double top = root.topMargin(), bottom = root.bottomMargin();
    const double width = std::max(m_body->pageSize().width() - root.leftMargin() - root.rightMargin(), 20.0);
    const double textHeight = std::max(pageH - top - bottom, 20.0);
    QAbstractTextDocumentLayout* layout = m_body->documentLayout();
    auto pageOfPosition = [&](int pos) {
        const QTextBlock b = m_body->findBlock(pos);
        if (!b.isValid() || !b.layout()) return -1;
        double y = layout->blockBoundingRect(b).top();
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        if (line.isValid()) y += line.y();
        return int(std::floor(y / pageH));
    };
    bool edited = false;
    for (int pass = 0; pass < kMaxReflowPasses; ++pass) {
        if (m_dirty) rescan();
        // The footnotes by the page of their marks.
        std::map<int, std::vector<int>> byPage;
        for (const Mark& m : m_marks)
            if (!m.endnote) byPage[pageOfPosition(m.position)].push_back(m.id);
        auto roomFor = [&](const std::vector<int>& ids) {
            std::vector<double> heights;
            for (int id : ids)
                heights.push_back(noteHeight(id, width));
            return TerPageParts::footnoteRoom(heights, textHeight);
        };
        bool changed = false;
        // A break no longer needed: the paragraph after it, with its own notes, fits on the page
        // before it.
        for (const QTextCursor& c : m_breaks) {
            const QTextBlock b = c.block();
            if (!b.isValid() || !b.blockFormat().boolProperty(TerProperty::NoteRoomBreak)) continue;
            const QTextBlock previous = b.previous();
            bool needed = false;
            if (previous.isValid() && b.layout() && !m_body->frameAt(b.position())->inherits("QTextTable")) {
                const double end = layout->blockBoundingRect(previous).bottom();
                const int k = int(std::floor(std::max(end - 0.5, 0.0) / pageH));
                auto onPage = byPage.find(k);
                std::vector<int> ids = onPage != byPage.end() ? onPage->second : std::vector<int>();
                for (const Mark& m : m_marks)
                    if (!m.endnote && m.position >= b.position() && m.position < b.position() + b.length())
                        ids.push_back(m.id);
                double h = 0;
                for (int i = 0; i < b.layout()->lineCount(); ++i)
                    h += b.layout()->lineAt(i).height();
                h += b.blockFormat().topMargin() + b.blockFormat().bottomMargin();
                needed = end + h > (k + 1) * pageH - bottom - roomFor(ids) + 0.5;
            }
            if (!needed) {
                setRoomBreak(b.position(), false);
                changed = true;
                break;
            }
        }
        if (!changed) {
            // A page whose text runs into its notes' room breaks before the paragraph that does.
            for (const auto& [k, ids] : byPage) {
                if (k < 0 || ids.empty()) continue;
                const double textBottom = (k + 1) * pageH - bottom;
                const double limit = textBottom - roomFor(ids);
                QTextBlock b = TerEditor::firstBlockReaching(m_body, limit);
                if (b.isValid() && layout->blockBoundingRect(b).bottom() <= limit + 0.5) b = b.next();
                if (!b.isValid() || !b.layout()) continue;
                const QRectF r = layout->blockBoundingRect(b);
                if (r.top() >= textBottom - 0.5 || r.bottom() <= limit + 0.5) continue;
                // Nothing moves a page's first paragraph, nor a table's cell.
                if (r.top() <= k * pageH + top + 0.5 || m_body->frameAt(b.position()) != m_body->rootFrame())
                    continue;
                if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
                setRoomBreak(b.position(), true);
                changed = true;
                break;
            }
        }
        if (!changed) break;
        edited = true;
        m_dirty = true;
    }
    return edited;
}

void TerNotes::settle() {
    if (m_settling) return;
    m_settleTimer->stop();
    m_settling = true;
    if (m_dirty) rescan();
    if (renumber()) rescan();
    // A redo step ahead means the text is one undo brought back, with the breaks it had.
    if (!m_body->isRedoAvailable() && (!m_marks.empty() || !m_breaks.empty())) {
        if (m_marks.empty()) {
            // Without notes no room is kept.
            for (auto it = m_breaks.rbegin(); it != m_breaks.rend(); ++it)
                if (it->block().blockFormat().boolProperty(TerProperty::NoteRoomBreak))
                    setRoomBreak(it->block().position(), false);
            m_dirty = true;
        } else {
            reflow();
        }
        if (m_dirty) rescan();
    }
    m_settling = false;
}

bool TerNotes::handles(int cmd) {
    return cmd == TER_CMD_INSERT_FOOTNOTE || cmd == TER_CMD_INSERT_ENDNOTE || cmd == TER_CMD_SHOW_FOOTNOTES ||
           cmd == TER_CMD_SHOW_ENDNOTES;
}

bool TerNotes::available(int cmd) {
    switch (cmd) {
    case TER_CMD_INSERT_FOOTNOTE:
    case TER_CMD_INSERT_ENDNOTE: {
        if (m_editor->isHeaderFooterEditing()) return false;
        const QTextCursor c = m_editor->textCursor();
        return !m_editor->editRefused(c.selectionEnd(), c.selectionEnd());
    }
    case TER_CMD_SHOW_FOOTNOTES:
    case TER_CMD_SHOW_ENDNOTES:
        return true;
    default:
        return false;
    }
}

bool TerNotes::checked(int cmd) const {
    if (cmd == TER_CMD_SHOW_FOOTNOTES) return m_showFootnotes;
    if (cmd == TER_CMD_SHOW_ENDNOTES) return m_showEndnotes;
    return false;
}

bool TerNotes::run(int cmd) {
    switch (cmd) {
    case TER_CMD_INSERT_FOOTNOTE:
    case TER_CMD_INSERT_ENDNOTE:
        return insertNote(cmd == TER_CMD_INSERT_ENDNOTE) > 0;
    case TER_CMD_SHOW_FOOTNOTES:
        m_showFootnotes = !m_showFootnotes;
        break;
    case TER_CMD_SHOW_ENDNOTES:
        m_showEndnotes = !m_showEndnotes;
        break;
    default:
        return false;
    }
    m_editor->viewport()->update();
    return true;
}

int TerNotes::insertNote(bool endnote) {
    QTextCursor c = m_editor->textCursor();
    c.setPosition(c.selectionEnd());
    if (m_editor->editRefused(c.position(), c.position())) return 0;
    DocumentParts* parts = DocumentParts::attach(m_body);
    int id = 1;
    for (const DocumentParts::Note& n : parts->notes())
        id = std::max(id, n.id + 1);
    // Numbers in the body tell which ids are in use as well (a note dropped by a damaged file).
    for (const Mark& m : marks())
        id = std::max(id, m.id + 1);
    QTextCharFormat mark = c.charFormat();
    mark.clearProperty(TerProperty::FieldInstruction);
    mark.clearProperty(TerProperty::Protected);
    mark.clearProperty(TerProperty::Hidden);
    mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    mark.setProperty(TerProperty::NoteReference, id);
    // The note's text starts with its own number, as the writer sees it at the foot of the page.
    QTextDocument* text = parts->createNote(id, endnote);
    QTextCursor t(text);
    QTextCharFormat own;
    own.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    own.setProperty(TerProperty::NoteReference, id);
    t.insertText(QStringLiteral("1"), own);
    t.insertText(QStringLiteral(" "), QTextCharFormat());
    // Its number: one more than the notes of its kind before it; the later ones follow when the
    // step settles.
    int number = 1;
    for (const Mark& m : marks())
        if (m.endnote == endnote && m.number > 0 && m.position < c.position()) ++number;
    c.insertText(QString::number(number), mark);
    m_dirty = true;
    settle();
    // What is typed next is the writer's own text again.
    QTextCursor caret = m_editor->textCursor();
    caret.setPosition(c.position());
    QTextCharFormat after = mark;
    after.clearProperty(TerProperty::NoteReference);
    after.setVerticalAlignment(QTextCharFormat::AlignNormal);
    caret.setCharFormat(after);
    m_editor->setTextCursor(caret, true);
    return id;
}

bool TerNotes::setNoteText(int id, const QString& text) {
    DocumentParts* parts = DocumentParts::of(m_body);
    const DocumentParts::Note* note = parts ? parts->note(id) : nullptr;
    if (!note || !note->text) return false;
    QTextCursor c(note->text);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Keep the note's own number and the blank after it.
    QTextCursor start(note->text);
    const QTextBlock first = note->text->begin();
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().intProperty(TerProperty::NoteReference) != id) break;
        start.setPosition(f.position() + f.length());
        if (note->text->characterAt(start.position()) == QLatin1Char(' '))
            start.movePosition(QTextCursor::Right);
    }
    start.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat plain;
    start.insertText(text, plain);
    // The notes' heights changed: so may the room they need.
    scheduleSettle();
    if (m_editor) m_editor->viewport()->update();
    return true;
}

QString TerNotes::noteText(int id) {
    const DocumentParts* parts = DocumentParts::of(m_body);
    const DocumentParts::Note* note = parts ? parts->note(id) : nullptr;
    if (!note || !note->text) return {};
    QTextCursor start(note->text);
    const QTextBlock first = note->text->begin();
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().intProperty(TerProperty::NoteReference) != id) break;
        start.setPosition(f.position() + f.length());
        if (note->text->characterAt(start.position()) == QLatin1Char(' '))
            start.movePosition(QTextCursor::Right);
    }
    start.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return start.selectedText();
}

// ---------------------------------------------------------------------------------------------

namespace {

const TerNotes::Mark* nthMark(TerEditor* h, bool endnotes, int index) {
    TerNotes* notes = h ? TerNotes::of(h->document()) : nullptr;
    if (!notes || index < 0) return nullptr;
    for (const TerNotes::Mark& m : notes->marks())
        if (m.endnote == endnotes && index-- == 0) return &m;
    return nullptr;
}

} // namespace

int TerGetNoteCount(TerEditor* h, bool endnotes) {
    TerNotes* notes = h ? TerNotes::of(h->document()) : nullptr;
    if (!notes) return 0;
    const auto& marks = notes->marks();
    return int(std::count_if(marks.begin(), marks.end(),
                             [&](const TerNotes::Mark& m) { return m.endnote == endnotes; }));
}

int TerGetNoteMarkPosition(TerEditor* h, bool endnotes, int index) {
    const TerNotes::Mark* m = nthMark(h, endnotes, index);
    return m ? m->position : -1;
}

bool TerGetNoteText(TerEditor* h, int markPosition, std::string* text) {
    TerNotes* notes = h ? TerNotes::of(h->document()) : nullptr;
    const int id = notes ? notes->noteAt(markPosition) : 0;
    if (id <= 0) return false;
    if (text) {
        QString t = notes->noteText(id);
        t.replace(QChar::ParagraphSeparator, QChar(13));
        *text = TerCodec::toCp1252(t);
    }
    return true;
}

bool TerSetNoteText(TerEditor* h, int markPosition, const std::string& text) {
    TerNotes* notes = h ? TerNotes::of(h->document()) : nullptr;
    const int id = notes ? notes->noteAt(markPosition) : 0;
    if (id <= 0) return false;
    QString t = TerCodec::fromCp1252(text);
    t.replace(QChar(13), QChar::ParagraphSeparator);
    return notes->setNoteText(id, t);
}
