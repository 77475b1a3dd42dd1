#include "logobutton.h"

#include <QBitmap>
#include <QPainter>

void DrawTransparentBitmap(QPainter& painter, const QPixmap& bitmap, int x, int y, const QColor& key) {
    if (bitmap.isNull()) return;
    QPixmap masked = bitmap;
    masked.setMask(bitmap.createMaskFromColor(key, Qt::MaskInColor));
    painter.drawPixmap(x, y, masked);
}

QPixmap LoadLogoBitmap(const QString& name) {
    if (name.isEmpty()) return QPixmap();
    return QPixmap(QStringLiteral(":/res/") + name.toLower() + QStringLiteral(".xpm"));
}

CLogoButton::CLogoButton(const QColor& background, QWidget* parent)
    : QAbstractButton(parent), m_crBackground(background) {
    setFocusPolicy(Qt::NoFocus);
}

bool CLogoButton::LoadBitmaps(const QString& normal, const QString& selected, const QString& focused,
                              const QString& disabled) {
    m_normal = LoadLogoBitmap(normal);
    m_selected = LoadLogoBitmap(selected);
    m_focused = LoadLogoBitmap(focused);
    m_disabled = LoadLogoBitmap(disabled);
    return !m_normal.isNull();
}

void CLogoButton::SizeToContent() {
    if (!m_normal.isNull()) resize(m_normal.size());
}

QSize CLogoButton::sizeHint() const {
    return m_normal.isNull() ? QSize(6, 6) : m_normal.size();
}

void CLogoButton::paintEvent(QPaintEvent*) {
    const QPixmap* face = &m_normal;
    if (isDown() && !m_selected.isNull())
        face = &m_selected;
    else if (hasFocus() && !m_focused.isNull())
        face = &m_focused;
    else if (!isEnabled() && !m_disabled.isNull())
        face = &m_disabled;
    QPainter p(this);
    p.fillRect(rect(), m_crBackground);
    DrawTransparentBitmap(p, *face, 0, 0, QColor(255, 0, 0));
}
