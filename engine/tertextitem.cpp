#include "tertextitem.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QTextCursor>

#include "tercommands.h"
#include "tereditor.h"

TerTextItem::TerTextItem(TerEditor* editor) : m_editor(editor) {
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

void TerTextItem::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        m_editor->executeCommand(TER_CMD_INSERT_MODE);
        e->accept();
        return;
    }
    // Overwrite: a typed character replaces the one after the caret, never a paragraph end.
    const QString text = e->text();
    if (!m_editor->insertMode() && !text.isEmpty() && text.at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QTextCursor c = textCursor();
        if (!c.hasSelection() && !c.atBlockEnd()) {
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
    }
    QGraphicsTextItem::keyPressEvent(e);
}

void TerTextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* e) {
    e->ignore();
}
