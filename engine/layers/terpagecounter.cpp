#include "layers/terpagecounter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>

#include "textproperties.h"

const TerPageCounter::Measured& TerPageCounter::measure(const QTextBlock& block, double width,
                                                        bool hideHidden) {
    Measured& m = m_lines[block.fragmentIndex()];
    if (m.revision == block.revision() && m.width == width && m.hideHidden == hideHidden) return m;
    m.revision = block.revision();
    m.width = width;
    m.hideHidden = hideHidden;
    m.heights.clear();
    m.starts.clear();
    const QTextDocument* doc = block.document();
    const QTextBlockFormat bf = block.blockFormat();
    QTextLayout layout(block.text(), doc->defaultFont());
    QList<QTextLayout::FormatRange> ranges;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        QTextCharFormat cf = f.charFormat();
        if (hideHidden && cf.boolProperty(TerProperty::Hidden)) {
            // As the screen shows it: a tenth of a point without spacing, next to nothing.
            cf.setFontPointSize(0.1);
            cf.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            cf.setFontLetterSpacing(0);
            cf.setFontWordSpacing(0);
        }
        ranges.append({f.position() - block.position(), f.length(), cf});
    }
    layout.setFormats(ranges);
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(bf.alignment());
    layout.setTextOption(option);
    const double available = std::max(10.0, width - bf.leftMargin() - bf.rightMargin());
    layout.beginLayout();
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(10.0, available - (first ? bf.textIndent() : 0)));
        double h = line.height();
        if (bf.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            h = h * bf.lineHeight() / 100.0;
        else if (bf.lineHeightType() == QTextBlockFormat::FixedHeight)
            h = bf.lineHeight();
        else if (bf.lineHeightType() == QTextBlockFormat::MinimumHeight)
            h = std::max(h, bf.lineHeight());
        else if (bf.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
            h += bf.lineHeight();
        m.heights.append(h);
        m.starts.append(line.textStart());
    }
    layout.endLayout();
    if (m.heights.isEmpty()) {
        m.heights.append(QFontMetricsF(doc->defaultFont()).height());
        m.starts.append(0);
    }
    m.heights.first() += bf.topMargin();
    m.heights.last() += bf.bottomMargin();
    return m;
}

template <typename Line>
TerPageCounter::Start TerPageCounter::advance(const QTextBlock& b, Start at, const Line& line,
                                              bool hideHidden) {
    const QTextBlockFormat bf = b.blockFormat();
    if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && at.y > 0) {
        ++at.page;
        at.y = 0;
    }
    const QTextDocument* doc = b.document();
    if (m_tables && qobject_cast<QTextTable*>(doc->frameAt(b.position()))) {
        // Table cells: the row height as laid out on screen is close enough for counting pages.
        const double h = doc->documentLayout()->blockBoundingRect(b).height();
        if (at.y + h > m_body && at.y > 0) {
            ++at.page;
            at.y = 0;
        }
        at.y += h;
        line(at.page, 0);
        return at;
    }
    const Measured& m = measure(b, m_width, hideHidden);
    for (int i = 0; i < m.heights.size(); ++i) {
        const double h = m.heights[i];
        if (at.y + h > m_body && at.y > 0) {
            ++at.page;
            at.y = 0;
        }
        at.y += h;
        line(at.page, m.starts[i]);
    }
    const bool breakAfter = bf.boolProperty(TerProperty::PageBreakParagraph) ||
                            (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
    if (breakAfter && b.next().isValid()) {
        ++at.page;
        at.y = 0;
    }
    return at;
}

void TerPageCounter::noteChange(int from, int removed, int added) {
    if (m_dirtyFrom >= 0) {
        // The range noted before moves with the text after the change.
        const int delta = added - removed;
        auto moved = [&](int p) { return p < from ? p : (p >= from + removed ? p + delta : from); };
        m_dirtyFrom = std::min(moved(m_dirtyFrom), from);
        m_dirtyTo = std::max(moved(m_dirtyTo), from + added);
    } else {
        m_dirtyFrom = from;
        m_dirtyTo = from + added;
    }
}

