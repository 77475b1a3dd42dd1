#include "layers/terhyphenation.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "terapi.h"
#include "tercodec.h"
#include "terdocumentlayout.h"
#include "tereditor.h"
#include "textproperties.h"

namespace {

constexpr int kMaxCachedWords = 100000;
// A told range of more paragraphs than this is left to the passes over the whole document.
constexpr int kDirectBlocks = 64;
// One slice of the passes over the whole document takes about this long before events go on.
constexpr qint64 kSweepSliceMs = 4;
constexpr double kEpsilon = 0.01;

// Characters that end a word for hyphenation; Qt breaks lines there by itself.
bool separates(QChar c) {
    return c.isSpace() || c == QChar(0xFFFC) || c == QChar(0x2028);
}

bool isDash(QChar c) {
    switch (c.unicode()) {
    case 0x002D: // hyphen-minus
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2014: // em dash
        return true;
    default:
        return false;
    }
}

QTextCharFormat formatAt(const QTextBlock& block, int rel) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const int from = f.position() - block.position();
        if (rel >= from && rel < from + f.length()) return f.charFormat();
    }
    return block.charFormat();
}

QFont fontAt(const QTextBlock& block, int rel) {
    return formatAt(block, rel).font().resolve(block.document()->defaultFont());
}

double hyphenWidth(const QTextBlock& block, int rel) {
    return QFontMetricsF(fontAt(block, rel)).horizontalAdvance(QLatin1Char('-'));
}

// Lays the current line out with exactly `want` characters inside alignWidth; false when they do
// not fit. A ligature makes one glyph of several characters, so fewer columns may be needed.
bool setColumns(QTextLine& line, int want, double alignWidth) {
    for (int k = want; k >= 1 && k >= want - 4; --k) {
        line.setNumColumns(k, alignWidth);
        if (line.textLength() == want) return true;
        if (line.textLength() < want) return false;
    }
    return false;
}

} // namespace

TerHyphenation::TerHyphenation(TerEditor* editor) : QObject(editor), m_editor(editor) {
    setObjectName(QStringLiteral("TerHyphenation"));
    m_timer.setObjectName(QStringLiteral("refresh"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { refreshChanged(); });
    m_sweepTimer.setObjectName(QStringLiteral("sweep"));
    m_sweepTimer.setSingleShot(true);
    m_sweepTimer.setInterval(0);
    connect(&m_sweepTimer, &QTimer::timeout, this, [this] { sweepSlice(kSweepSliceMs); });
    // Every layout change ends in an update of the layout: a paragraph that Qt laid out again
    // shows Qt's lines until the next pass. An edit tells its range before Qt lays it out.
    connect(editor->bodyDocument(), &QTextDocument::contentsChange, this, &TerHyphenation::onContentsChange);
    connect(editor->bodyDocument()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [this] { onLayoutUpdate(); });
    // Qt's lazy layout of the text below the window reports only the document's new size. An
    // edit reports its size as well, before its update: the size alone must not use up the range
    // the edit told, or every key would start the passes over the whole document again.
    connect(editor->bodyDocument()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] {
                if (!m_enabled || m_firstUnlaid < 0) return;
                takeUpUnlaid();
                scheduleRefresh();
            });
    // A pending pass runs before the window paints, so that a paragraph just laid out by Qt is
    // never shown with Qt's lines for a moment (typing would make the line ends flicker).
    editor->viewport()->installEventFilter(this);
}

bool TerHyphenation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && m_timer.isActive()) refreshChanged();
    return QObject::eventFilter(watched, event);
}

TerHyphenation* TerHyphenation::of(TerEditor* editor) {
    if (!editor) return nullptr;
    if (TerHyphenation* h = find(editor)) return h;
    return new TerHyphenation(editor);
}

