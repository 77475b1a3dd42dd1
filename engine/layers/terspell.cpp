#include "layers/terspell.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextformat_p.h>
#include <algorithm>

#include "formats/revisionmarks.h"
#include "layers/terhyphenation.h"
#include "terapi.h"
#include "tercodec.h"
#include "tereditor.h"
#include "termodel.h"
#include "terpageparts.h"
#include "tertrack.h"
#include "textproperties.h"

namespace {

// Edits that touch at most this many paragraphs are checked inside the change itself, so the
// underlines never lag behind typing; larger ones go to the idle timer.
constexpr int kImmediateBlocks = 16;
// One idle slice checks paragraphs until this deadline before it lets input through again.
constexpr qint64 kSliceMs = 8;

// What the check last saw of a paragraph, and what it found.
class SpellBlockData : public QTextBlockUserData {
public:
    std::string text;
    std::vector<int> shown; // positions of the visible characters when some are hidden
    bool anyHidden = false;
    quint64 generation = 0;
    std::vector<TerSpell::Word> words;
    // Where the parser found each word, misspelled or not, [start, pos); kept while nothing is
    // hidden, so that an edit can tell which words it left alone.
    std::vector<std::pair<int, int>> spans;
};

SpellBlockData* dataOf(const QTextBlock& b) {
    return static_cast<SpellBlockData*>(b.userData());
}

// Cuts the paragraph's visible bytes into words with the program's parser; onWord receives each
// word's [start, pos) and its bytes. Every found word moves the scan on; a parser that does not is
// stopped, and one that reports a word outside the paragraph or longer than its buffer is not
// believed.
template <class F> void parseWords(const TerRegisteredCallbacks& cb, const std::string& visible, F onWord) {
    const auto end = static_cast<std::int32_t>(visible.size());
    // The parser writes at most end - start bytes and a terminating zero.
    std::vector<unsigned char> buffer(static_cast<size_t>(end) + 1, 0);
    const auto* line = reinterpret_cast<const unsigned char*>(visible.data());
    std::int32_t pos = 0;
    for (std::int32_t guard = 0; guard <= end; ++guard) {
        std::int32_t start = pos;
        const std::int32_t before = pos;
        const std::int32_t len = cb.parseLine(line, buffer.data(), &start, &pos, end);
        if (len <= 0) break;
        if (start < 0 || start >= end || pos <= before || pos > end || pos <= start || len > end - start)
            break;
        buffer[static_cast<size_t>(len)] = 0;
        onWord(start, pos, buffer.data(), len);
    }
}

const std::vector<TerSpell::Word>& noWords() {
    static const std::vector<TerSpell::Word> none;
    return none;
}

} // namespace

TerSpell::TerSpell(TerEditor* editor)
    : QObject(editor), m_editor(editor), m_model(editor->model()), m_item(editor->textItem()) {
    // Hidden characters keep their positions; at a tenth of a point and without ink they take
    // no room on the line.
    m_hiddenFormat.setFontPointSize(0.1);
    m_hiddenFormat.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    m_hiddenFormat.setFontLetterSpacing(0);
    m_hiddenFormat.setFontWordSpacing(0);
    m_hiddenFormat.setForeground(Qt::transparent);
    m_hiddenFormat.setFontUnderline(false);
    m_hiddenFormat.setFontStrikeOut(false);
    m_shownHiddenFormat.setUnderlineStyle(QTextCharFormat::DotLine);
    m_idle.setObjectName(QStringLiteral("spelling"));
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, [this] { idlePass(kSliceMs); });
    connect(m_model->document(), &QTextDocument::contentsChange, this, &TerSpell::onContentsChange);
    // The text item tells caret moves only through its text control.
    for (QObject* child : m_item->children())
        if (child->metaObject()->indexOfSignal("cursorPositionChanged()") >= 0)
            connect(child, SIGNAL(cursorPositionChanged()), this, SLOT(onCaretMoved()));
    markDirty(0, m_model->endPosition());
    m_idle.start();
}

TerSpell::~TerSpell() = default;

