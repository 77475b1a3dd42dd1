#include "terprint.h"

#include "formats/documentformats.h"
#include "layers/terhyphenation.h"
#include "layers/terspell.h"
#include "layers/tertablebreaks.h"
#include "tereditor.h"
#include "termodel.h"
#include "ternotes.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsTextItem>
#include <QPageSize>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwipsPerPixel = 15.0; // layout pixels are 96 to the inch
// The text needs at least half an inch of the page in each direction.
constexpr int kMinTextTwips = 720;
const QString kPrintLayoutName = QStringLiteral("TerPrintLayout");

int TwipsOf(double value, QPageSize::Unit unit) {
    switch (unit) {
    case QPageSize::Millimeter:
        return static_cast<int>(std::lround(value * 1440.0 / 25.4));
    case QPageSize::Inch:
        return static_cast<int>(std::lround(value * 1440.0));
    case QPageSize::Point:
        return static_cast<int>(std::lround(value * 20.0));
    default:
        return static_cast<int>(std::lround(value * 20.0));
    }
}

bool PortraitSizeOfCode(int paperCode, int* width, int* height) {
    if (paperCode <= 0) return false;
    const QPageSize::PageSizeId id = QPageSize::id(paperCode);
    if (id == QPageSize::Custom) return false;
    const QPageSize::Unit unit = QPageSize::definitionUnits(id);
    const QSizeF size = QPageSize::definitionSize(id);
    if (unit != QPageSize::Millimeter && unit != QPageSize::Inch) {
        const QSizeF pt = QPageSize(id).size(QPageSize::Point);
        *width = TwipsOf(pt.width(), QPageSize::Point);
        *height = TwipsOf(pt.height(), QPageSize::Point);
    } else {
        *width = TwipsOf(size.width(), unit);
        *height = TwipsOf(size.height(), unit);
    }
    if (*width > *height) std::swap(*width, *height);
    return true;
}

void Orient(TerEditor::PageRecord* page) {
    const bool landscape = page->orientation == 2;
    if ((landscape && page->widthTwips < page->heightTwips) ||
        (!landscape && page->widthTwips > page->heightTwips))
        std::swap(page->widthTwips, page->heightTwips);
}

bool MarginsFit(const TerEditor::PageRecord& p) {
    // In 64 bits: margins come from the profile and from files, and two near the largest int
    // would wrap around in their sum and pass.
    return p.leftTwips >= 0 && p.rightTwips >= 0 && p.topTwips >= 0 && p.bottomTwips >= 0 &&
           qint64(p.leftTwips) + p.rightTwips <= qint64(p.widthTwips) - kMinTextTwips &&
           qint64(p.topTwips) + p.bottomTwips <= qint64(p.heightTwips) - kMinTextTwips;
}

// The document laid out in pages as printed: a window of its own in page mode that is never
// shown, holding a copy of the document with the source's page, font, hidden-text display and
// hyphenation. It follows the source at the next use after a change.
class PrintLayout : public QObject {
public:
    explicit PrintLayout(TerEditor* source) : QObject(source), m_source(source) {
        setObjectName(kPrintLayoutName);
    }
    static PrintLayout* find(TerEditor* h) {
        return h ? static_cast<PrintLayout*>(
                       h->findChild<QObject*>(kPrintLayoutName, Qt::FindDirectChildrenOnly))
                 : nullptr;
    }
    // The laid-out copy, up to date; null when the document cannot be copied.
    TerEditor* pages() {
        const QString key = settingsKey();
        if (m_pages && m_revision == m_source->bodyModel()->revision() && m_key == key) return m_pages.get();
        m_pages.reset();
        QByteArray bytes;
        if (!DocumentFormats::save(m_source->bodyDocument(), DocumentFormats::Native, &bytes)) return nullptr;
        auto pages = std::make_unique<TerEditor>(TerEditor::StylePageMode | TerEditor::StyleWrap);
        if (!pages->setDocumentBuffer(bytes)) return nullptr;
        pages->setDefaultFont(m_source->bodyDocument()->defaultFont(),
                              m_source->bodyItem()->defaultTextColor());
        pages->setPageRecord(m_source->pageRecord());
        pages->spell()->setShowHidden(m_source->spell()->showHidden());
        pages->setShowFieldNames(m_source->showFieldNames());
        pages->spell()->flush();
        QTextDocument* doc = pages->document();
        doc->pageCount(); // lays the whole document out
        if (const TerHyphenation* hy = TerHyphenation::find(m_source); hy && hy->isEnabled()) {
            TerHyphenation* own = TerHyphenation::of(pages.get());
            own->setLanguage(hy->language());
            own->setEnabled(true);
            // Switching on lays the paragraphs out anew; they are hyphenated once Qt has done so.
            doc->pageCount();
            for (int pass = 0; pass < 4 && own->refresh() > 0; ++pass)
                doc->pageCount();
        }
        // The footnotes' room on each page, as the page view keeps it.
        TerNotes::attach(pages.get())->settle();
        m_pages = std::move(pages);
        m_revision = m_source->bodyModel()->revision();
        m_key = key;
        return m_pages.get();
    }

private:
    QString settingsKey() const {
        const TerEditor::PageRecord& p = m_source->pageRecord();
        const TerHyphenation* hy = TerHyphenation::find(m_source);
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8|%9|%10 %11|%12|%13")
            .arg(p.widthTwips)
            .arg(p.heightTwips)
            .arg(p.leftTwips)
            .arg(p.rightTwips)
            .arg(p.topTwips)
            .arg(p.bottomTwips)
            .arg(p.orientation)
            .arg(p.paperCode)
            .arg(m_source->spell()->showHidden() ? 1 : 0)
            .arg(hy && hy->isEnabled() ? 1 : 0)
            .arg(hy ? hy->language() : 0)
            .arg(m_source->bodyDocument()->defaultFont().toString())
            .arg(m_source->showFieldNames() ? 1 : 0);
    }