void TerPageCounter::countFrom(const QTextDocument* doc, int firstBlock, bool hideHidden) {
    const int blocks = doc->blockCount();
    const auto noLines = [](int, int) {};
    // A negative first paragraph counts the whole text; an edit in the first paragraph counts
    // from there as any other does, and stops as soon as the text after it starts as before.
    const bool incremental = firstBlock >= 0 && firstBlock + 1 < m_starts.size();
    if (!incremental) {
        firstBlock = 0;
        m_starts.clear();
        m_starts.append(Start());
    }
    // Paragraphs after the last changed one are the ones that were there before, their numbers
    // moved by as many paragraphs as the changes added.
    const int delta = blocks - (static_cast<int>(m_starts.size()) - 1);
    int lastChanged = blocks;
    if (incremental && m_dirtyTo >= 0) {
        const QTextBlock last = doc->findBlock(std::min(m_dirtyTo, doc->characterCount() - 1));
        if (last.isValid()) lastChanged = last.blockNumber();
    }
    // The starts of the paragraphs after the first changed one, as they are now.
    QVector<Start> fresh;
    Start at = m_starts[firstBlock];
    int same = -1; // the entry before from which the kept starts hold again
    int i = firstBlock;
    for (QTextBlock b = doc->findBlockByNumber(firstBlock); b.isValid(); b = b.next(), ++i) {
        at = advance(b, at, noLines, hideHidden);
        fresh.append(at);
        if (incremental && i + 1 > lastChanged) {
            const int before = i + 1 - delta;
            if (before > firstBlock && before < m_starts.size() && m_starts[before] == at) {
                // From here on every paragraph starts where it started before.
                same = before;
                break;
            }
        }
    }
    if (same < 0) {
        m_starts.resize(firstBlock + 1);
        m_starts.append(fresh);
        return;
    }
    // The kept entries firstBlock + 1 .. same give way to the fresh ones.
    const qsizetype replaced = same - firstBlock;
    if (replaced != fresh.size()) {
        m_starts.remove(firstBlock + 1, replaced);
        m_starts.insert(firstBlock + 1, fresh.size(), Start());
    }
    std::copy(fresh.cbegin(), fresh.cend(), m_starts.begin() + firstBlock + 1);
}

void TerPageCounter::count(const QTextDocument* doc, const Page& page, int position, int* pages, int* current,
                           bool hideHidden) {
    const double body = std::max(20.0, page.height - page.top - page.bottom);
    const double width = page.width - page.left - page.right;
    // Another font measures every paragraph anew.
    if (doc->defaultFont() != m_font) {
        m_lines.clear();
        m_starts.clear();
        m_font = doc->defaultFont();
    }
    // Table rows take their heights from the screen's layout, which changes without the
    // paragraph: a document with tables is counted from its start every time.
    const bool tables = !doc->rootFrame()->childFrames().isEmpty();
    const bool whole = m_starts.isEmpty() || !(page == m_page) || hideHidden != m_hideHidden || tables ||
                       m_tables || m_starts.size() < 2;
    // The changed paragraphs are measured again: Qt keeps the revision of a paragraph that the
    // next one was joined to, so the revision alone would keep the shorter one's lines.
    if (m_dirtyFrom >= 0) {
        const int end = doc->characterCount() - 1;
        const QTextBlock last = doc->findBlock(std::min(m_dirtyTo, end));
        for (QTextBlock b = doc->findBlock(std::min(m_dirtyFrom, end)); b.isValid(); b = b.next()) {
            m_lines.erase(b.fragmentIndex());
            if (b == last) break;
        }
    }
    m_page = page;
    m_hideHidden = hideHidden;
    m_tables = tables;
    m_body = body;
    m_width = width;
    if (whole)
        countFrom(doc, -1, hideHidden);
    else if (m_dirtyFrom >= 0)
        countFrom(doc, doc->findBlock(std::min(m_dirtyFrom, doc->characterCount() - 1)).blockNumber(),
                  hideHidden);
    m_dirtyFrom = m_dirtyTo = -1;
    // Paragraphs that are gone leave the cache once it holds clearly more than the document has.
    if (m_lines.size() > static_cast<size_t>(2 * doc->blockCount() + 64)) {
        std::unordered_map<int, Measured> keep;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            auto it = m_lines.find(b.fragmentIndex());
            if (it != m_lines.end()) keep.emplace(it->first, std::move(it->second));
        }
        m_lines.swap(keep);
    }
    m_pages = m_starts.isEmpty() ? 1 : m_starts.last().page + 1;
    *pages = m_pages;
    *current = pageOf(doc, position);
}

int TerPageCounter::pageOf(const QTextDocument* doc, int position) {
    const QTextBlock b = doc->findBlock(position);
    const int n = b.blockNumber();
    if (n < 0 || n + 1 >= m_starts.size()) return 0;
    int page = 0;
    bool first = true;
    const int rel = position - b.position();
    advance(
        b, m_starts[n],
        [&](int linePage, int lineStart) {
            if (first || lineStart <= rel) page = linePage;
            first = false;
        },
        m_hideHidden);
    return std::min(page, m_pages - 1);
}
