#include "terpageparts.h"

#include "formats/documentparts.h"
#include "textproperties.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TerPageParts {
namespace {

constexpr double kTwipsPerPixel = 15;

std::unique_ptr<QTextDocument> filled(const QTextDocument* part, int page, int pageCount) {
    if (!part) return nullptr;
    std::unique_ptr<QTextDocument> copy(part->clone());
    copy->setDefaultFont(part->defaultFont());
    // Page fields show the page they are printed on; their stored result is the first page's.
    struct Field {
        int from, to;
        QTextCharFormat format;
        QString text;
    };
    std::vector<Field> fields;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString inst = f.charFormat().stringProperty(TerProperty::FieldInstruction);
            const QString name = inst.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
            QString text;
            if (name == QLatin1String("PAGE"))
                text = QString::number(page);
            else if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SECTIONPAGES"))
                text = QString::number(pageCount);
            else
                continue;
            if (!fields.empty() && fields.back().to == f.position() && fields.back().text == text) {
                fields.back().to = f.position() + f.length();
                continue;
            }
            fields.push_back({f.position(), f.position() + f.length(), f.charFormat(), text});
        }
    }
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        QTextCursor c(copy.get());
        c.setPosition(it->from);
        c.setPosition(it->to, QTextCursor::KeepAnchor);
        c.insertText(it->text, it->format);
    }
    return copy;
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

std::unique_ptr<QTextDocument> headerOfPage(const QTextDocument* body, int page, int pageCount) {
    return filled(DocumentParts::headerForPage(body, page), page, pageCount);
}

std::unique_ptr<QTextDocument> footerOfPage(const QTextDocument* body, int page, int pageCount) {
    return filled(DocumentParts::footerForPage(body, page), page, pageCount);
}

void paintPages(QPainter* painter, const QTextDocument* body, const TerEditor::PageRecord& record,
                QPointF origin, const QRectF& sceneRect) {
    const DocumentParts* parts = DocumentParts::of(body);
    if (!parts || !painter || !body) return;
    const double pageW = record.widthTwips / kTwipsPerPixel;
    const double pageH = record.heightTwips / kTwipsPerPixel;
    const double left = record.leftTwips / kTwipsPerPixel;
    const double right = record.rightTwips / kTwipsPerPixel;
    const double bottom = record.bottomTwips / kTwipsPerPixel;
    const double edge = kEdgeDistanceTwips / kTwipsPerPixel;
    const double width = std::max(pageW - left - right, 20.0);
    if (pageH <= 0) return;
    const int count = std::max(1, body->pageCount());
    const int first = std::clamp(int(std::floor((sceneRect.top() - origin.y()) / pageH)), 0, count - 1);
    const int last = std::clamp(int(std::floor((sceneRect.bottom() - origin.y()) / pageH)), 0, count - 1);
    for (int k = first; k <= last; ++k) {
        const QPointF paper = origin + QPointF(0, k * pageH);
        if (auto header = headerOfPage(body, k + 1, count))
            draw(painter, header.get(), paper + QPointF(left, edge), width, pageH / 3);
        if (auto footer = footerOfPage(body, k + 1, count)) {
            footer->setTextWidth(width);
            const double h = std::min(footer->size().height(), pageH / 3);
            draw(painter, footer.get(), paper + QPointF(left, pageH - edge - h), width, h);
        }
    }
    // The notes follow the body's last line, as far as its page reaches.
    if (parts->notes().empty()) return;
    QAbstractTextDocumentLayout* layout = body->documentLayout();
    const QRectF end = layout->blockBoundingRect(body->lastBlock());
    const int endPage = std::clamp(int(std::floor(end.bottom() / pageH)), 0, count - 1);
    if (endPage < first || endPage > last) return;
    double y = end.bottom() + 12;
    const double limit = (endPage + 1) * pageH - bottom;
    painter->save();
    painter->setClipRect(QRectF(origin.x(), origin.y() + endPage * pageH, pageW, limit - endPage * pageH),
                         Qt::IntersectClip);
    painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
    painter->drawLine(origin + QPointF(left, y - 6), origin + QPointF(left + width / 3, y - 6));
    for (const DocumentParts::Note& n : parts->notes()) {
        if (!n.text || y >= limit) break;
        std::unique_ptr<QTextDocument> copy(n.text->clone());
        copy->setDefaultFont(n.text->defaultFont());
        y += draw(painter, copy.get(), origin + QPointF(left, y), width, limit - y);
    }
    painter->restore();
}

} // namespace TerPageParts
