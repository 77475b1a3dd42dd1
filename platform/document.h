// The framework side of a document: path, title, modified flag, the views that show it,
// and the open, save and save-question steps. The program's document derives from it and
// moves the bytes in Serialize.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class CView;
class CSingleDocTemplate;

// The bytes of one file on their way in or out of a document.
class CArchive {
public:
    enum Mode { load, store };
    CArchive(Mode mode, QByteArray* pBuffer, const QString& path);
    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    QByteArray& Buffer() { return *m_pBuffer; }
    const QString& GetFilePath() const { return m_strPath; }
    // A step of Serialize that failed marks the archive; the open or save then fails.
    void SetFailed() { m_bFailed = true; }
    bool IsFailed() const { return m_bFailed; }

private:
    Mode m_mode;
    QByteArray* m_pBuffer;
    QString m_strPath;
    bool m_bFailed = false;
};

class CDocument {
public:
    CDocument();
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const QString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const QString& path, bool bAddToMRU = true);
    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);

    virtual bool IsModified();
    virtual void SetModifiedFlag(bool bModified = true);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);

    // Asks whether to save a modified document: false when the user cancels (or the save
    // fails), true when the document may be closed or replaced.
    virtual bool SaveModified();
    // Saves under a path, or asks for one when the path is empty.
    virtual bool DoSave(const QString& path, bool bReplace = true);
    bool DoFileSave();
    virtual void UpdateFrameCounts() {}

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }

    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CSingleDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }

private:
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    std::vector<CView*> m_views;
    CSingleDocTemplate* m_pDocTemplate = nullptr;
};
