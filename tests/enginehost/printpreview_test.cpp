// Print preview in the main window: its pages and toolbar, and the way back to the same editor.
#include "enginehost/printinfo.h"
#include "enginehost/xtppreviewview.h"
#include "printfixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QToolBar>

namespace {

class PreviewTest : public PrintTest {
public:
    CXTPPreviewView* preview() { return qobject_cast<CXTPPreviewView*>(frame()->centralWidget()); }
    void click(int id) {
        QAction* a = preview()->GetToolBarAction(id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
    }
};

QString ManyLines(int n) {
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("Zeile %1 der Vorschau\n").arg(i);
    return text;
}

TEST_F(PreviewTest, ShowsThePagesAndClosesBackToTheSameEditor) {
    load(ManyLines(150).toUtf8());
    int pages = 0, current = 0;
    TerGetPageNumbers(hwnd(), &pages, &current);
    ASSERT_GE(pages, 3);
    CTerView* editor = view();
    ASSERT_EQ(frame()->centralWidget(), editor);
    frame()->SetActiveView(editor);
    TerSetCaretPos(hwnd(), 0, 0, false);

    editor->OnFilePrintPreview();
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(frame()->GetActiveView(), preview());
    EXPECT_TRUE(TerIsPrintMode(hwnd()));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), frame());
    EXPECT_EQ(preview()->GetPreviewInfo()->GetMaxPage(), pages);
    EXPECT_EQ(preview()->GetCurrentPage(), 1);
    // Toolbar: print, previous, next, one/two pages, zoom in, zoom out, close.
    QList<int> ids;
    for (QAction* a : preview()->GetToolBar()->actions())
        ids << a->data().toInt();
    EXPECT_EQ(ids, (QList<int>{58116, 58115, 58114, 58113, 58117, 58118, 58112}));
    EXPECT_FALSE(preview()->GetToolBarAction(58115)->isEnabled());

    click(58114);
    EXPECT_EQ(preview()->GetCurrentPage(), 2);
    EXPECT_EQ(preview()->GetPageButtonImage(), 61506);
    click(58113);
    EXPECT_EQ(preview()->GetPages(), 2);
    EXPECT_EQ(preview()->GetPageButtonImage(), 61505);
    EXPECT_EQ(preview()->GetToolBarAction(58113)->text(), QStringLiteral("&Eine Seite"));
    click(58117);
    EXPECT_EQ(preview()->GetZoomState(), CXTPPreviewView::ZOOM_MIDDLE);
    EXPECT_FALSE(preview()->GetToolBarAction(58113)->isEnabled());
    click(58118);
    EXPECT_EQ(preview()->GetPages(), 2);

    // The pages are drawn with ink on them.
    QImage image(600, 400, QImage::Format_RGB32);
    {
        QPainter p(&image);
        preview()->DrawPages(p, image.size());
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60) ++dark;
    EXPECT_GT(dark, 100);

    QPointer<CXTPPreviewView> gone = preview();
    click(58112);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(frame()->centralWidget(), editor);
    EXPECT_EQ(view(), editor);
    EXPECT_EQ(frame()->GetActiveView(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(TerIsPrintMode(hwnd()));
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(PreviewTest, APreviewDoesNotStartTwiceAndEscapeClosesIt) {
    load("Eine Seite");
    view()->OnFilePrintPreview();
    CXTPPreviewView* first = preview();
    ASSERT_NE(first, nullptr);
    // One page: nothing to page through, no second page to show beside it.
    EXPECT_FALSE(first->GetToolBarAction(58114)->isEnabled());
    EXPECT_FALSE(first->GetToolBarAction(58113)->isEnabled());
    EXPECT_EQ(first->GetPageButtonImage(), 61506);
    view()->OnFilePrintPreview();
    EXPECT_EQ(preview(), first);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &esc);
    EXPECT_EQ(frame()->centralWidget(), view());
    EXPECT_FALSE(TerIsPrintMode(hwnd()));
}

TEST_F(PreviewTest, ThePreviewsPrintButtonClosesItAndPrints) {
    load(ManyLines(60).toUtf8());
    int pages = 0, current = 0;
    TerGetPageNumbers(hwnd(), &pages, &current);
    view()->OnFilePrintPreview();
    ScriptedDialogRunner dialogs;
    dialogs.answer = [](QDialog*) { return int(QDialog::Accepted); };
    SetDialogRunner(&dialogs);
    click(58116);
    EXPECT_EQ(frame()->centralWidget(), view());
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(PdfPages(pdf), pages);
}

} // namespace
