// The program's logo as a button face: the bitmap with its pure red pixels transparent,
// on a background colour of the button's own. The splash and the about box show it at
// their top left corner.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class QPainter;

// Draws the bitmap at (x, y) leaving the pixels of the key colour unpainted.
void DrawTransparentBitmap(QPainter& painter, const QPixmap& bitmap, int x, int y, const QColor& key);

class CLogoButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CLogoButton(const QColor& background, QWidget* parent = nullptr);
    // Loads the normal face from the resource named by the button's text ("LOGO");
    // the selected, focused and disabled faces stay empty when their names are empty.
    bool LoadBitmaps(const QString& normal, const QString& selected = QString(),
                     const QString& focused = QString(), const QString& disabled = QString());
    void SizeToContent();
    QSize sizeHint() const override;

    QColor m_crBackground;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_normal, m_selected, m_focused, m_disabled;
};

// The logo bitmap of the program's resources.
QPixmap LoadLogoBitmap(const QString& name);