bool TerSpell::shownPositions(const QTextBlock& block, std::vector<int>* shownOut) const {
    std::vector<int>& shown = *shownOut;
    shown.clear();
    bool anyHidden = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // Deleted text of a tracked change is no part of the text as it now reads.
        const bool hidden =
            f.charFormat().boolProperty(TerProperty::Hidden) || RevisionMarks::isDeleted(f.charFormat());
        if (hidden && !anyHidden) {
            // Everything before the first hidden run is visible.
            anyHidden = true;
            for (int p = 0; p < f.position() - block.position(); ++p)
                shown.push_back(p);
        }
        if (anyHidden && !hidden)
            for (int p = f.position() - block.position(); p < f.position() - block.position() + f.length();
                 ++p)
                shown.push_back(p);
    }
    // The paragraph end is never hidden.
    if (anyHidden && m_model->terminatorCode(block)) shown.push_back(block.length() - 1);
    return anyHidden;
}

// ---------------------------------------------------------------------------------------------
// Which paragraphs wait for their check

void TerSpell::markDirty(int from, int to) {
    to = std::min(to, m_model->endPosition());
    from = std::max(from, 0);
    if (to < from) to = from;
    m_dirty.emplace_back(from, to);
    std::sort(m_dirty.begin(), m_dirty.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : m_dirty) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    m_dirty.swap(merged);
}

void TerSpell::shiftDirty(int from, int removed, int added) {
    // Ranges after the change move with the text; a range inside the removed text shrinks to the
    // inserted text.
    const int delta = added - removed;
    const int removedEnd = from + removed;
    for (auto& r : m_dirty) {
        auto low = [&](int p) { return p <= from ? p : (p >= removedEnd ? p + delta : from); };
        auto high = [&](int p) { return p < from ? p : (p >= removedEnd ? p + delta : from + added); };
        r = {low(r.first), high(r.second)};
    }
    const int end = m_model->endPosition();
    std::vector<std::pair<int, int>> kept;
    for (auto r : m_dirty) {
        r.second = std::min(r.second, end);
        if (r.first <= r.second) kept.push_back(r);
    }
    m_dirty.swap(kept);
}

void TerSpell::removeDirty(int from, int to) {
    std::vector<std::pair<int, int>> kept;
    for (const auto& r : m_dirty) {
        if (r.second < from || r.first > to) {
            kept.push_back(r);
            continue;
        }
        if (r.first < from) kept.emplace_back(r.first, from - 1);
        if (r.second > to) kept.emplace_back(to + 1, r.second);
    }
    m_dirty.swap(kept);
}

