// A single-document template with a frame whose client is a real engine host view, and a
// document that moves its bytes through that view, as the program's own document does.
#pragma once

#include "engine/terapi.h"
#include "enginehost/terview.h"
#include "platform/doctemplate.h"
#include "platform/document.h"
#include "platform/framewnd.h"
#include "platform/profile.h"
#include "platform/runners.h"
#include "platform/winapp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class HostDocument : public CDocument {
public:
    CTerView* View() const {
        for (CView* v : GetViews())
            if (auto* t = qobject_cast<CTerView*>(v)) return t;
        return nullptr;
    }
    void Serialize(CArchive& ar) override {
        if (CTerView* v = View())
            v->SerializeText(ar);
        else
            ar.SetFailed();
    }
    bool OnNewDocument() override {
        if (!CDocument::OnNewDocument()) return false;
        if (CTerView* v = View()) v->NewDocument();
        return true;
    }
    bool OnSaveDocument(const QString& path) override {
        if (!CDocument::OnSaveDocument(path)) return false;
        if (CTerView* v = View()) v->SetModify(false);
        return true;
    }
};

class HostTest : public ::testing::Test {
public:
    void SetUp() override {
        Profile::setFileName(dir.filePath("profile.ini"));
        SetMessageBoxRunner(&boxes);
        app = std::make_unique<CWinApp>("test");
        app->AddDocTemplate(new CSingleDocTemplate(
            128, [] { return new HostDocument; }, [] { return new CFrameWnd; },
            [](QWidget* parent) { return CTerView::CreateView<CTerView>(parent); }));
        ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(QString(), false), nullptr);
        frame()->resize(500, 300);
        frame()->show();
    }
    void TearDown() override {
        app.reset();
        SetMessageBoxRunner(nullptr);
        Profile::setFileName(QString());
    }
    HostDocument* doc() { return static_cast<HostDocument*>(app->GetDocTemplate()->GetDocument()); }
    CFrameWnd* frame() { return app->GetDocTemplate()->GetFrame(); }
    CTerView* view() { return doc()->View(); }
    TerEditor* hwnd() { return view()->GetEngineWindow(); }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray engineBytes() {
        auto b = TerGetDocumentBuffer(hwnd());
        return b ? *b : QByteArray("<none>");
    }
    void load(const QByteArray& text) { ASSERT_TRUE(TerSetDocumentBuffer(hwnd(), text, "", 1)); }

    QTemporaryDir dir;
    ScriptedMessageBoxRunner boxes;
    std::unique_ptr<CWinApp> app;
};
