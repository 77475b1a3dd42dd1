#include "tertextitem.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>

#include "layers/terspell.h"
#include "layers/tertablebreaks.h"
#include "tercommands.h"
#include "tereditor.h"
#include "terformatcommands.h"
#include "tertrack.h"

TerTextItem::TerTextItem(TerEditor* editor) : m_editor(editor) {
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

void TerTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // Qt draws a dashed frame around a focused or selected item; the caret already shows where
    // the focus is.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    const std::vector<TerTableBreaks::Cut> cuts = TerTableBreaks::cuts(document(), option->exposedRect);
    painter->save();
    if (!cuts.empty())
        painter->setClipPath(TerTableBreaks::paintable(cuts, option->exposedRect), Qt::IntersectClip);
    QGraphicsTextItem::paint(painter, &plain, widget);
    painter->restore();
    TerTableBreaks::paint(cuts, painter);
    // Double underlines and table gridlines: Qt's layout draws neither.
    TerFormatCommands::paint(m_editor, document(), painter, option->exposedRect);
    // Paragraph ends that are tracked changes: Qt shows no paragraph end.
    TerTrack::paintParagraphEnds(document(), painter, option->exposedRect);
    // The spelling marks lie over the text, outside its layout; a part edited in place has a
    // check of its own.
    for (TerSpell* spell : {m_editor->spell(), m_editor->editSpell()})
        if (spell && spell->item() == this) {
            spell->paint(painter, option->exposedRect);
            break;
        }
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