bool TerSpell::isDirty(const QTextBlock& block) const {
    const int first = block.position();
    const int last = first + block.length() - 1;
    for (const auto& r : m_dirty)
        if (r.first <= last && r.second >= first) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Changes

void TerSpell::onContentsChange(int from, int removed, int added) {
    shiftDirty(from, removed, added);
    QTextDocument* doc = m_model->document();
    const int last = std::min(from + added, m_model->endPosition());
    // The word typed before stays unmarked only while this edit goes on at the caret in it.
    int typedBefore = m_typingAt;
    if (typedBefore >= from + removed)
        typedBefore += added - removed;
    else if (typedBefore > from)
        typedBefore = from;
    m_typingAt = -1;
    // Loading inserts piece by piece; everything it touched is looked at once, on the idle timer.
    if (m_model->isSilent()) {
        markDirty(from, last);
        m_idle.start();
        return;
    }
    QTextBlock first = doc->findBlock(from);
    const QTextBlock end = doc->findBlock(last).next();
    if (!first.isValid()) return;
    int count = 0;
    for (QTextBlock b = first; b.isValid() && b != end && count <= kImmediateBlocks; b = b.next())
        ++count;
    // A word left unmarked outside the paragraphs checked now gets its mark back.
    auto restoreHeld = [&] {
        if (typedBefore < 0 || typedBefore > m_model->endPosition()) return;
        const QTextBlock held = doc->findBlock(typedBefore);
        if (held.isValid() &&
            (held.position() < first.position() || (end.isValid() && held.position() >= end.position())))
            repaintBlock(held);
    };
    if (count > kImmediateBlocks) {
        // The found words of paragraphs whose text changed no longer fit their positions.
        if (removed != added) {
            for (QTextBlock b = first; b.isValid() && b != end; b = b.next()) {
                if (SpellBlockData* d = dataOf(b)) {
                    d->words.clear();
                    d->generation = 0;
                }
                applyFormats(b);
                repaintBlock(b);
            }
        }
        restoreHeld();
        commitLayout();
        markDirty(from, last);
        m_idle.start();
        return;
    }
    if (m_editor->applyingTypedKey() && m_editor->textCursor().position() == from + added)
        m_typingAt = from + added;
    // An edit inside one paragraph tells the check where it was.
    if (count == 1 && !isDirty(first)) m_edit = {first.position(), from - first.position(), removed, added};
    for (QTextBlock b = first; b.isValid() && b != end; b = b.next()) {
        checkBlock(b);
        removeDirty(b.position(), b.position() + b.length() - 1);
    }
    m_edit = EditHint();
    restoreHeld();
    commitLayout();
}

const TerSpell::Word* TerSpell::wordAround(const QTextBlock& block, int pos) const {
    const SpellBlockData* d = dataOf(block);
    if (!d) return nullptr;
    const int rel = pos - block.position();
    for (const Word& w : d->words)
        if (w.start < rel && rel <= w.end) return &w;
    return nullptr;
}

void TerSpell::onCaretMoved() {
    if (m_typingAt < 0) return;
    const int caret = m_editor->textCursor().position();
    const QTextBlock b = m_model->document()->findBlock(m_typingAt);
    const Word* w = b.isValid() ? wordAround(b, m_typingAt) : nullptr;
    // Moving inside the word keeps it unmarked.
    if (w && caret > b.position() + w->start && caret <= b.position() + w->end) return;
    m_typingAt = -1;
    if (!w) return;
    repaintBlock(b);
}

// ---------------------------------------------------------------------------------------------
// Checking and display

void TerSpell::checkBlock(const QTextBlock& block) {
    const TerRegisteredCallbacks& cb = TerGetRegisteredCallbacks();
    SpellBlockData* d = dataOf(block);
    const std::vector<std::pair<int, int>> before = marksIn(block);
    if (m_autoSpell && cb.parseLine && cb.spellWord) {
        if (!d) {
            d = new SpellBlockData;
            QTextBlock owner = block;
            owner.setUserData(d);
        }
        std::string bytes = m_model->blockBytes(block);
        std::vector<int> shown;
        const bool anyHidden = shownPositions(block, &shown);
        if (d->generation != m_generation || d->text != bytes || d->anyHidden != anyHidden ||
            d->shown != shown) {
            std::vector<Word> oldWords = std::move(d->words);
            d->words.clear();
            std::vector<std::pair<int, int>> oldSpans;
            // Hidden characters are left out of what the parser sees, as the error scan of the
            // correction list leaves them out: a word starts at its first visible character and
            // goes on across hidden ones, and its marks cover the hidden ones in between.
            std::string visible;
            if (!anyHidden) {
                visible = bytes;
            } else {
                visible.reserve(shown.size());
                for (int p : shown)
                    visible.push_back(bytes[static_cast<size_t>(p)]);
            }
            auto blockPos = [&](std::int32_t i) { return anyHidden ? shown[static_cast<size_t>(i)] : i; };
            // An edit inside this one paragraph leaves the words around it alone: a word the
            // parser cuts out of unchanged text exactly where it cut it out before keeps its
            // verdict, and only the words the edit touched are asked about (typing asks about
            // the word being typed, not about every word of the paragraph).
            bool reuse = false;
            int editStart = 0, editEnd = 0, delta = 0;
            if (m_edit.block == block.position() && d->generation == m_generation && !anyHidden &&
                !d->anyHidden) {
                editStart = m_edit.from;
                editEnd = m_edit.from + m_edit.added;
                delta = m_edit.added - m_edit.removed;
                const std::string& old = d->text;
                const int size = static_cast<int>(bytes.size());
                reuse = !d->spans.empty() && editStart >= 0 && editEnd <= size &&
                        static_cast<int>(old.size()) == size - delta &&
                        old.compare(0, static_cast<size_t>(editStart), bytes, 0,
                                    static_cast<size_t>(editStart)) == 0 &&
                        old.compare(static_cast<size_t>(editStart + m_edit.removed), std::string::npos, bytes,
                                    static_cast<size_t>(editEnd)) == 0;
                if (reuse) oldSpans = std::move(d->spans);
            }
            d->spans.clear();
            parseWords(
                cb, visible,
                [&](std::int32_t start, std::int32_t pos, const unsigned char* word, std::int32_t len) {
                    if (!anyHidden) d->spans.emplace_back(start, pos);
                    bool known = false, wrong = false;
                    if (reuse && (pos <= editStart || start >= editEnd)) {
                        const std::pair<int, int> was = pos <= editStart
                                                            ? std::pair<int, int>(start, pos)
                                                            : std::pair<int, int>(start - delta, pos - delta);
                        known = std::binary_search(oldSpans.begin(), oldSpans.end(), was);
                        if (known)
                            wrong = std::any_of(oldWords.begin(), oldWords.end(), [&](const Word& w) {
                                return w.start == was.first && w.end == was.second;
                            });
                    }
                    if (!known) {
                        StrStResult result;
                        wrong = cb.spellWord(word, static_cast<std::uint32_t>(len), m_editor, &result) == 0;
                    }
                    if (!wrong) return;
                    Word w;
                    w.start = blockPos(start);
                    w.end = blockPos(pos - 1) + 1;
                    for (std::int32_t i = 0; i < len; ++i)
                        if (word[i] != TerCodec::kOptionalHyphen)
                            w.word.push_back(static_cast<char>(word[i]));
                    d->words.push_back(std::move(w));
                });
            d->text = std::move(bytes);
            d->shown = std::move(shown);
            d->anyHidden = anyHidden;
            d->generation = m_generation;
        }
    } else if (d) {
        d->words.clear();
        d->spans.clear();
        d->text.clear();
        d->shown.clear();
        d->generation = 0;
    }
    applyFormats(block);
    if (marksIn(block) != before) repaintBlock(block);
}

void TerSpell::applyFormats(const QTextBlock& block) {
    QTextLayout* layout = block.layout();
    if (!layout) return;
    QList<QTextLayout::FormatRange> ranges;
    TerTrack::displayRanges(block, &ranges);
    const qsizetype looks = ranges.size();
    // Hidden text is shrunk to nothing, or, when shown, marked with a dotted underline.
    qint64 fragments = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it, ++fragments) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().boolProperty(TerProperty::Hidden))
            ranges.append({f.position() - block.position(), f.length(),
                           m_showHidden ? m_shownHiddenFormat : m_hiddenFormat});
    }
    // Qt goes through all layout formats of a paragraph at every change of format in its text,
    // each time it lays the paragraph out or draws it: a paragraph of tens of thousands of
    // tracked changes would take minutes to open and seconds a key. The look of tracked changes
    // takes no room, so beyond this bound it is painted over the text instead.
    constexpr qint64 kMostFormatPairs = 1000000;
    const bool painted = looks > 0 && fragments * ranges.size() > kMostFormatPairs;
    if (painted) ranges.remove(0, looks);
    setLooksPainted(block, painted);
    // A field of the body takes the room of what it shows where that is wider than its result.
    if (m_model == m_editor->bodyModel()) TerPageParts::fieldDisplayRanges(m_editor, block, &ranges);
    if (layout->formats() == ranges) return;
    layout->setFormats(ranges);
    const int first = block.position(), end = first + block.length();
    if (!m_relayout.empty() && m_relayout.back().second == first)
        m_relayout.back().second = end;
    else
        m_relayout.emplace_back(first, end);
}