TerHyphenation* TerHyphenation::find(const TerEditor* editor) {
    return editor ? editor->findChild<TerHyphenation*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TerHyphenation::setLanguage(int language) {
    m_language = language;
    if (DashesSetLanguageProc setLanguage = TerGetRegisteredCallbacks().setLanguage)
        setLanguage(static_cast<std::int16_t>(language));
    // Other language, other break points: every paragraph is hyphenated anew.
    m_words.clear();
    ++m_generation;
    requestSweep();
    scheduleRefresh();
}

void TerHyphenation::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    ++m_generation;
    if (on) {
        refresh();
        return;
    }
    m_timer.stop();
    m_sweepTimer.stop();
    m_sweepBlock = -1;
    m_firstUnlaid = -1;
    m_deferredMove = -1;
    m_notedFirst = m_notedLast = -1;
    m_stamps.clear();
    relayoutAll();
}

void TerHyphenation::relayoutAll() {
    // Qt lays every paragraph out again with its own lines; the text is not touched.
    QTextDocument* doc = m_editor->bodyDocument();
    doc->markContentsDirty(0, doc->characterCount());
    m_editor->viewport()->update();
}

void TerHyphenation::scheduleRefresh() {
    if (m_enabled && !m_timer.isActive()) m_timer.start();
}

void TerHyphenation::noteRelayout(int from, int to) {
    if (from < 0 || to < from) return;
    m_notedFirst = m_notedFirst < 0 ? from : std::min(m_notedFirst, from);
    m_notedLast = std::max(m_notedLast, to);
    m_notedForUpdate = true;
}

void TerHyphenation::onContentsChange(int from, int removed, int added) {
    // A told range moves with the text after it.
    if (m_notedFirst >= 0) {
        const int delta = added - removed;
        const int removedEnd = from + removed;
        auto moved = [&](int p) { return p < from ? p : (p >= removedEnd ? p + delta : from); };
        m_notedFirst = moved(m_notedFirst);
        m_notedLast = std::max(m_notedFirst, moved(m_notedLast));
    }
    noteRelayout(from, from + added);
    if (m_deferredMove >= 0) {
        const int removedEnd = from + removed;
        m_deferredMove = m_deferredMove < from
                             ? m_deferredMove
                             : (m_deferredMove >= removedEnd ? m_deferredMove + added - removed : from);
    }
    // The passes over the whole document must not step over a paragraph the edit moved back.
    if (m_sweepBlock >= 0) {
        const QTextBlock b = m_editor->bodyDocument()->findBlock(from);
        if (b.isValid()) m_sweepBlock = std::min(m_sweepBlock, b.blockNumber());
    }
}

void TerHyphenation::onLayoutUpdate() {
    if (!m_enabled) return;
    // A paragraph laid out again in its own line boxes moved nothing: the told range is all.
    if (const auto* own = dynamic_cast<const TerDocumentLayout*>(m_editor->bodyDocument()->documentLayout());
        own && own->updatingInPlace() && m_notedForUpdate) {
        m_notedForUpdate = false;
        scheduleRefresh();
        return;
    }
    takeUpUnlaid();
    // In the page view Qt lays out again every paragraph that crosses a page end, wherever the
    // edit was; a change nobody told about may have touched any paragraph.
    if (!m_notedForUpdate || m_editor->bodyDocument()->pageSize().height() > 0) requestSweep();
    m_notedForUpdate = false;
    scheduleRefresh();
}

void TerHyphenation::takeUpUnlaid() {
    if (m_firstUnlaid < 0) return;
    m_sweepBlock = m_sweepBlock < 0 ? m_firstUnlaid : std::min(m_sweepBlock, m_firstUnlaid);
    m_firstUnlaid = -1;
    m_sweepTimer.start();
}

void TerHyphenation::requestSweep() {
    if (!m_enabled) return;
    m_sweepBlock = 0;
    m_sweepTimer.start();
}

