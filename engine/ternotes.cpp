#include "ternotes.h"

#include "formats/documentparts.h"
#include "formats/formatmodel.h"
#include "tercodec.h"
#include "tercommands.h"
#include "terdocumentlayout.h"
#include "tereditor.h"
#include "termodel.h"
#include "terpageparts.h"
#include "terpartedit.h"
#include "textproperties.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace {

bool isNumber(const QString& text) {
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Puts the paragraph at a position on a new page for the footnotes' room, or takes that back.
void setRoomBreakAt(QTextCursor& c, int position, bool on) {
    c.setPosition(position);
    QTextBlockFormat f = c.blockFormat();
    if (on) {
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        f.setProperty(TerProperty::NoteRoomBreak, true);
    } else {
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        f.clearProperty(TerProperty::NoteRoomBreak);
    }
    c.setBlockFormat(f);
}

} // namespace

TerNotes::TerNotes(TerEditor* editor, QTextDocument* body)
    : QObject(body), m_editor(editor), m_body(body), m_settleTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("terNotes"));
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(0);
    connect(m_settleTimer, &QTimer::timeout, this, [this] { settleStep(false); });
    connect(body, &QTextDocument::contentsChange, this, &TerNotes::onContentsChange);
    // A layout that changes without an edit (page view on, page setup, fonts) may move marks to
    // other pages.
    connect(body->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (m_settling) return;
        // A new page size, new margins or a new font move every page; Qt laying out more of a
        // long text, or an edit's lines, do not by themselves.
        const bool moved = geometry() != m_geometry;
        if (moved) m_changedFrom = 0;
        // While Qt lays the text out piece by piece the size grows many times: its first pages
        // are settled when they move, the rest when it is done.
        if (!layoutComplete() && !moved) return;
        if (!m_marks.empty() || !m_breaks.empty() || m_dirty) scheduleSettle();
    });
    connect(editor->bodyModel(), &TerModel::aboutToNotify, this, [this] { settleStep(false); });
}

QString TerNotes::geometry() const {
    const QTextFrameFormat root = m_body->rootFrame()->frameFormat();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(m_body->pageSize().width())
        .arg(m_body->pageSize().height())
        .arg(root.leftMargin())
        .arg(root.rightMargin())
        .arg(root.topMargin())
        .arg(root.bottomMargin())
        .arg(m_body->defaultFont().key());
}

TerNotes* TerNotes::attach(TerEditor* editor) {
    if (!editor) return nullptr;
    // Notes belong to the body, also while a header or a note is edited in place.
    if (TerNotes* n = of(editor->bodyDocument())) return n;
    return new TerNotes(editor, editor->bodyDocument());
}

