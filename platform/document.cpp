/*
 * Keeps a document's path, title, modified flag, views and template back-pointer. Opening reads
 * the whole file, capped in size, into a buffer and hands it to Serialize in load mode. Saving
 * runs Serialize in store mode and writes the buffer out. SaveModified asks yes, no or cancel; a
 * yes goes through DoFileSave to DoSave, which opens a file dialog when there is no writable path.
 * Title changes are passed to the template so the frame can retitle itself.
 */
#include "document.h"

#include "doctemplate.h"
#include "framewnd.h"
#include "runners.h"
#include "safefile.h"
#include "stringtable.h"
#include "view.h"
#include "winapp.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

CArchive::CArchive(Mode mode, QByteArray* pBuffer, const QString& path)
    : m_mode(mode), m_pBuffer(pBuffer), m_strPath(path) {}

CDocument::CDocument() = default;

// Views that outlive the document are left with a null document rather than a dangling one.
CDocument::~CDocument() {
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
}

void CDocument::SetPathName(const QString& path, bool bAddToMRU) {
    const QFileInfo info(path);
    // The path is stored as an absolute path, and the title is only its file name: "dir/a.txt"
    // gives "a.txt".
    m_strPathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
    // The template forwards the change to its frame's OnUpdateFrameTitle.
    if (m_pDocTemplate) m_pDocTemplate->OnDocumentTitleChanged(this);
}

bool CDocument::IsModified() {
    return m_bModified;
}

void CDocument::SetModifiedFlag(bool bModified) {
    m_bModified = bModified;
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString& path) {
    // A pipe, a device or a folder under the name would block the program or fill its memory.
    QByteArray bytes;
    // Any read result other than Ok, including a file over kMaxDocumentBytes, shows an error
    // naming the file and returns before DeleteContents, so the current contents stay.
    if (readFileSafely(path, &bytes, kMaxDocumentBytes) != SafeReadResult::Ok) {
        AfxMessageBox(FormatString(LoadStringResource(61702), {QFileInfo(path).fileName()}), MB_OK,
                      MB_ICONERROR);
        return false;
    }
    DeleteContents();
    CArchive ar(CArchive::load, &bytes, path);
    Serialize(ar);
    // A failed load returns false with the modified flag unchanged.
    if (ar.IsFailed()) return false;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path) {
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes, path);
    Serialize(ar);
    // The file is written only when Serialize succeeded; either failure shows the same error.
    bool ok = !ar.IsFailed();
    if (ok) {
        // The old file stays intact unless the new contents were written completely.
        ok = writeFileSafely(path, bytes);
    }
    if (!ok) {
        AfxMessageBox(FormatString(LoadStringResource(61703), {QFileInfo(path).fileName()}), MB_OK,
                      MB_ICONERROR);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// Derived documents must override Serialize to load or save anything.
void CDocument::Serialize(CArchive& ar) {
    // A document class that moves no bytes cannot open or save files.
    ar.SetFailed();
}

bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    // The question names the file name if there is a path, then the title, then the default name
    // from resource 61701.
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    if (name.isEmpty()) name = LoadStringResource(61701);
    // Yes returns the save's own result, so a failed or cancelled save also keeps the document
    // open; No allows closing; Cancel or any other answer returns false.
    switch (AfxMessageBox(FormatString(LoadStringResource(61700), {name}), MB_YESNOCANCEL, MB_ICONQUESTION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CDocument::DoSave(const QString& path, bool bReplace) {
    QString target = path;
    if (target.isEmpty()) {
        FileDialogRequest r;
        r.save = true;
        r.title = LoadStringResource(61441);
        r.fileName = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        if (m_pDocTemplate) {
            const QString filter = m_pDocTemplate->GetDocString(CSingleDocTemplate::filterName);
            if (!filter.isEmpty()) r.filters << filter;
            // The first character of the template's extension string is dropped, so ".abc" would
            // give the suffix "abc".
            r.defaultSuffix = m_pDocTemplate->GetDocString(CSingleDocTemplate::filterExt).mid(1);
        }
        const FileDialogResult res = GetFileDialogRunner().run(nullptr, r);
        // A cancelled dialog or an empty path ends the save with false.
        if (!res.accepted || res.path.isEmpty()) return false;
        target = res.path;
    }
    if (!OnSaveDocument(target)) return false;
    // With bReplace false, the file is saved as a copy and the document keeps its path and title.
    if (bReplace) SetPathName(target);
    return true;
}

bool CDocument::DoFileSave() {
    // QFileInfo::isWritable is false for a missing or read-only file, so such a document goes
    // through the Save As dialog.
    if (m_strPathName.isEmpty() || !QFileInfo(m_strPathName).isWritable()) return DoSave(QString());
    return DoSave(m_strPathName);
}

void CDocument::AddView(CView* pView) {
    // Adding the same view twice is ignored.
    if (std::find(m_views.begin(), m_views.end(), pView) != m_views.end()) return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    // The view's back-pointer is cleared only if it points at this document.
    if (pView->m_pDocument == this) pView->m_pDocument = nullptr;
}
