// The editor view: the frame's client, whose window is the editor engine's window. It is
// what the word model reaches as the editor (its document, the reset after a dictionary
// change, the spelling check of the whole text).
#pragma once

#include "assistanthooks.h"
#include "view.h"

class TerEditor;
class CTavrinDocument;

class CEditorView : public CView, public IEditorHooks {
    Q_OBJECT
public:
    explicit CEditorView(QWidget* parent = nullptr);
    ~CEditorView() override;

    // The engine window; null when it could not be created (the frame then fails).
    TerEditor* GetEngineWindow() const { return m_pEngine; }
    CTavrinDocument* GetTavrinDocument() const;

    // IEditorHooks
    CTavrinDoc* GetDocument() override;
    void ResetContextAfterDictionaryChange() override;
    void RecheckSpelling() override;

    // Setting Settings\AutoComplete, read when the view is constructed.
    bool m_bAutoComplete = true;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    TerEditor* m_pEngine = nullptr;
};