void TerHyphenation::sweepSlice(qint64 budgetMs) {
    if (!m_enabled || m_sweepBlock < 0) return;
    QElapsedTimer clock;
    clock.start();
    QTextDocument* doc = m_editor->bodyDocument();
    std::vector<QTextBlock> blocks;
    QTextBlock b = doc->findBlockByNumber(m_sweepBlock);
    // Paragraphs that are up to date cost little: they are looked at in groups between clock reads.
    // A paragraph to hyphenate costs far more, so a group ends after a few of them and the slice
    // never runs much past its deadline.
    constexpr int kGroup = 256;
    constexpr int kGroupWork = 2;
    while (b.isValid()) {
        blocks.clear();
        int work = 0;
        for (int i = 0; i < kGroup && work < kGroupWork && b.isValid(); ++i, b = b.next()) {
            const QTextLayout* l = b.layout();
            if (l && l->lineCount() > 0 && !upToDate(b)) ++work;
            blocks.push_back(b);
        }
        refreshBlocks(blocks, true);
        if (clock.elapsed() >= budgetMs) break;
    }
    m_sweepBlock = b.isValid() ? b.blockNumber() : -1;
    // Moving the paragraphs below costs a walk over all of them: once at the end, unless what
    // the window shows would be out of place until then.
    if (m_deferredMove >= 0) {
        const QTextBlock moved = doc->findBlock(m_deferredMove);
        const QTextLayout* l = moved.isValid() ? moved.layout() : nullptr;
        if (m_sweepBlock < 0 || !l || l->lineCount() == 0 || l->position().y() <= shownBottom())
            applyDeferredMove();
    }
    if (m_sweepBlock >= 0) m_sweepTimer.start();
}

void TerHyphenation::applyDeferredMove() {
    if (m_deferredMove < 0) return;
    QTextDocument* doc = m_editor->bodyDocument();
    const QTextBlock next = doc->findBlock(std::min(m_deferredMove, doc->characterCount() - 1));
    m_deferredMove = -1;
    if (!next.isValid()) return;
    noteRelayout(next.position(), next.position());
    doc->markContentsDirty(next.position(), 0);
    // Qt laid the paragraph out with its own lines to move the others: it keeps its height.
    const QTextLayout* layout = next.layout();
    if (layout && layout->lineCount() > 0 && !upToDate(next)) hyphenateBlock(next, true);
    m_notedFirst = m_notedLast = -1;
    m_notedForUpdate = false;
}

double TerHyphenation::shownTop() const {
    return m_editor->textItem()
        ->mapFromScene(m_editor->mapToScene(m_editor->viewport()->rect()))
        .boundingRect()
        .top();
}

double TerHyphenation::shownBottom() const {
    return m_editor->bodyItem()
        ->mapFromScene(m_editor->mapToScene(m_editor->viewport()->rect()))
        .boundingRect()
        .bottom();
}

int TerHyphenation::refreshChanged() {
    m_timer.stop();
    if (!m_enabled) return 0;
    QTextDocument* doc = m_editor->bodyDocument();
    std::vector<QTextBlock> blocks;
    if (m_notedFirst >= 0) {
        const QTextBlock first = doc->findBlock(std::min(m_notedFirst, doc->characterCount() - 1));
        const QTextBlock last = doc->findBlock(std::min(m_notedLast, doc->characterCount() - 1));
        if (first.isValid() && last.isValid() && last.blockNumber() - first.blockNumber() < kDirectBlocks) {
            for (QTextBlock b = first; b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next())
                blocks.push_back(b);
            // The paragraph after the range moves with it: Qt lays it out as the anchor.
            if (last.next().isValid()) blocks.push_back(last.next());
        } else {
            requestSweep();
        }
        m_notedFirst = m_notedLast = -1;
    }
    // What the window shows is never left with Qt's lines, whatever the passes have reached.
    const QRectF shown =
        m_editor->bodyItem()->mapFromScene(m_editor->mapToScene(m_editor->viewport()->rect())).boundingRect();
    // Paragraphs Qt has not laid out have no place of their own: all of them lie where its layout
    // stopped, maybe inside the window. The first of them tells where the passes take up Qt's
    // layout; the others are passed over without asking for their place.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    bool unlaidSeen = false;
    for (QTextBlock b = TerEditor::firstBlockReaching(doc, shown.top()); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (!l || l->lineCount() == 0) {
            if (!unlaidSeen && b.length() > 0) {
                unlaidSeen = true;
                m_firstUnlaid =
                    m_firstUnlaid < 0 ? b.blockNumber() : std::min(m_firstUnlaid, b.blockNumber());
            }
            continue;
        }
        if (layout->blockBoundingRect(b).top() > shown.bottom()) break;
        blocks.push_back(b);
    }
    return refreshBlocks(blocks);
}