void TerSpell::setLooksPainted(const QTextBlock& block, bool on) {
    const int start = block.position();
    bool found = false;
    // Starts that an edit moved into a paragraph, or that now start another one, are let go.
    const QTextDocument* doc = block.document();
    std::erase_if(m_paintedLooks, [&](const QTextCursor& c) {
        const int at = c.position();
        if (at == start) {
            found = on;
            return !on;
        }
        return doc->findBlock(at).position() != at;
    });
    if (!on || found) return;
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(start);
    m_paintedLooks.push_back(c);
}

void TerSpell::paintTrackedLooks(QPainter* painter, const QRectF& rect) const {
    if (m_paintedLooks.empty()) return;
    const QTextDocument* doc = m_model->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QTextDocumentPrivate* text = QTextDocumentPrivate::get(doc);
    painter->save();
    for (const QTextCursor& c : m_paintedLooks) {
        const QTextBlock b = doc->findBlock(c.position());
        const QTextLayout* tl = b.layout();
        if (!b.isValid() || b.position() != c.position() || !tl || tl->lineCount() == 0) continue;
        const QRectF br = layout->blockBoundingRect(b);
        if (!br.intersects(rect)) continue;
        const QPointF origin = br.topLeft() - tl->boundingRect().topLeft();
        // The lines inside rect, found by halving: the paragraph has thousands.
        int lo = 0, hi = tl->lineCount();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const QTextLine l = tl->lineAt(mid);
            if (origin.y() + l.y() + l.height() < rect.top())
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int i = lo; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            if (origin.y() + line.y() > rect.bottom()) break;
            const int lineEnd = b.position() + line.textStart() + line.textLength();
            for (auto it = text->find(b.position() + line.textStart());
                 !it.atEnd() && int(it.position()) < lineEnd; ++it) {
                const QTextCharFormat f = text->formatCollection()->charFormat(it.value()->format);
                if (!RevisionMarks::isMarked(f)) continue;
                const int from = std::max(int(it.position()), b.position() + line.textStart()) - b.position();
                const int to = std::min(int(it.position() + it.size()), lineEnd) - b.position();
                if (from >= to) continue;
                const double x0 = origin.x() + line.cursorToX(from), x1 = origin.x() + line.cursorToX(to);
                const QFontMetricsF fm(f.font().resolve(doc->defaultFont()));
                const bool deleted = RevisionMarks::isDeleted(f);
                QPen pen(TerTrack::authorColor(deleted ? RevisionMarks::deleteAuthor(f)
                                                       : RevisionMarks::insertAuthor(f)));
                pen.setWidthF(std::max(1.0, fm.lineWidth()));
                painter->setPen(pen);
                const double base = origin.y() + line.y() + line.ascent();
                const double y = deleted ? base - fm.strikeOutPos() : base + std::max(1.0, fm.underlinePos());
                painter->drawLine(QPointF(x0, y), QPointF(x1, y));
            }
        }
    }
    painter->restore();
}

