// The single-document template: one document, one frame with its client view. Opening or
// creating a document reuses both once they exist; the first call creates them.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class CDocument;
class CFrameWnd;
class CView;
class QWidget;

class CSingleDocTemplate {
public:
    enum DocStringIndex {
        windowTitle = 0,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*(QWidget* parent)>;

    CSingleDocTemplate(int nIDResource, DocumentFactory newDocument, FrameFactory newFrame,
                       ViewFactory newView);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    // A new untitled document when the path is empty, else the named file. Null when the
    // user cancelled the save question, the frame could not be created or the file could
    // not be opened.
    CDocument* OpenDocumentFile(const QString& path, bool bMakeVisible = true);

    CDocument* GetDocument() const { return m_pDocument.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    QString GetDocString(DocStringIndex index) const;
    void OnDocumentTitleChanged(CDocument* pDoc);

private:
    void InitialUpdateFrame(bool bMakeVisible);
    void OnFrameDestroyed();

    int m_nIDResource;
    DocumentFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    std::unique_ptr<CDocument> m_pDocument;
    QPointer<CFrameWnd> m_pFrame;
    bool m_bViewsInitialised = false;
};
