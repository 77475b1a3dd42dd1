/*
 * Holds the single document through unique ownership and its frame through a guarded pointer that
 * clears itself when the frame is deleted. OpenDocumentFile first gets a document (it creates one
 * or asks to save the old one), then gets a frame that builds the view for that document, and then
 * creates a new document or loads a file. On failure it undoes only what this call created.
 * InitialUpdateFrame runs each view's OnInitialUpdate once per frame, then retitles and shows the
 * frame. When the frame is destroyed, the document goes too, so the next open builds both again.
 */
#include "doctemplate.h"

#include "document.h"
#include "framewnd.h"
#include "stringtable.h"
#include "view.h"
#include "winapp.h"

CSingleDocTemplate::CSingleDocTemplate(int nIDResource, DocumentFactory newDocument, FrameFactory newFrame,
                                       ViewFactory newView)
    : m_nIDResource(nIDResource), m_newDocument(std::move(newDocument)), m_newFrame(std::move(newFrame)),
      m_newView(std::move(newView)) {}

// The frame's destroyed signal runs OnFrameDestroyed, which also drops the document, and the reset
// below covers a template that has no frame.
CSingleDocTemplate::~CSingleDocTemplate() {
    // The frame and its views go before the document they show.
    if (m_pFrame) delete m_pFrame.data();
    m_pDocument.reset();
}

QString CSingleDocTemplate::GetDocString(DocStringIndex index) const {
    // The resource is a newline-separated list, and each index picks one line: for example,
    // filterExt (4) gives the fifth line, and a missing line gives an empty string.
    return LoadStringResource(m_nIDResource).section(QLatin1Char('\n'), index, index);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, bool bMakeVisible) {
    bool bCreatedDocument = false;
    // An existing document is reused only after the save question; a cancel returns null and
    // changes nothing.
    if (!m_pDocument) {
        m_pDocument.reset(m_newDocument());
        if (!m_pDocument) return nullptr;
        m_pDocument->SetDocTemplate(this);
        bCreatedDocument = true;
    } else if (!m_pDocument->SaveModified()) {
        return nullptr;
    }

    bool bCreatedFrame = false;
    if (!m_pFrame) {
        CFrameWnd* frame = m_newFrame();
        if (!frame) {
            // Only a document made in this call is dropped; an existing one keeps its contents.
            if (bCreatedDocument) m_pDocument.reset();
            return nullptr;
        }
        CCreateContext context;
        context.m_pCurrentDoc = m_pDocument.get();
        context.m_pNewViewClass = m_newView;
        // LoadFrame builds the client view through the view factory and adds it to the document in
        // the context.
        if (!frame->LoadFrame(m_nIDResource, &context)) {
            delete frame;
            if (bCreatedDocument) m_pDocument.reset();
            return nullptr;
        }
        m_pFrame = frame;
        // Watching destroyed ties the document's life to the frame, whoever closes it.
        QObject::connect(frame, &QObject::destroyed, frame, [this] { OnFrameDestroyed(); });
        bCreatedFrame = true;
        CWinApp* app = AfxGetApp();
        // The first frame becomes the application's main window if none is set.
        if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    }

    if (path.isEmpty()) {
        // The template names no document, so a new one is "Unbenannt".
        m_pDocument->SetTitle(LoadStringResource(61701));
        if (!m_pDocument->OnNewDocument()) {
            // Deleting a frame made here also drops the document through OnFrameDestroyed; an
            // older frame is kept.
            if (bCreatedFrame) delete m_pFrame.data();
            return nullptr;
        }
    } else {
        if (!m_pDocument->OnOpenDocument(path)) {
            if (bCreatedFrame) delete m_pFrame.data();
            return nullptr;
        }
        // SetPathName is called only after a successful read; it retitles the document and adds it
        // to the recent-file list.
        m_pDocument->SetPathName(path, true);
    }
    InitialUpdateFrame(bMakeVisible);
    return m_pDocument.get();
}

void CSingleDocTemplate::OnDocumentTitleChanged(CDocument*) {
    if (m_pFrame) m_pFrame->OnUpdateFrameTitle();
}

void CSingleDocTemplate::InitialUpdateFrame(bool bMakeVisible) {
    if (!m_pFrame) return;
    // Later opens into the same frame skip OnInitialUpdate and only refresh the title.
    if (!m_bViewsInitialised && m_pDocument) {
        m_bViewsInitialised = true;
        const auto views = m_pDocument->GetViews();
        for (CView* v : views)
            v->OnInitialUpdate();
    }
    m_pFrame->OnUpdateFrameTitle();
    if (!bMakeVisible) return;
    // The first showing of the main window uses the application's show command once.
    CWinApp* app = AfxGetApp();
    int nCmdShow = -1;
    // The application's show command is used once, for the main window only, and then reset to -1;
    // after that ActivateFrame shows the frame normally, and only if it is hidden.
    if (app && app->m_pMainWnd == m_pFrame && app->m_nCmdShow != -1) {
        nCmdShow = app->m_nCmdShow;
        app->m_nCmdShow = -1;
    }
    m_pFrame->ActivateFrame(nCmdShow);
}

void CSingleDocTemplate::OnFrameDestroyed() {
    // Clearing the flag lets the views of the next frame get their initial update.
    m_bViewsInitialised = false;
    m_pDocument.reset();
}