std::vector<std::pair<int, int>> TerSpell::marksIn(const QTextBlock& block) const {
    std::vector<std::pair<int, int>> out;
    const SpellBlockData* d = m_autoSpell && block.isValid() ? dataOf(block) : nullptr;
    if (!d) return out;
    const int typing = m_typingAt - block.position();
    // Words found before an edit that is not checked yet may reach past the paragraph's end.
    const int length = block.length();
    for (const Word& w : d->words)
        if (!(w.start < typing && typing <= w.end) && w.start < length)
            out.emplace_back(w.start, std::min(w.end, length) - w.start);
    return out;
}

void TerSpell::repaintBlock(const QTextBlock& block) {
    // A paragraph Qt has not laid out yet is painted with its marks once it is; asking for its
    // place would make Qt lay out everything before it now.
    const QTextLayout* l = block.layout();
    if (!l || l->lineCount() == 0) return;
    const QRectF shown =
        m_item->mapFromScene(m_editor->mapToScene(m_editor->viewport()->rect())).boundingRect();
    const QRectF r = m_model->document()->documentLayout()->blockBoundingRect(block).adjusted(-2, -2, 2, 4);
    if (r.intersects(shown)) m_item->update(r);
}

void TerSpell::paint(QPainter* painter, const QRectF& rect) const {
    if (!m_autoSpell) return;
    const QTextDocument* doc = m_model->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    painter->save();
    QPen pen(Qt::red);
    pen.setCosmetic(false);
    painter->setBrush(Qt::NoBrush);
    for (QTextBlock b = TerEditor::firstBlockReaching(doc, rect.top()); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        if (!tl || tl->lineCount() == 0) break;
        const QRectF br = layout->blockBoundingRect(b);
        if (br.top() > rect.bottom()) break;
        if (br.bottom() < rect.top()) continue;
        const std::vector<std::pair<int, int>> marks = marksIn(b);
        if (marks.empty()) continue;
        const QPointF origin = br.topLeft() - tl->boundingRect().topLeft();
        for (const auto& [start, length] : marks) {
            // A word broken over lines (hyphenated) is underlined on each of them.
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const int a = std::max(start, line.textStart());
                const int e = std::min(start + length, line.textStart() + line.textLength());
                if (a >= e) continue;
                const double x0 = origin.x() + line.cursorToX(a), x1 = origin.x() + line.cursorToX(e);
                // A wave below the base line, inside the line's descent, as high as the text is.
                const double amplitude = std::clamp(line.descent() / 4, 0.75, 3.0);
                const double half = amplitude * 2;
                const double y =
                    origin.y() + line.y() + line.ascent() + std::max(amplitude + 0.5, line.descent() / 2);
                pen.setWidthF(std::max(0.8, amplitude * 0.7));
                painter->setPen(pen);
                QPainterPath wave(QPointF(x0, y));
                bool up = true;
                for (double x = x0; x < x1; x += half, up = !up) {
                    const double to = std::min(x + half, x1);
                    wave.quadTo(QPointF((x + to) / 2, y + (up ? -amplitude : amplitude)), QPointF(to, y));
                }
                painter->drawPath(wave);
            }
        }
    }
    painter->restore();
}

