#include "layers/terpagecounter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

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

void TerPageCounter::count(const QTextDocument* doc, const Page& page, int position, int* pages, int* current,
                           bool hideHidden) {
    const double body = std::max(20.0, page.height - page.top - page.bottom);
    const double width = page.width - page.left - page.right;
    int pageIndex = 0;
    double y = 0;
    m_blockFirstLine.clear();
    m_linePage.clear();
    m_lineStart.clear();
    m_blockFirstLine.reserve(doc->blockCount() + 1);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        m_blockFirstLine.append(m_linePage.size());
        if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && y > 0) {
            ++pageIndex;
            y = 0;
        }
        if (qobject_cast<QTextTable*>(doc->frameAt(b.position()))) {
            // Table cells: the row height as laid out on screen is close enough for counting pages.
            const double h = doc->documentLayout()->blockBoundingRect(b).height();
            if (y + h > body && y > 0) {
                ++pageIndex;
                y = 0;
            }
            y += h;
            m_linePage.append(pageIndex);
            m_lineStart.append(0);
            continue;
        }
        const Measured& m = measure(b, width, hideHidden);
        for (int i = 0; i < m.heights.size(); ++i) {
            const double h = m.heights[i];
            if (y + h > body && y > 0) {
                ++pageIndex;
                y = 0;
            }
            y += h;
            m_linePage.append(pageIndex);
            m_lineStart.append(m.starts[i]);
        }
        const bool breakAfter = bf.boolProperty(TerProperty::PageBreakParagraph) ||
                                (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
        if (breakAfter && b.next().isValid()) {
            ++pageIndex;
            y = 0;
        }
    }
    // Paragraphs that are gone leave the cache once it holds clearly more than the document has.
    if (m_lines.size() > static_cast<size_t>(2 * doc->blockCount() + 64)) {
        std::unordered_map<int, Measured> keep;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            auto it = m_lines.find(b.fragmentIndex());
            if (it != m_lines.end()) keep.emplace(it->first, std::move(it->second));
        }
        m_lines.swap(keep);
    }
    m_blockFirstLine.append(m_linePage.size());
    m_pages = pageIndex + 1;
    *pages = m_pages;
    *current = pageOf(doc, position);
}

int TerPageCounter::pageOf(const QTextDocument* doc, int position) const {
    const QTextBlock b = doc->findBlock(position);
    const int n = b.blockNumber();
    if (n < 0 || n + 1 >= m_blockFirstLine.size()) return 0;
    int page = 0;
    const int rel = position - b.position();
    for (int i = m_blockFirstLine[n]; i < m_blockFirstLine[n + 1]; ++i) {
        if (i == m_blockFirstLine[n] || m_lineStart[i] <= rel) page = m_linePage[i];
    }
    return std::min(page, m_pages - 1);
}
