// The text item of the engine window: Qt's editable text item with what the engine adds to
// typing: overwrite mode, the Insert key, and no context menu of its own (the host shows one).
// It paints no focus or selection frame: the text sits on its page as on paper.
#pragma once

#include <QGraphicsTextItem>

class TerEditor;

class TerTextItem : public QGraphicsTextItem {
    Q_OBJECT
public:
    explicit TerTextItem(TerEditor* editor);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* e) override;

private:
    TerEditor* m_editor;
};