void TerSpell::commitLayout() {
    if (m_relayout.empty()) return;
    // Each call lays out from its paragraph on; many scattered ones cost more than one that
    // covers them all. Unlike an edit this is no change of the document: nothing is notified.
    QTextDocument* doc = m_model->document();
    // The hyphenation looks at the body's paragraphs laid out again.
    TerHyphenation* hyphenation = m_model == m_editor->bodyModel() ? TerHyphenation::find(m_editor) : nullptr;
    if (m_relayout.size() <= 4) {
        for (const auto& [first, end] : m_relayout) {
            if (hyphenation) hyphenation->noteRelayout(first, end);
            doc->markContentsDirty(first, end - first);
        }
    } else {
        if (hyphenation) hyphenation->noteRelayout(m_relayout.front().first, m_relayout.back().second);
        doc->markContentsDirty(m_relayout.front().first, m_relayout.back().second - m_relayout.front().first);
    }
    m_relayout.clear();
}

void TerSpell::reapplyAll(bool clearWords) {
    for (QTextBlock b = m_model->document()->begin(); b.isValid(); b = b.next()) {
        if (clearWords) {
            if (SpellBlockData* d = dataOf(b)) {
                d->words.clear();
                d->text.clear();
                d->generation = 0;
            }
        }
        applyFormats(b);
    }
    commitLayout();
    if (clearWords) m_item->update();
}

void TerSpell::idlePass(qint64 budgetMs) {
    QElapsedTimer clock;
    clock.start();
    QTextDocument* doc = m_model->document();
    // What the window shows is checked first.
    if (!m_dirty.empty() && budgetMs >= 0) {
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const QRectF shown =
            m_item->mapFromScene(m_editor->mapToScene(m_editor->viewport()->rect())).boundingRect();
        for (QTextBlock b = TerEditor::firstBlockReaching(doc, shown.top()); b.isValid(); b = b.next()) {
            const QTextLayout* l = b.layout();
            if (!l || l->lineCount() == 0 || layout->blockBoundingRect(b).top() > shown.bottom()) break;
            if (!isDirty(b)) continue;
            checkBlock(b);
            removeDirty(b.position(), b.position() + b.length() - 1);
        }
    }
    while (!m_dirty.empty()) {
        const auto [lo, hi] = m_dirty.front();
        QTextBlock b = doc->findBlock(lo);
        bool outOfTime = false;
        while (b.isValid() && b.position() <= hi) {
            checkBlock(b);
            const int next = b.position() + b.length();
            b = b.next();
            if (budgetMs >= 0 && clock.elapsed() >= budgetMs) {
                outOfTime = true;
                if (b.isValid() && b.position() <= hi) m_dirty.front().first = next;
                break;
            }
        }
        if (!outOfTime || !b.isValid() || b.position() > hi) m_dirty.erase(m_dirty.begin());
        if (outOfTime) break;
    }
    commitLayout();
    if (!m_dirty.empty()) m_idle.start();
}