std::vector<TerHyphenation::LineSig> TerHyphenation::signature(const QTextLayout* layout) {
    std::vector<LineSig> out;
    const int n = layout->lineCount();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QTextLine l = layout->lineAt(i);
        out.push_back({l.textStart(), l.textLength(), l.x(), l.width(), l.naturalTextWidth()});
    }
    return out;
}

bool TerHyphenation::sameLines(const std::vector<LineSig>& lines, const QTextLayout* layout) {
    const int n = layout->lineCount();
    if (static_cast<size_t>(n) != lines.size()) return false;
    for (int i = 0; i < n; ++i) {
        const QTextLine l = layout->lineAt(i);
        if (!(lines[static_cast<size_t>(i)] ==
              LineSig{l.textStart(), l.textLength(), l.x(), l.width(), l.naturalTextWidth()}))
            return false;
    }
    return true;
}

bool TerHyphenation::upToDate(const QTextBlock& block) const {
    const auto it = m_stamps.constFind(block.layout());
    if (it == m_stamps.constEnd()) return false;
    if (it->generation != m_generation || it->revision != block.revision() || it->length != block.length())
        return false;
    return it->givenUp || sameLines(it->lines, block.layout());
}

bool TerHyphenation::shows(const QTextBlock& block,
                           QHash<const QTextLayout*, Stamp>::const_iterator it) const {
    // Lines that Qt laid out again since, or a paragraph that took the place of a deleted one,
    // show no hyphen of this stamp.
    return it != m_stamps.constEnd() && !it->givenUp && it->revision == block.revision() &&
           it->length == block.length() && sameLines(it->lines, block.layout());
}

int TerHyphenation::refresh() {
    m_timer.stop();
    m_sweepTimer.stop();
    m_sweepBlock = -1;
    m_firstUnlaid = -1;
    applyDeferredMove();
    m_notedFirst = m_notedLast = -1;
    if (!m_enabled) return 0;
    QTextDocument* doc = m_editor->bodyDocument();
    std::vector<QTextBlock> blocks;
    blocks.reserve(static_cast<size_t>(doc->blockCount()));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        blocks.push_back(b);
    return refreshBlocks(blocks);
}

int TerHyphenation::refreshBlocks(const std::vector<QTextBlock>& blocks, bool deferMove) {
    QTextDocument* doc = m_editor->bodyDocument();
    const QTextFrame* root = doc->rootFrame();
    int done = 0;
    const bool paged = doc->pageSize().height() > 0;
    // A paragraph laid out again only to move the ones below it keeps its height.
    const QTextLayout* anchor = nullptr;
    QTextBlock anchorBlock;
    for (int round = 0; round < 2; ++round) {
        QTextBlock moved;
        auto visit = [&](const QTextBlock& b) {
            const QTextLayout* layout = b.layout();
            // Paragraphs that Qt has not laid out yet are taken when it has.
            if (!layout || layout->lineCount() == 0) {
                if (b.length() > 0)
                    m_firstUnlaid =
                        m_firstUnlaid < 0 ? b.blockNumber() : std::min(m_firstUnlaid, b.blockNumber());
                return;
            }
            if (upToDate(b)) return;
            // Only a paragraph of the main text with another one after it may change its height (in
            // a table cell the whole table would have to be laid out again), and only in the first
            // round: the second one takes the paragraph laid out to move the others. Qt lays out
            // again every paragraph that crosses a page end when it places paragraphs on pages, so
            // in the page view every paragraph keeps its height.
            const QTextBlock next = b.next();
            const bool mayMove = round == 0 && !paged && layout != anchor && next.isValid() &&
                                 doc->frameAt(b.position()) == root && doc->frameAt(next.position()) == root;
            if (hyphenateBlock(b, !mayMove) && !moved.isValid()) moved = b;
            ++done;
        };
        for (const QTextBlock& b : blocks)
            if (b.isValid()) visit(b);
        if (anchorBlock.isValid()) visit(anchorBlock);
        if (!moved.isValid()) break;
        if (deferMove) {
            const int nextPos = moved.next().position();
            m_deferredMove = m_deferredMove < 0 ? nextPos : std::min(m_deferredMove, nextPos);
            break;
        }
        // Qt places the paragraphs after the one whose height changed when it lays out one of them:
        // the next paragraph is laid out again, the others keep their lines and move.
        const QTextBlock next = moved.next();
        anchor = next.layout();
        anchorBlock = next;
        noteRelayout(next.position(), next.position());
        doc->markContentsDirty(next.position(), 0);
    }
    m_notedFirst = m_notedLast = -1;
    m_notedForUpdate = false;
    // Stamps of deleted paragraphs go when they outnumber the living ones.
    if (m_stamps.size() > 2 * doc->blockCount() + 16) {
        QHash<const QTextLayout*, Stamp> kept;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const auto it = m_stamps.constFind(b.layout());
            if (it != m_stamps.constEnd()) kept.insert(it.key(), it.value());
        }
        m_stamps.swap(kept);
    }
    // The passes over the whole document mostly meet paragraphs far from the shown part: only
    // the part shown is painted again, and only when it changed.
    if (done && !deferMove) {
        m_editor->viewport()->update();
    } else if (done) {
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const double top = shownTop(), bottom = shownBottom();
        for (const QTextBlock& b : blocks) {
            const QTextLayout* l = b.isValid() ? b.layout() : nullptr;
            if (!l || l->lineCount() == 0) continue;
            const QRectF r = layout->blockBoundingRect(b);
            if (r.bottom() >= top && r.top() <= bottom) {
                m_editor->viewport()->update();
                break;
            }
        }
    }
    return done;
}

