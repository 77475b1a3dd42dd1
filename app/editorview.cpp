#include "editorview.h"

#include "profile.h"
#include "tavrindocument.h"
#include "tereditor.h"

#include <QResizeEvent>

CEditorView::CEditorView(QWidget* parent) : CView(parent) {
    setObjectName(QStringLiteral("EditorView"));
    m_bAutoComplete = Profile::getInt(QStringLiteral("Settings"), QStringLiteral("AutoComplete"), 1) != 0;
    m_pEngine = new TerEditor(0x044D, this);
    m_pEngine->setObjectName(QStringLiteral("EngineWindow"));
    setFocusProxy(m_pEngine);
}

CEditorView::~CEditorView() = default;

CTavrinDocument* CEditorView::GetTavrinDocument() const {
    return dynamic_cast<CTavrinDocument*>(CView::GetDocument());
}

CTavrinDoc* CEditorView::GetDocument() {
    return GetTavrinDocument();
}

void CEditorView::ResetContextAfterDictionaryChange() {
    // The typing assistance keeps no context of its own yet; the next word it looks at is
    // computed from the new word list anyway.
}

void CEditorView::RecheckSpelling() {
    // The engine marks misspelt words as it lays text out; a relayout makes it ask again
    // with the new word list.
    if (m_pEngine) m_pEngine->viewport()->update();
}

void CEditorView::resizeEvent(QResizeEvent* e) {
    CView::resizeEvent(e);
    if (m_pEngine) m_pEngine->setGeometry(rect());
}

void CEditorView::focusInEvent(QFocusEvent* e) {
    CView::focusInEvent(e);
    if (m_pEngine) m_pEngine->setFocus();
}