void TerSpell::flush() {
    m_idle.stop();
    idlePass(-1);
}

// ---------------------------------------------------------------------------------------------
// Switches

void TerSpell::setAutoSpell(bool on) {
    if (on == m_autoSpell) return;
    m_autoSpell = on;
    if (on) {
        recheckAll();
        return;
    }
    m_idle.stop();
    reapplyAll(true);
    m_dirty.clear();
}

void TerSpell::setShowHidden(bool on) {
    if (on == m_showHidden) return;
    m_showHidden = on;
    reapplyAll(false);
}

void TerSpell::refreshFields() {
    for (QTextBlock b = m_model->document()->begin(); b.isValid(); b = b.next()) {
        bool field = false;
        for (auto it = b.begin(); !it.atEnd() && !field; ++it)
            field = it.fragment().charFormat().hasProperty(TerProperty::FieldInstruction);
        if (field) applyFormats(b);
    }
    commitLayout();
    m_item->update();
}

void TerSpell::recheckAll() {
    ++m_generation;
    markDirty(0, m_model->endPosition());
    m_idle.start();
}

// ---------------------------------------------------------------------------------------------
// Queries

const std::vector<TerSpell::Word>& TerSpell::misspelledIn(const QTextBlock& block) {
    if (!m_autoSpell || !block.isValid()) return noWords();
    if (isDirty(block)) {
        checkBlock(block);
        removeDirty(block.position(), block.position() + block.length() - 1);
        commitLayout();
    }
    const SpellBlockData* d = dataOf(block);
    return d ? d->words : noWords();
}

int TerSpell::errorPosAt(int pos) {
    // Positions of the text the window does not edit now are none of this check's.
    if (!m_autoSpell || m_editor->model() != m_model || pos < 0 || pos > m_model->endPosition()) return -1;
    const QTextBlock b = m_model->document()->findBlock(pos);
    const int rel = pos - b.position();
    for (const Word& w : misspelledIn(b))
        if (w.start <= rel && rel <= w.end) return b.position() + w.start;
    return -1;
}

bool TerSpell::wordAt(QPoint client, std::string* word) {
    if (!m_autoSpell || m_editor->model() != m_model) return false;
    const int pos = m_editor->clientToPosition(client);
    if (pos < 0) return false;
    const QTextBlock b = m_model->document()->findBlock(pos);
    const int rel = pos - b.position();
    for (const Word& w : misspelledIn(b)) {
        if (rel < w.start || rel > w.end) continue;
        // The hit test finds the nearest position; the point must lie on the word itself.
        QPoint first, last;
        int h1 = 0, h2 = 0;
        if (!m_editor->positionToClient(b.position() + w.start, &first, &h1, nullptr) ||
            !m_editor->positionToClient(b.position() + w.end, &last, &h2, nullptr))
            return false;
        const bool oneLine = first.y() == last.y();
        const bool inside = oneLine ? client.x() >= first.x() && client.x() <= last.x() &&
                                          client.y() >= first.y() && client.y() < first.y() + h1
                                    : client.y() >= first.y() && client.y() < last.y() + h2;
        if (!inside) return false;
        if (word) *word = w.word;
        m_remembered.start = b.position() + w.start;
        m_remembered.end = b.position() + w.end;
        m_remembered.revision = m_model->revision();
        return true;
    }
    return false;
}

bool TerSpell::replaceRemembered(const std::string& text) {
    const Remembered r = m_remembered;
    if (r.start < 0 || r.revision != m_model->revision()) return false;
    m_remembered = Remembered();
    return m_model->replaceRange(r.start, r.end - 1, text);
}