const std::vector<int>& TerHyphenation::wordBreaks(const QString& word) {
    const auto hit = m_words.constFind(word);
    if (hit != m_words.constEnd()) return hit.value();
    const TerRegisteredCallbacks& cb = TerGetRegisteredCallbacks();
    const int n = static_cast<int>(word.size());
    std::vector<DASHES_HP> records(static_cast<size_t>(n) + 1, DASHES_HP{0, 0, 0, 0});
    std::string bytes;
    bytes.reserve(static_cast<size_t>(n));
    bool native = true;
    for (QChar c : word) {
        const unsigned char b = TerCodec::toByte(c);
        if (b == TerCodec::kPlaceholder && c.unicode() != TerCodec::kPlaceholder) native = false;
        bytes.push_back(static_cast<char>(b));
    }
    DASHES_RESULT result = DASHES_RESULT_UNAVAILABLE;
    if (native && cb.hyphenateNative)
        result = cb.hyphenateNative(reinterpret_cast<const unsigned char*>(bytes.data()), n, records.data());
    else if (!native && cb.hyphenateUnicode)
        result = cb.hyphenateUnicode(reinterpret_cast<const char16_t*>(word.utf16()), n, records.data());
    std::vector<int> breaks;
    if (result == DASHES_RESULT_OK) {
        // A break after the last character is the word's own end.
        for (int x = 0; x + 1 < n; ++x)
            if (records[static_cast<size_t>(x)].hpAllowBreak == 1) breaks.push_back(x);
    } else {
        // No word model yet: nothing is remembered, so the words are asked again once it is there.
        static const std::vector<int> none;
        return none;
    }
    if (m_words.size() >= kMaxCachedWords) m_words.clear();
    return m_words.insert(word, std::move(breaks)).value();
}

std::vector<int> TerHyphenation::breakPoints(const QTextBlock& block) {
    const QString text = block.text();
    const int len = static_cast<int>(text.size());
    // Hidden text shows no hyphen of its own.
    std::vector<std::pair<int, int>> hidden;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().boolProperty(TerProperty::Hidden)) {
            const int from = f.position() - block.position();
            hidden.emplace_back(from, from + f.length());
        }
    }
    std::vector<int> out;
    for (int s = 0; s < len;) {
        if (separates(text[s])) {
            ++s;
            continue;
        }
        int e = s;
        while (e < len && !separates(text[e]))
            ++e;
        const QString word = text.mid(s, e - s);
        bool skip = word.size() < 2 || word.contains(QChar(0x00AD)); // the writer's own breaks rule
        for (const auto& h : hidden)
            if (h.first < e && h.second > s) skip = true;
        if (!skip)
            for (int x : wordBreaks(word)) {
                // Next to a dash the line needs no hyphen of its own (Qt breaks after a hyphen by
                // itself), and a non-breaking hyphen must not be broken at all.
                if (isDash(text[s + x]) || isDash(text[s + x + 1])) continue;
                out.push_back(s + x + 1);
            }
        s = e;
    }
    return out;
}

