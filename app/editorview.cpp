#include "editorview.h"

#include "profile.h"
#include "tavrinappstate.h"
#include "tavrindocument.h"
#include "terapi.h"
#include "tereditor.h"

CEditorView::CEditorView(QWidget* parent) : CTerView(parent) {
    setObjectName(QStringLiteral("EditorView"));
    m_bAutoComplete = Profile::getInt(QStringLiteral("Settings"), QStringLiteral("AutoComplete"), 1) != 0;
}

CEditorView::~CEditorView() = default;

int CEditorView::OnCreate(unsigned style) {
    if (CTerView::OnCreate(style) != 0) return -1;
    if (TerEditor* h = GetEngineWindow()) h->setObjectName(QStringLiteral("EngineWindow"));
    return 0;
}

CTavrinDocument* CEditorView::GetTavrinDocument() const {
    return dynamic_cast<CTavrinDocument*>(CView::GetDocument());
}

CTavrinDoc* CEditorView::GetDocument() {
    return GetTavrinDocument();
}

void CEditorView::NewDocument() {
    CTerView::NewDocument();
    GetTavrinApp().ClearIgnoreList();
}

void CEditorView::ResetContextAfterDictionaryChange() {
    // The typing assistance keeps no context of its own yet; the next word it looks at is
    // computed from the new word list anyway.
}

void CEditorView::RecheckSpelling() {
    // A new word list, ignore list or second checker changes the verdict on words the engine
    // has already checked: it must ask again for every paragraph.
    if (TerEditor* h = GetEngineWindow()) TerRecheckSpelling(h);
}
