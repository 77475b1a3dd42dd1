// A frame that takes part in print preview: it hides its bars and panes while the preview is
// shown and restores them afterwards, and shows the status-bar prompt.
#pragma once

#include <QString>

class CPrintPreviewState;

class IPreviewFrame {
public:
    virtual ~IPreviewFrame() = default;
    virtual void OnSetPreviewMode(bool bPreview, CPrintPreviewState* pState) = 0;
    virtual void SetMessageText(const QString& strText) = 0;
};