TerNotes* TerNotes::of(const QTextDocument* body) {
    return body ? body->findChild<TerNotes*>(QStringLiteral("terNotes"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void TerNotes::scheduleSettle() {
    if (!m_settleTimer->isActive()) m_settleTimer->start();
}

void TerNotes::onContentsChange(int from, int removed, int added) {
    m_positionsFresh = false;
    // Settling follows its own edits.
    if (m_settling) return;
    m_changedFrom = std::min(m_changedFrom, from);
    // A removal that took a mark away empties its cursor.
    if (removed > 0)
        for (const Tracked& t : m_trackedMarks)
            if (t.cursor.selectionEnd() - t.cursor.selectionStart() != t.length) m_dirty = true;
    // An edit at or in a mark may change the number it shows.
    if (!m_renumberDue) {
        const int to = from + std::max(removed, added);
        for (const Tracked& t : m_trackedMarks)
            if (from <= t.cursor.selectionEnd() && to >= t.cursor.selectionStart()) {
                m_renumberDue = true;
                break;
            }
    }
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
    m_positionsFresh = true;
    m_renumberDue = true;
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
            Mark m{id, f.position(), f.length(), note->endnote, 0, int(m_trackedMarks.size()) - 1};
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
    if (m_dirty && !m_settling) {
        rescan();
        return m_marks;
    }
    if (m_positionsFresh && m_positionsRevision == m_body->revision()) return m_marks;
    m_positionsFresh = true;
    m_positionsRevision = m_body->revision();
    // An edit before a mark moves it; its cursor knows where to. Text typed right after a mark
    // widens the cursor's selection, not the mark: its start and its length say where it is.
    for (Mark& m : m_marks)
        if (m.tracked >= 0 && size_t(m.tracked) < m_trackedMarks.size())
            m.position = m_trackedMarks[size_t(m.tracked)].cursor.selectionStart();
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
    TerModel::Silent silent(m_editor->bodyModel());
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

quint64 TerNotes::noteRevisions() const {
    // Revisions only grow: any change of a note's text changes the sum.
    quint64 sum = 0;
    if (const DocumentParts* parts = DocumentParts::of(m_body))
        for (const DocumentParts::Note& n : parts->notes())
            sum += (n.text ? quint64(n.text->revision()) : 0) + 1;
    return sum;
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
    // A format changes no position: the breaks are followed here, without a look at the text.
    m_breaks.erase(std::remove_if(m_breaks.begin(), m_breaks.end(),
                                  [&](const QTextCursor& c) { return c.position() == blockPosition; }),
                   m_breaks.end());
    if (on) {
        QTextCursor c(m_body);
        c.setPosition(blockPosition);
        m_breaks.push_back(c);
    }
    layoutEdit([&](QTextCursor& c) { setRoomBreakAt(c, blockPosition, on); });
}

bool TerNotes::layoutComplete() const {
    const auto* layout = qobject_cast<const QTextDocumentLayout*>(m_body->documentLayout());
    return !layout || layout->layoutStatus() >= 100;
}

namespace {

// A paragraph's height as its lines give it, wherever it stands.
double linesHeight(const QTextBlock& b) {
    double h = b.blockFormat().topMargin() + b.blockFormat().bottomMargin();
    for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i)
        h += b.layout()->lineAt(i).height();
    return h;
}

// Qt lays pages out in fixed point, 64 steps a pixel; the counted pages do the same, so that they
// come out where Qt puts them.
using Fixed = qint64;
Fixed fixedOf(double v) {
    return qRound64(v * 64);
}
double realOf(Fixed v) {
    return double(v) / 64;
}

// Where Qt's layout of the main text stands between two paragraphs.
struct FlowState {
    Fixed y = 0;
    Fixed pageBottom = 0;
    bool afterBlock = false; // a paragraph (not a table) comes before
    double previousBottomMargin = 0;
};

// A line's heights as Qt's layout takes them from the paragraph's line spacing.
struct LineHeights {
    Fixed breakHeight, height, bottom, adjustment;
};

LineHeights lineHeightsOf(const QTextBlockFormat& format, const QTextLine& line) {
    LineHeights h;
    const qreal raw = qCeil(line.ascent() + line.descent() + line.leading());
    h.height = fixedOf(format.lineHeight(raw, 1));
    h.bottom = fixedOf(format.lineHeight(line.height(), 1));
    const int type = format.lineHeightType();
    if (type == QTextBlockFormat::FixedHeight || type == QTextBlockFormat::MinimumHeight) {
        h.breakHeight = h.bottom;
        h.adjustment = type == QTextBlockFormat::FixedHeight
                           ? fixedOf(line.ascent() + std::max(line.leading(), qreal(0))) - (h.height * 4) / 5
                           : fixedOf(line.height()) - h.height;
    } else {
        h.breakHeight = fixedOf(line.height());
        h.adjustment = 0;
    }
    return h;
}

// One paragraph of the pages followed down: where it stands as blockBoundingRect gives it, the
// tops of its lines, and how the flow goes on after it.
struct Placed {
    QTextBlock block;
    double top = 0, bottom = 0;
    std::vector<double> lineTops;
    bool roomBreak = false;
    bool stateKnown = false;
    FlowState after;
};

} // namespace

bool TerNotes::reflow(bool whole) {
    // Only a layout in pages has a foot to keep free.
    const double pageH = m_body->pageSize().height();
    if (pageH <= 0) return false;
    if (m_body->isRedoAvailable()) {
        // Undo brought back a text with the breaks it had; the next edit looks at every page.
        m_changedFrom = 0;
        return false;
    }
    if (m_dirty) rescan();
    m_geometry = geometry();
    if (m_changedFrom == INT_MAX) return false;
    auto* qtLayout = qobject_cast<QTextDocumentLayout*>(m_body->documentLayout());
    // A short text is laid out whole at once; a long one that Qt still lays out piece by piece
    // gets its first pages now and the rest when Qt is done.
    constexpr int kShortText = 100000;
    constexpr int kFirstPages = 8;
    if (!layoutComplete() && (whole || m_body->characterCount() < kShortText)) {
        m_body->documentLayout()->documentSize();
        whole = true;
    }
    const bool complete = layoutComplete();
    const QTextFrameFormat root = m_body->rootFrame()->frameFormat();
    const double top = root.topMargin(), bottom = root.bottomMargin();
    const double width = std::max(m_body->pageSize().width() - root.leftMargin() - root.rightMargin(), 20.0);
    const double textHeight = std::max(pageH - top - bottom, 20.0);
    const Fixed H = fixedOf(pageH);
    const Fixed topMargin = fixedOf(top) + fixedOf(root.border()) + fixedOf(root.padding());
    const Fixed bottomMargin = fixedOf(bottom) + fixedOf(root.border()) + fixedOf(root.padding());
    QAbstractTextDocumentLayout* layout = m_body->documentLayout();
    QTextFrame* rootFrame = m_body->rootFrame();

    if (m_changedFrom <= 0) m_pageStarts.clear();
    const int changedFrom = std::clamp(m_changedFrom, 0, std::max(0, m_body->characterCount() - 1));
    // The page before the first change: where Qt has laid it out (the change may be past what Qt
    // has reached so far).
    const QTextBlock changedBlock = m_body->findBlock(changedFrom);
    int firstPage = 0;
    if (changedFrom > 0 && changedBlock.isValid() && changedBlock.layout() &&
        changedBlock.layout()->lineCount() > 0)
        firstPage = std::max(0, int(std::floor(layout->blockBoundingRect(changedBlock).top() / pageH)) - 1);
    if (!complete) {
        if (firstPage >= kFirstPages) return false; // the rest once Qt is done
        if (qtLayout) qtLayout->ensureLayouted((kFirstPages + 2) * pageH);
    }
    m_changedFrom = INT_MAX;

    // The footnote marks in text order, with the paragraphs' lines they stand in.
    std::vector<Mark> feet;
    for (const Mark& m : marks())
        if (!m.endnote) feet.push_back(m);

    // Breaks to be set (true) or taken away (false) at paragraph positions, all in one change.
    std::map<int, bool> pending;
    auto roomBreakOf = [&](const QTextBlock& b) {
        auto it = pending.find(b.position());
        return it != pending.end() ? it->second : b.blockFormat().boolProperty(TerProperty::NoteRoomBreak);
    };
    auto breakBefore = [&](const QTextBlock& b) {
        auto it = pending.find(b.position());
        if (it != pending.end()) return it->second;
        return bool(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    };
    auto laidOut = [](const QTextBlock& b) { return b.layout() && b.layout()->lineCount() > 0; };
    // A paragraph of the main text whose place follows from the one before by Qt's rules alone.
    auto plain = [&](const QTextBlock& b) {
        if (!b.isVisible() || m_body->frameAt(b.position()) != rootFrame) return false;
        const QTextBlock prev = b.previous();
        const QTextBlock next = b.next();
        return (!prev.isValid() || m_body->frameAt(prev.position()) == rootFrame) &&
               (!next.isValid() || m_body->frameAt(next.position()) == rootFrame);
    };
    auto newPage = [&](FlowState& s) {
        s.pageBottom += H;
        s.y = std::max(s.y, s.pageBottom - H + bottomMargin + topMargin);
    };
    // The flow after a paragraph as Qt laid it out.
    auto stateAfterQt = [&](Placed& p) {
        const QTextBlock& b = p.block;
        if (!plain(b) || !laidOut(b)) return;
        const QTextBlockFormat format = b.blockFormat();
        const QTextLayout* tl = b.layout();
        const QTextLine last = tl->lineAt(tl->lineCount() - 1);
        const LineHeights h = lineHeightsOf(format, last);
        const Fixed lineY = fixedOf(p.lineTops.back()) + h.adjustment;
        FlowState s;
        s.y = std::max(lineY + h.height, lineY + h.bottom);
        s.pageBottom = (lineY / H + 1) * H - bottomMargin;
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) newPage(s);
        s.afterBlock = true;
        s.previousBottomMargin = format.bottomMargin();
        p.after = s;
        p.stateKnown = true;
    };
    auto placeByQt = [&](const QTextBlock& b) {
        Placed p;
        p.block = b;
        const QRectF r = layout->blockBoundingRect(b);
        p.top = r.top();
        p.bottom = r.bottom();
        const QTextLayout* tl = b.layout();
        for (int i = 0; tl && i < tl->lineCount(); ++i)
            p.lineTops.push_back(r.top() + tl->lineAt(i).y());
        if (p.lineTops.empty()) p.lineTops.push_back(r.top());
        p.roomBreak = roomBreakOf(b);
        stateAfterQt(p);
        return p;
    };
    // The paragraph placed after the flow state s, as Qt's layout would place it.
    auto placeCounted = [&](const QTextBlock& b, FlowState s) {
        Placed p;
        p.block = b;
        const QTextBlockFormat format = b.blockFormat();
        if (breakBefore(b)) newPage(s);
        if (s.afterBlock) s.y += fixedOf(std::max(format.topMargin(), s.previousBottomMargin));
        const Fixed position = s.y;
        const QTextLayout* tl = b.layout();
        Fixed lineBottom = 0;
        double firstRel = 0, lastRel = 0;
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const LineHeights h = lineHeightsOf(format, line);
            while (s.y + h.breakHeight > s.pageBottom && H >= h.breakHeight)
                newPage(s);
            const Fixed lineTop = s.y - h.adjustment;
            p.lineTops.push_back(realOf(lineTop));
            const double rel = realOf(lineTop - position);
            if (i == 0) firstRel = rel;
            lastRel = rel + line.height();
            lineBottom = s.y + h.bottom;
            s.y += h.height;
        }
        s.y = std::max(s.y, lineBottom);
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) newPage(s);
        s.afterBlock = true;
        s.previousBottomMargin = format.bottomMargin();
        p.top = realOf(position);
        p.bottom = p.top + (lastRel - firstRel);
        if (p.lineTops.empty()) p.lineTops.push_back(p.top);
        p.roomBreak = roomBreakOf(b);
        p.after = s;
        p.stateKnown = true;
        return p;
    };

    // The paragraphs from the one before the first page looked at, placed as Qt has them until
    // the first break changes, counted from there on.
    std::vector<Placed> placed;
    QTextBlock startBlock = TerEditor::firstBlockReaching(m_body, firstPage * pageH + 0.5);
    if (!startBlock.isValid()) startBlock = m_body->begin();
    if (startBlock.previous().isValid()) startBlock = startBlock.previous();
    if (!laidOut(startBlock)) return false;
    size_t countedFrom = SIZE_MAX; // the first paragraph counted rather than taken from Qt
    bool stuck = false;            // a paragraph that cannot be counted, or is not laid out yet
    QTextBlock nextBlock = startBlock;
    auto extend = [&]() {
        if (stuck || !nextBlock.isValid()) return false;
        QTextBlock b = nextBlock;
        // Hidden paragraphs take no room; Qt gives them no place either.
        if (placed.size() < countedFrom)
            while (b.isValid() && !b.isVisible())
                b = b.next();
        if (!b.isValid()) return false;
        if (!laidOut(b)) {
            stuck = true;
            return false;
        }
        if (placed.size() >= countedFrom) {
            const Placed& before = placed.back();
            if (!before.stateKnown || !plain(b)) {
                stuck = true;
                return false;
            }
            placed.push_back(placeCounted(b, before.after));
        } else {
            placed.push_back(placeByQt(b));
        }
        nextBlock = b.next();
        return true;
    };
    // Paragraphs up to the first one that starts at or below y; false when the text ends first.
    auto extendTo = [&](double y) {
        while (placed.empty() || placed.back().top < y)
            if (!extend()) return false;
        return true;
    };
    auto indexReaching = [&](double y) {
        size_t lo = 0, hi = placed.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (placed[mid].bottom < y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    auto roomFor = [&](const std::vector<int>& ids) {
        std::vector<double> heights;
        for (int id : ids)
            heights.push_back(noteHeight(id, width));
        return TerPageParts::footnoteRoom(heights, textHeight);
    };
    // The footnote marks in a paragraph with the pages of their lines.
    auto marksIn = [&](const Placed& p, std::vector<std::pair<int, int>>* out) {
        const QTextBlock& b = p.block;
        auto it = std::lower_bound(feet.begin(), feet.end(), b.position(),
                                   [](const Mark& m, int pos) { return m.position < pos; });
        for (; it != feet.end() && it->position < b.position() + b.length(); ++it) {
            const QTextLine line = b.layout()->lineForTextPosition(it->position - b.position());
            const int n = line.isValid() ? line.lineNumber() : 0;
            const double y = p.lineTops[size_t(std::clamp(n, 0, int(p.lineTops.size()) - 1))];
            out->emplace_back(it->id, int(std::floor(y / pageH)));
        }
    };

    // Page k: the paragraph before which its text has to end to leave its footnotes their room
    // (-1: none), and the breaks that end it now. False when its paragraphs cannot all be told.
    struct PageLook {
        int wanted = -1;
        std::vector<int> breaks;
        bool told = true;
    };
    auto lookAt = [&](int k) {
        PageLook look;
        const double textTop = k * pageH + top, textBottom = (k + 1) * pageH - bottom;
        if (!extendTo(textBottom + pageH) && stuck) {
            look.told = false;
            return look;
        }
        size_t i = indexReaching(textTop + 0.5);
        // Marks of this page's lines in the paragraph before it (one that runs over) count too.
        std::vector<int> ids;
        double end = textTop;
        bool decided = false;
        const size_t first = i;
        for (; i < placed.size(); ++i) {
            const Placed& p = placed[i];
            if (i > 0 && p.roomBreak) {
                const double before = placed[i - 1].bottom;
                if (int(std::floor(std::max(before - 0.5, 0.0) / pageH)) == k)
                    look.breaks.push_back(p.block.position());
            }
            if (decided) {
                if (p.top >= textBottom + pageH) break;
                continue;
            }
            const bool movable =
                i != first && p.top > textTop + 0.5 && p.block.previous().isValid() && plain(p.block);
            std::vector<std::pair<int, int>> inBlock;
            marksIn(p, &inBlock);
            std::vector<int> with = ids;
            for (const auto& [id, page] : inBlock)
                with.push_back(id);
            if (p.top >= textBottom - 0.5) {
                decided = true;
                if (!p.roomBreak) continue;
                const bool fits = end + linesHeight(p.block) <= textBottom - roomFor(with) + 0.5;
                if (!fits) look.wanted = p.block.position();
                continue;
            }
            if (!with.empty() && p.top + linesHeight(p.block) > textBottom - roomFor(with) + 0.5) {
                decided = true;
                if (movable) look.wanted = p.block.position();
                continue;
            }
            ids = std::move(with);
            end = p.bottom;
        }
        return look;
    };

    std::map<int, double> expected;
    bool edited = false;
    int k = firstPage;
    const int lastPage = complete ? INT_MAX : kFirstPages;
    size_t steps = 0;
    const size_t limit = 4 * size_t(m_body->blockCount()) + 64;
    int resumeAt = INT_MAX; // where a later pass goes on
    while (k < lastPage && steps++ < limit) {
        if (!extendTo(k * pageH + top + 0.5)) {
            if (stuck) resumeAt = nextBlock.isValid() ? nextBlock.position() : INT_MAX;
            break;
        }
        const PageLook look = lookAt(k);
        if (!look.told) {
            // Past what Qt has laid out, or a table the counting does not follow: a later pass
            // goes on from this page, as Qt lays it out then.
            const size_t i = indexReaching(k * pageH + top + 0.5);
            resumeAt = i < placed.size() ? placed[i].block.position()
                                         : (nextBlock.isValid() ? nextBlock.position() : INT_MAX);
            break;
        }
        // The first paragraph whose place the changes move.
        int changedAt = INT_MAX;
        // A break set or taken away in this pass and then undone again is no change at all.
        auto change = [&](int position, bool on) {
            const bool has =
                m_body->findBlock(position).blockFormat().boolProperty(TerProperty::NoteRoomBreak);
            if (has == on)
                pending.erase(position);
            else
                pending[position] = on;
            changedAt = std::min(changedAt, position);
        };
        for (int b : look.breaks)
            if (b != look.wanted) change(b, false);
        if (look.wanted >= 0 &&
            std::find(look.breaks.begin(), look.breaks.end(), look.wanted) == look.breaks.end())
            change(look.wanted, true);
        if (changedAt != INT_MAX) {
            edited = true;
            // Count the pages again from the paragraph before the change.
            size_t i = placed.size();
            while (i > 0 && placed[i - 1].block.position() >= changedAt)
                --i;
            if (i == 0 || !placed[i - 1].stateKnown) {
                // Nothing to count from: Qt places what follows, in a later pass.
                resumeAt = changedAt;
                break;
            }
            placed.resize(i);
            countedFrom = std::min(countedFrom, i);
            nextBlock = m_body->findBlock(changedAt);
            stuck = false;
            continue; // page k once more, as it is now
        }
        // From a page that starts where it started after the last pass on, nothing changed.
        if (!extendTo((k + 1) * pageH + top + 0.5)) {
            if (stuck) resumeAt = nextBlock.isValid() ? nextBlock.position() : INT_MAX;
            break;
        }
        const size_t s = indexReaching((k + 1) * pageH + top + 0.5);
        const std::pair<int, double> next =
            s < placed.size()
                ? std::make_pair(placed[s].block.fragmentIndex(), placed[s].top - (k + 1) * pageH)
                : std::make_pair(-1, 0.0);
        auto known = m_pageStarts.find(k + 1);
        const bool same = known != m_pageStarts.end() && known->second.first == next.first &&
                          std::abs(known->second.second - next.second) < 0.01;
        m_pageStarts[k + 1] = next;
        if (same && k > firstPage + 1) break;
        if (s >= placed.size()) break; // the text ends on this page
        ++k;
        // What lies far above the pages looked at is needed no more (but for the breaks to be
        // checked against Qt's layout afterwards).
        if (placed.size() > 4096) {
            const size_t drop = indexReaching((k - 1) * pageH);
            if (drop > 1) {
                for (size_t j = 0; j + 1 < drop; ++j)
                    if (pending.count(placed[j].block.position()))
                        expected[placed[j].block.position()] = placed[j].top;
                placed.erase(placed.begin(), placed.begin() + long(drop - 1));
                if (countedFrom != SIZE_MAX)
                    countedFrom = countedFrom > drop - 1 ? countedFrom - (drop - 1) : 0;
            }
        }
    }
    if (k >= lastPage && !complete && resumeAt == INT_MAX) {
        const size_t i = indexReaching(k * pageH + top + 0.5);
        resumeAt = i < placed.size() ? placed[i].block.position() : INT_MAX;
    }
    if (resumeAt != INT_MAX) m_changedFrom = std::min(m_changedFrom, resumeAt);
    if (pending.empty()) return edited;

    // Where the counted pages put the paragraphs after the breaks, to see that Qt agrees.
    for (const Placed& p : placed)
        if (pending.count(p.block.position())) expected[p.block.position()] = p.top;
    // All breaks in one change: Qt moves the paragraphs from the first one down, keeping lines.
    auto* ours = dynamic_cast<TerDocumentLayout*>(layout);
    if (ours) ours->setBreaksOnly(true);
    layoutEdit([&](QTextCursor& c) {
        for (const auto& [position, on] : pending) {
            setRoomBreakAt(c, position, on);
        }
    });
    if (ours) ours->setBreaksOnly(false);
    m_breaks.erase(std::remove_if(m_breaks.begin(), m_breaks.end(),
                                  [&](const QTextCursor& c) { return pending.count(c.position()) > 0; }),
                   m_breaks.end());
    for (const auto& [position, on] : pending) {
        if (!on) continue;
        QTextCursor c(m_body);
        c.setPosition(position);
        m_breaks.push_back(c);
    }
    if (layoutComplete()) {
        for (const auto& [position, y] : expected) {
            const QTextBlock b = m_body->findBlock(position);
            if (b.isValid() && std::abs(layout->blockBoundingRect(b).top() - y) > 0.5) {
                // The count missed what Qt does here: from this page on Qt shows the way.
                m_countFailed = true;
                m_changedFrom = std::min(m_changedFrom, std::max(0, position - 1));
                scheduleSettle();
                break;
            }
        }
    }
    if (m_changedFrom != INT_MAX) scheduleSettle();
    return true;
}

bool TerNotes::reflowByQt() {
    // Only a layout in pages has a foot to keep free.
    const double pageH = m_body->pageSize().height();
    if (pageH <= 0) return false;
    if (m_body->isRedoAvailable()) {
        // Undo brought back a text with the breaks it had; the next edit looks at every page.
        m_changedFrom = 0;
        return false;
    }
    if (m_dirty) rescan();
    const QTextFrameFormat root = m_body->rootFrame()->frameFormat();
    const double top = root.topMargin(), bottom = root.bottomMargin();
    const double width = std::max(m_body->pageSize().width() - root.leftMargin() - root.rightMargin(), 20.0);
    const double textHeight = std::max(pageH - top - bottom, 20.0);
    QAbstractTextDocumentLayout* layout = m_body->documentLayout();
    std::vector<Mark> feet;
    for (const Mark& m : marks())
        if (!m.endnote) feet.push_back(m);
    auto pageOfPosition = [&](int pos) {
        const QTextBlock b = m_body->findBlock(pos);
        if (!b.isValid() || !b.layout()) return -1;
        double y = layout->blockBoundingRect(b).top();
        const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
        if (line.isValid()) y += line.y();
        return int(std::floor(y / pageH));
    };
    // The page on which the text before a room break ends; -1 for no room break there any more.
    auto pageBefore = [&](int breakPosition) {
        const QTextBlock b = m_body->findBlock(breakPosition);
        if (!b.isValid() || b.position() != breakPosition || !b.previous().isValid() ||
            !b.blockFormat().boolProperty(TerProperty::NoteRoomBreak))
            return -1;
        const double end = layout->blockBoundingRect(b.previous()).bottom();
        return int(std::floor(std::max(end - 0.5, 0.0) / pageH));
    };
    auto roomFor = [&](const std::vector<int>& ids) {
        std::vector<double> heights;
        for (int id : ids)
            heights.push_back(noteHeight(id, width));
        return TerPageParts::footnoteRoom(heights, textHeight);
    };
    auto marksIn = [&](const QTextBlock& b, std::vector<int>* ids) {
        auto it = std::lower_bound(feet.begin(), feet.end(), b.position(),
                                   [](const Mark& m, int pos) { return m.position < pos; });
        for (; it != feet.end() && it->position < b.position() + b.length(); ++it)
            ids->push_back(it->id);
    };
    // The paragraph before which page k's text has to end to leave its footnotes their room (a
    // paragraph of the next page when the page's text fits); -1 when no room break helps.
    auto wantedBreak = [&](int k) {
        const double textTop = k * pageH + top, textBottom = (k + 1) * pageH - bottom;
        const QTextBlock first = TerEditor::firstBlockReaching(m_body, textTop + 0.5);
        std::vector<int> ids;
        double end = textTop;
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            const QRectF r = layout->blockBoundingRect(b);
            const bool movable = b != first && r.top() > textTop + 0.5 && b.previous().isValid() &&
                                 m_body->frameAt(b.position()) == m_body->rootFrame();
            std::vector<int> with = ids;
            marksIn(b, &with);
            if (r.top() >= textBottom - 0.5) {
                // The next page's first paragraph: would it fit here, with its notes?
                if (!b.blockFormat().boolProperty(TerProperty::NoteRoomBreak)) return -1;
                const bool fits = end + linesHeight(b) <= textBottom - roomFor(with) + 0.5;
                return fits ? -1 : b.position();
            }
            if (!with.empty() && r.top() + linesHeight(b) > textBottom - roomFor(with) + 0.5)
                return movable ? b.position() : -1;
            ids = std::move(with);
            end = r.bottom();
        }
        return -1;
    };
    std::vector<int> breaks;
    for (const QTextCursor& c : m_breaks)
        breaks.push_back(c.position());
    std::sort(breaks.begin(), breaks.end());
    // One sweep down the pages that hold footnote marks or end before a room break: a page is
    // settled before the next is looked at, and a change on it moves only what follows, which
    // is laid out anew when the sweep gets there. Its cost grows with the notes and the text of
    // the pages it looks at, and with the text after the first page it changes.
    // Pages above the first change stay as they were: the sweep starts a page before it. Below
    // the change it stops at the first page that starts where it started after the last sweep
    // (the same paragraph, as far down): from there on the text and its layout are as they were.
    m_geometry = geometry();
    if (m_changedFrom <= 0) m_pageStarts.clear();
    const int firstPage =
        m_changedFrom <= 0
            ? 0
            : std::max(0, pageOfPosition(std::min(m_changedFrom, std::max(0, m_body->characterCount() - 1))) -
                              1);
    m_changedFrom = INT_MAX;
    auto pageStart = [&](int k) {
        const QTextBlock b = TerEditor::firstBlockReaching(m_body, k * pageH + top + 0.5);
        return std::make_pair(b.isValid() ? b.fragmentIndex() : -1,
                              b.isValid() ? layout->blockBoundingRect(b).top() - k * pageH : 0.0);
    };
    const int startPosition =
        firstPage > 0 ? TerEditor::firstBlockReaching(m_body, firstPage * pageH).position() : 0;
    bool edited = false;
    size_t mi = std::lower_bound(feet.begin(), feet.end(), startPosition,
                                 [](const Mark& m, int pos) { return m.position < pos; }) -
                feet.begin();
    size_t bi = std::lower_bound(breaks.begin(), breaks.end(), startPosition) - breaks.begin();
    const size_t limit = 4 * (feet.size() + breaks.size()) + 16;
    for (size_t step = 0; step < limit; ++step) {
        while (bi < breaks.size() && pageBefore(breaks[bi]) < 0)
            breaks.erase(breaks.begin() + bi);
        int k = INT_MAX;
        if (mi < feet.size()) k = pageOfPosition(feet[mi].position);
        if (bi < breaks.size()) k = std::min(k, pageBefore(breaks[bi]));
        if (k == INT_MAX) break;
        size_t mEnd = mi;
        while (mEnd < feet.size() && pageOfPosition(feet[mEnd].position) <= k)
            ++mEnd;
        size_t bEnd = bi;
        while (bEnd < breaks.size() && pageBefore(breaks[bEnd]) <= k)
            ++bEnd;
        const int wanted = k >= 0 ? wantedBreak(k) : -1;
        bool changed = false;
        for (size_t j = bEnd; j-- > bi;) {
            if (breaks[j] == wanted) continue;
            setRoomBreak(breaks[j], false);
            breaks.erase(breaks.begin() + j);
            changed = true;
        }
        if (wanted >= 0 && !std::binary_search(breaks.begin(), breaks.end(), wanted)) {
            setRoomBreak(wanted, true);
            breaks.insert(std::lower_bound(breaks.begin(), breaks.end(), wanted), wanted);
            changed = true;
        }
        if (changed) {
            edited = true;
            continue; // page k once more, as it is laid out now
        }
        mi = mEnd;
        bi = bEnd;
        if (k < 0) continue;
        const auto next = pageStart(k + 1);
        auto known = m_pageStarts.find(k + 1);
        const bool same = known != m_pageStarts.end() && known->second.first == next.first &&
                          std::abs(known->second.second - next.second) < 0.01;
        m_pageStarts[k + 1] = next;
        if (same && k > firstPage + 1) break;
    }
    return edited;
}

void TerNotes::settle() {
    settleStep(true);
}

void TerNotes::settleStep(bool whole) {
    if (m_settling) return;
    m_settleTimer->stop();
    m_settling = true;
    if (m_dirty) rescan();
    if (m_renumberDue || noteRevisions() != m_renumberedRevisions) {
        const bool changed = renumber();
        m_renumberDue = false;
        m_renumberedRevisions = noteRevisions();
        if (changed) rescan();
    }
    // A redo step ahead means the text is one undo brought back, with the breaks it had.
    if (!m_body->isRedoAvailable() && (!m_marks.empty() || !m_breaks.empty())) {
        if (m_marks.empty()) {
            // Without notes no room is kept.
            std::vector<int> positions;
            for (const QTextCursor& c : m_breaks)
                if (c.block().blockFormat().boolProperty(TerProperty::NoteRoomBreak))
                    positions.push_back(c.block().position());
            for (int position : positions)
                setRoomBreak(position, false);
            m_breaks.clear();
        } else if (m_countFailed) {
            if (whole) m_body->documentLayout()->documentSize();
            reflowByQt();
            if (m_changedFrom == INT_MAX) m_countFailed = false;
        } else {
            reflow(whole);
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
        if (m_editor->partEdit()->active()) return false;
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
    // A note's mark stands in the body's text, not in a part edited in place.
    if (m_editor->partEdit()->active()) return 0;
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
    QTextCharFormat mark = FormatModel::textFormat(c.charFormat());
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

namespace {

// A cursor from the end of a note's own number (and the blank after it) to the end of its text:
// what the writer wrote into the note.
QTextCursor writtenText(QTextDocument* text, int id) {
    QTextCursor start(text);
    const QTextBlock first = text->begin();
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().intProperty(TerProperty::NoteReference) != id) break;
        start.setPosition(f.position() + f.length());
        if (text->characterAt(start.position()) == QLatin1Char(' ')) start.movePosition(QTextCursor::Right);
    }
    start.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    return start;
}

} // namespace

bool TerNotes::setNoteText(int id, const QString& text) {
    DocumentParts* parts = DocumentParts::of(m_body);
    const DocumentParts::Note* note = parts ? parts->note(id) : nullptr;
    if (!note || !note->text) return false;
    // Keep the note's own number and the blank after it.
    writtenText(note->text, id).insertText(text, QTextCharFormat());
    // The notes' heights changed: so may the room they need, on any page.
    m_changedFrom = 0;
    scheduleSettle();
    if (m_editor) m_editor->viewport()->update();
    return true;
}

QString TerNotes::noteText(int id) {
    const DocumentParts* parts = DocumentParts::of(m_body);
    const DocumentParts::Note* note = parts ? parts->note(id) : nullptr;
    if (!note || !note->text) return {};
    return writtenText(note->text, id).selectedText();
}

// ---------------------------------------------------------------------------------------------

namespace {

const TerNotes::Mark* nthMark(TerEditor* h, bool endnotes, int index) {
    TerNotes* notes = h ? TerNotes::of(h->bodyDocument()) : nullptr;
    if (!notes || index < 0) return nullptr;
    for (const TerNotes::Mark& m : notes->marks())
        if (m.endnote == endnotes && index-- == 0) return &m;
    return nullptr;
}

} // namespace

int TerGetNoteCount(TerEditor* h, bool endnotes) {
    TerNotes* notes = h ? TerNotes::of(h->bodyDocument()) : nullptr;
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
    TerNotes* notes = h ? TerNotes::of(h->bodyDocument()) : nullptr;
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
    TerNotes* notes = h ? TerNotes::of(h->bodyDocument()) : nullptr;
    const int id = notes ? notes->noteAt(markPosition) : 0;
    if (id <= 0) return false;
    QString t = TerCodec::fromCp1252(text);
    t.replace(QChar(13), QChar::ParagraphSeparator);
    return notes->setNoteText(id, t);
}
