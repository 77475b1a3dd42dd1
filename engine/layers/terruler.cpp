#include "layers/terruler.h"

#include <QPainter>
#include <QScrollBar>

#include "tereditor.h"
#include "tertextitem.h"

TerRuler::TerRuler(TerEditor* editor) : QWidget(editor), m_editor(editor) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TerRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_editor->m_rulerFace);
    const TerEditor::PageRecord& page = m_editor->pageRecord();
    const double left = m_editor->pixelsOfTwips(page.leftTwips);
    // Left edge of the text body in viewport pixels.
    const QPointF bodyScene = m_editor->m_bodyItem->mapToScene(QPointF(left, 0));
    const int x0 = m_editor->mapFromScene(bodyScene).x() + m_editor->viewport()->x();
    const double scale = m_editor->zoom() / 100.0;
    const double cm = 96.0 / 2.54 * scale;
    double bodyWidth = m_editor->pixelsOfTwips(page.widthTwips - page.leftTwips - page.rightTwips);
    if (m_editor->fitToWindow() && !m_editor->pageMode())
        bodyWidth = m_editor->viewport()->width() / scale - 16;
    p.fillRect(QRectF(x0, 3, bodyWidth * scale, height() - 6), Qt::white);
    p.setPen(QColor(90, 90, 90));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const int base = height() - 4;
    for (int i = 0; x0 + i * cm / 4 < width(); ++i) {
        const double x = x0 + i * cm / 4;
        if (i % 4 == 0) {
            if (i > 0 && cm > 12)
                p.drawText(QRectF(x - 10, 2, 20, 12), Qt::AlignCenter, QString::number(i / 4));
            p.drawLine(QPointF(x, base - 4), QPointF(x, base));
        } else {
            p.drawLine(QPointF(x, base - (i % 2 ? 1 : 2)), QPointF(x, base));
        }
    }
    p.drawLine(0, height() - 1, width(), height() - 1);
}
