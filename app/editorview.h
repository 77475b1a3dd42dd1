// The editor view: the frame's client, an engine host view whose window is the editor
// engine's window. It is what the word model reaches as the editor (its document, the reset
// after a dictionary change, the spelling check of the whole text).
#pragma once

#include "assistanthooks.h"
#include "terview.h"

class CTavrinDocument;

class CEditorView : public CTerView, public IEditorHooks {
    Q_OBJECT
public:
    explicit CEditorView(QWidget* parent = nullptr);
    ~CEditorView() override;

    CTavrinDocument* GetTavrinDocument() const;

    // An empty text; the words ignored so far belong to the old text and are forgotten.
    void NewDocument() override;

    // IEditorHooks
    CTavrinDoc* GetDocument() override;
    void ResetContextAfterDictionaryChange() override;
    void RecheckSpelling() override;

    // Setting Settings\AutoComplete, read when the view is constructed.
    bool m_bAutoComplete = true;

protected:
    int OnCreate(unsigned style) override;
};