std::vector<int> TerHyphenation::hyphenatedLineEnds(const QTextBlock& block) const {
    std::vector<int> out;
    const QTextLayout* layout = block.layout();
    const auto it = m_stamps.constFind(layout);
    if (!m_enabled || !shows(block, it)) return out;
    for (int i : it->hyphenLines) {
        const QTextLine l = layout->lineAt(i);
        out.push_back(l.textStart() + l.textLength());
    }
    return out;
}

bool TerHyphenation::hyphenateBlock(const QTextBlock& block, bool keepLineCount) {
    QTextLayout* layout = block.layout();
    const int before = layout->lineCount();
    Stamp stamp;
    stamp.generation = m_generation;
    stamp.revision = block.revision();
    stamp.length = block.length();
    // The line boxes are Qt's: from the lines themselves when Qt laid them out, from the stamp when
    // they are still the ones laid out here (a hyphenated line is narrower than its box, and a
    // paragraph may have left its last boxes empty).
    const auto old = m_stamps.constFind(layout);
    const bool ours = old != m_stamps.constEnd() && !old->givenUp && sameLines(old->lines, layout);
    if (ours) {
        stamp.boxes = old->boxes;
    } else {
        for (int i = 0; i < before; ++i) {
            const QTextLine l = layout->lineAt(i);
            stamp.boxes.push_back({l.x(), l.y(), l.width(), l.height(), l.leadingIncluded()});
        }
    }
    const int count = static_cast<int>(stamp.boxes.size());
    const bool skip =
        count < 2 || !layout->preeditAreaText().isEmpty() || block.textDirection() == Qt::RightToLeft;
    const std::vector<int> breaks = skip ? std::vector<int>() : breakPoints(block);
    if (breaks.empty() && !ours) {
        stamp.lines = signature(layout);
        m_stamps.insert(layout, std::move(stamp));
        return false;
    }
    const QString text = block.text();
    const int len = static_cast<int>(text.size());
    const std::vector<Box>& boxes = stamp.boxes;

    // Lays the paragraph out into its boxes, hyphenating the lines that may be; true when the lines
    // fit: each into its box, no more lines than boxes, and as many as before when the paragraph's
    // height must stay.
    std::vector<char> mayHyphenate(static_cast<size_t>(count), 1);
    mayHyphenate.back() = 0; // the paragraph's last line ends with its text
    auto attempt = [&](std::vector<int>* hyphenLines) {
        hyphenLines->clear();
        layout->beginLayout();
        int pos = 0;
        bool fits = true;
        for (int i = 0;; ++i) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) break;
            if (i >= count) {
                fits = false;
                break;
            }
            const Box& box = boxes[static_cast<size_t>(i)];
            line.setLeadingIncluded(box.leading);
            line.setLineWidth(box.width);
            const int natural = pos + line.textLength();
            if (mayHyphenate[static_cast<size_t>(i)] && natural < len && natural > pos &&
                !separates(text[natural])) {
                // The word that did not fit, or was cut where Qt found no other break.
                int ws = natural;
                while (ws > pos && !separates(text[ws - 1]))
                    --ws;
                int we = natural;
                while (we < len && !separates(text[we]))
                    ++we;
                bool hyphenated = false;
                auto it = std::lower_bound(breaks.begin(), breaks.end(), we);
                while (it != breaks.begin()) {
                    const int b = *--it;
                    if (b <= std::max(pos, ws)) break;
                    const double hw = hyphenWidth(block, b - 1);
                    if (setColumns(line, b - pos, box.width - hw) &&
                        line.naturalTextWidth() + hw <= box.width + kEpsilon) {
                        hyphenated = true;
                        hyphenLines->push_back(i);
                        break;
                    }
                }
                if (!hyphenated) line.setLineWidth(box.width);
            }
            line.setPosition(QPointF(box.x, box.y));
            pos += line.textLength();
        }
        layout->endLayout();
        const int lines = layout->lineCount();
        if (!fits || lines < 1 || (keepLineCount && lines != before)) return false;
        for (int i = 0; i < lines; ++i)
            if (std::abs(layout->lineAt(i).height() - boxes[static_cast<size_t>(i)].height) > kEpsilon)
                return false;
        return true;
    };

    // A hyphen can push text down into more lines than there are boxes (where Qt had to cut a word
    // longer than a line), and where the paragraph must keep its height, pulling text up is not
    // allowed either: hyphens are given back from the last one on until the lines fit. Without any
    // hyphen these are Qt's own lines.
    std::vector<int> hyphenLines;
    while (!attempt(&hyphenLines)) {
        if (hyphenLines.empty()) {
            // Qt's own lines did not come back: the paragraph is left to Qt until it changes.
            stamp.givenUp = true;
            m_stamps.insert(layout, std::move(stamp));
            noteRelayout(block.position(), block.position() + block.length());
            m_editor->bodyDocument()->markContentsDirty(block.position(), block.length());
            return false;
        }
        mayHyphenate[static_cast<size_t>(hyphenLines.back())] = 0;
    }
    stamp.hyphenLines = std::move(hyphenLines);
    stamp.lines = signature(layout);
    m_stamps.insert(layout, std::move(stamp));
    return layout->lineCount() != before;
}