    TerEditor* m_source;
    std::unique_ptr<TerEditor> m_pages;
    quint64 m_revision = 0;
    QString m_key;
};

bool ApplyPage(TerEditor* h, const TerEditor::PageRecord& page, bool repaint) {
    if (!MarginsFit(page)) return false;
    h->setPageRecord(page);
    if (repaint) h->viewport()->update();
    return true;
}

} // namespace

bool TerSetPageMargins(TerEditor* h, int left, int right, int top, int bottom, bool repaint) {
    if (!h) return false;
    TerEditor::PageRecord page = h->pageRecord();
    page.leftTwips = left;
    page.rightTwips = right;
    page.topTwips = top;
    page.bottomTwips = bottom;
    return ApplyPage(h, page, repaint);
}

bool TerGetPageMargins(TerEditor* h, int, int* left, int* right, int* top, int* bottom, int*, int*) {
    if (!h) return false;
    const TerEditor::PageRecord& page = h->pageRecord();
    if (left) *left = page.leftTwips;
    if (right) *right = page.rightTwips;
    if (top) *top = page.topTwips;
    if (bottom) *bottom = page.bottomTwips;
    return true;
}

bool TerSetOrientation(TerEditor* h, int orientation, bool repaint) {
    if (!h || (orientation != 1 && orientation != 2)) return false;
    TerEditor::PageRecord page = h->pageRecord();
    page.orientation = orientation;
    Orient(&page);
    return ApplyPage(h, page, repaint);
}

int TerGetPageOrientation(TerEditor* h, int) {
    return h ? h->pageRecord().orientation : 1;
}

bool TerSetPaperSize(TerEditor* h, int, int paperCode, int widthTwips, int heightTwips, bool repaint) {
    if (!h) return false;
    TerEditor::PageRecord page = h->pageRecord();
    int w = 0, ht = 0;
    if (paperCode == 0) {
        if (widthTwips > 0 && heightTwips > 0) {
            page.widthTwips = widthTwips;
            page.heightTwips = heightTwips;
        }
    } else if (PortraitSizeOfCode(paperCode, &w, &ht)) {
        page.widthTwips = w;
        page.heightTwips = ht;
    } else {
        return false;
    }
    page.paperCode = paperCode;
    Orient(&page);
    return ApplyPage(h, page, repaint);
}

bool TerSetDefaultPage(TerEditor* h, int left, int right, int top, int bottom, int orientation,
                       int paperCode) {
    if (!h || (orientation != 1 && orientation != 2) || left < 0 || right < 0 || top < 0 || bottom < 0)
        return false;
    TerEditor::PageRecord page;
    int w = 0, ht = 0;
    if (PortraitSizeOfCode(paperCode, &w, &ht)) {
        page.widthTwips = w;
        page.heightTwips = ht;
        page.paperCode = paperCode;
    }
    page.leftTwips = left;
    page.rightTwips = right;
    page.topTwips = top;
    page.bottomTwips = bottom;
    page.orientation = orientation;
    Orient(&page);
    if (!MarginsFit(page)) return false;
    h->setDefaultPageRecord(page);
    return true;
}

