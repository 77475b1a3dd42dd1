// A window that shows a document: the editor view in the frame's centre and the views of
// the panes. It leaves its document when it is destroyed.
#pragma once

#include <QWidget>

class CDocument;

class CView : public QWidget {
    Q_OBJECT
public:
    explicit CView(QWidget* parent = nullptr);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Called once after the frame and its first document exist.
    virtual void OnInitialUpdate() {}

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
