// Keyboard and mouse input for the engine window in tests, delivered as the window system
// would deliver it: to the focused window and its viewport.
#pragma once

#include <QApplication>
#include <QColor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "layers/terspell.h"
#include "tereditor.h"

namespace terinput {

inline void key(QWidget* w, int k, const QString& text = QString(),
                Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

inline void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int k = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode();
        key(w, k, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

inline void mouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    QMouseEvent e(type, QPointF(at), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

inline void click(QWidget* viewport, QPoint at) {
    mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

inline void doubleClick(QWidget* viewport, QPoint at) {
    click(viewport, at);
    mouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Drops plain text on the viewport at a point, as a drag from another program would.
inline void dropText(QWidget* viewport, QPoint at, const QString& text) {
    QMimeData md;
    md.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
}

// Dark pixels in the rows top..bottom (bottom excluded) of an image.
inline int darkPixels(const QImage& img, int top, int bottom) {
    int ink = 0;
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++ink;
    return ink;
}

// Shows a window and waits until it is the active one.
inline bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->setFocus();
    QElapsedTimer t;
    t.start();
    while (!w->isActiveWindow() && t.elapsed() < 2000)
        QApplication::processEvents();
    QApplication::processEvents();
    return w->isActiveWindow();
}

// Lets the spelling check's idle timer finish every waiting paragraph.
inline bool settleSpelling(TerEditor& e) {
    QElapsedTimer t;
    t.start();
    while (e.spell()->pending() && t.elapsed() < 10000)
        QApplication::processEvents();
    return !e.spell()->pending();
}

// Red pixels of a shot of the editor's viewport below the text from..to (positions of the text the
// editor edits now): where the spelling marks are drawn.
inline int redInkBelow(const TerEditor& e, const QImage& shot, int from, int to) {
    QPoint a, b;
    int h = 0;
    if (!e.positionToClient(from, &a, &h, nullptr) || !e.positionToClient(to, &b, nullptr, nullptr))
        return -1;
    const qreal ratio = shot.devicePixelRatio();
    int n = 0;
    for (int y = a.y() + h / 2; y <= a.y() + h + 2; ++y)
        for (int x = a.x(); x < b.x(); ++x) {
            const QColor c = shot.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) ++n;
        }
    return n;
}

} // namespace terinput