bool TerGetPaperSize(TerEditor* h, int, int* widthTwips, int* heightTwips, int* paperCode) {
    if (!h) return false;
    const TerEditor::PageRecord& page = h->pageRecord();
    if (widthTwips) *widthTwips = page.widthTwips;
    if (heightTwips) *heightTwips = page.heightTwips;
    if (paperCode) *paperCode = page.paperCode;
    return true;
}

bool TerSetPrintMode(TerEditor* h, int on) {
    if (!h) return false;
    PrintLayout* layout = PrintLayout::find(h);
    if (on && !layout) new PrintLayout(h);
    if (!on) delete layout;
    return true;
}

bool TerIsPrintMode(TerEditor* h) {
    return PrintLayout::find(h) != nullptr;
}

bool TerGetPrintPageNumbers(TerEditor* h, int* count, int* current) {
    PrintLayout* layout = PrintLayout::find(h);
    TerEditor* pages = layout ? layout->pages() : nullptr;
    if (!pages) return false;
    QTextDocument* doc = pages->document();
    const int n = std::max(1, doc->pageCount());
    int page = 0;
    const int pos =
        std::clamp(h->bodyItem()->textCursor().position(), 0, std::max(0, doc->characterCount() - 1));
    const QTextBlock block = doc->findBlock(pos);
    if (block.isValid() && block.layout()) {
        const QRectF r = doc->documentLayout()->blockBoundingRect(block);
        double y = r.top();
        const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
        if (line.isValid()) y += line.y();
        const double pageH = pages->pageRecord().heightTwips / kTwipsPerPixel;
        page = static_cast<int>(y / pageH);
    }
    if (count) *count = n;
    if (current) *current = std::clamp(page, 0, n - 1);
    return true;
}

void TerPaintPage(TerEditor* pageView, QPainter* painter, int pageIndex) {
    const TerEditor::PageRecord& record = pageView->pageRecord();
    const double pageW = record.widthTwips / kTwipsPerPixel;
    const double pageH = record.heightTwips / kTwipsPerPixel;
    QTextDocument* doc = pageView->bodyDocument();
    const QRectF page(0, pageIndex * pageH, pageW, pageH);
    painter->save();
    painter->setClipRect(QRectF(0, 0, pageW, pageH), Qt::IntersectClip);
    painter->translate(0, -pageIndex * pageH);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = page;
    context.cursorPosition = -1;
    context.palette.setColor(QPalette::Text, pageView->bodyItem()->defaultTextColor());
    const std::vector<TerTableBreaks::Cut> cuts = TerTableBreaks::cuts(doc, page);
    painter->save();
    if (!cuts.empty()) painter->setClipPath(TerTableBreaks::paintable(cuts, page), Qt::IntersectClip);
    doc->documentLayout()->draw(painter, context);
    painter->restore();
    TerTableBreaks::paint(cuts, painter);
    // The overlay works in scene coordinates, where the text sits at the item's place.
    const QPointF itemPos = pageView->bodyItem()->pos();
    painter->translate(-itemPos);
    pageView->paintOverlay(painter, page.translated(itemPos));
    painter->restore();
}

bool TerPrintPage(TerEditor* h, QPainter* painter, const QRect& rect, int pageIndex, int printerFlag) {
    PrintLayout* layout = PrintLayout::find(h);
    TerEditor* pages = layout ? layout->pages() : nullptr;
    if (!pages || !painter || rect.isEmpty()) return false;
    if (pageIndex < 0 || pageIndex >= std::max(1, pages->document()->pageCount())) return false;
    const TerEditor::PageRecord& record = pages->pageRecord();
    const double pageW = record.widthTwips / kTwipsPerPixel;
    const double pageH = record.heightTwips / kTwipsPerPixel;
    const double scale = std::min(rect.width() / pageW, rect.height() / pageH);
    painter->save();
    painter->translate(rect.left() + (rect.width() - pageW * scale) / 2,
                       rect.top() + (rect.height() - pageH * scale) / 2);
    painter->scale(scale, scale);
    // A screen shows the paper; a printer has its own.
    if (printerFlag == 0) painter->fillRect(QRectF(0, 0, pageW, pageH), Qt::white);
    TerPaintPage(pages, painter, pageIndex);
    painter->restore();
    return true;
}