void TerHyphenation::paint(QPainter* painter, const QRectF& sceneRect) const {
    if (!m_enabled || m_stamps.isEmpty()) return;
    QTextDocument* doc = m_editor->bodyDocument();
    QAbstractTextDocumentLayout* docLayout = doc->documentLayout();
    const QGraphicsTextItem* item = m_editor->bodyItem();
    const QRectF itemRect = item->mapFromScene(sceneRect).boundingRect();
    const QPaintDevice* layoutDevice = docLayout->paintDevice();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = layoutDevice ? layoutDevice->logicalDpiY()
                      : screen     ? screen->logicalDotsPerInchY()
                                   : 96.0;
    painter->save();
    for (QTextBlock b = TerEditor::firstBlockReaching(doc, itemRect.top()); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        // A paragraph without lines shows nothing; its place is where Qt's layout stopped.
        if (!layout || layout->lineCount() == 0) continue;
        const QRectF r = docLayout->blockBoundingRect(b);
        if (r.top() > itemRect.bottom()) break;
        const auto it = m_stamps.constFind(layout);
        if (!shows(b, it) || it->hyphenLines.empty()) continue;
        const QPointF origin = r.topLeft() - layout->boundingRect().topLeft();
        for (int i : it->hyphenLines) {
            const QTextLine line = layout->lineAt(i);
            const int end = line.textStart() + line.textLength();
            const QTextCharFormat f = formatAt(b, end - 1);
            // Sized as the text around it was laid out, whatever the resolution of the device
            // painted on (a printer's is many times the screen's).
            QFont font = f.font().resolve(doc->defaultFont());
            if (font.pixelSize() <= 0) font.setPixelSize(std::max(1, qRound(font.pointSizeF() * dpi / 72.0)));
            painter->setFont(font);
            painter->setPen(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                        : item->defaultTextColor());
            const QPointF at = origin + QPointF(line.cursorToX(end), line.y() + line.ascent());
            painter->drawText(item->mapToScene(at), QStringLiteral("-"));
        }
    }
    painter->restore();
}

// ---- The engine's language and hyphenation functions -------------------------------------------

bool TerSetLanguage(TerEditor* h, int language) {
    TerHyphenation* hy = TerHyphenation::of(h);
    if (!hy) return false;
    hy->setLanguage(language);
    return true;
}

bool TerSetHyphenation(TerEditor* h, int, int, int, bool on, bool repaint) {
    TerHyphenation* hy = TerHyphenation::of(h);
    if (!hy) return false;
    hy->setEnabled(on);
    if (repaint) h->viewport()->update();
    return true;
}
