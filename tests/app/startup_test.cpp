#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "dialogs.h"
#include "mainframe.h"
#include "statusbarex.h"
#include "tavrinapp.h"
#include "tavrindocument.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What the user sees during start-up, in order: which window was painted or shown when.
class StartupRecorder : public QObject {
public:
    StartupRecorder() { qApp->installEventFilter(this); }
    ~StartupRecorder() override { qApp->removeEventFilter(this); }

    // Position of the first event of the kind in the window named window, or -1.
    int first(const char* window, QEvent::Type type) const {
        for (std::size_t i = 0; i < m_events.size(); ++i)
            if (m_events[i].window == QLatin1String(window) && m_events[i].type == type) return int(i);
        return -1;
    }
    int count() const { return int(m_events.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if ((e->type() == QEvent::Paint || e->type() == QEvent::Show) && watched->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(watched);
            // A show counts for the window itself; a paint of any of its parts.
            if (e->type() == QEvent::Paint || w->isWindow())
                m_events.push_back({w->window()->objectName(), e->type()});
        }
        return false;
    }

private:
    struct Event {
        QString window;
        QEvent::Type type;
    };
    std::vector<Event> m_events;
};

class StartupTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // A dictionary, so that start-up ends with a load.
        TestDict spec;
        spec.words = {"Haus", "gehen", "er"};
        spec.sentences = {"Er geht ins Haus."};
        spec.title = "Start";
        std::string err;
        ASSERT_TRUE(
            MakeTestWriter(spec).WriteFile(QDir(dir.filePath("Dict")).filePath("a.dic").toStdString(), err))
            << err;
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// At the moment the first dictionary load shows its progress, and so starts its long work.
struct AtLoadStart {
    bool seen = false;
    bool splashVisible = false;
    bool frameExposed = false;
    int framePaintsBefore = -1;
};

TEST_F(StartupTest, WindowsArePaintedBeforeTheFirstLoad) {
    const struct {
        QStringList args;
        bool splash;
    } cases[] = {{{"tavrin-desk"}, true}, {{"tavrin-desk", "-nologo"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        StartupRecorder seen;
        app = std::make_unique<CTavrinApp>();
        ASSERT_TRUE(app->InitInstance(c.args));
        auto* frame = qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
        ASSERT_NE(frame, nullptr);

        const int splashPaint = seen.first("Splash", QEvent::Paint);
        const int frameShow = seen.first("MainFrame", QEvent::Show);
        ASSERT_GE(frameShow, 0);
        if (c.splash) {
            // The splash is on screen and painted before the main window appears.
            EXPECT_GE(splashPaint, 0);
            EXPECT_LT(splashPaint, frameShow);
        } else {
            EXPECT_EQ(splashPaint, -1);
        }

        AtLoadStart load;
        QObject::connect(frame->m_pStatusBar, &CStatusBarEx::progressBegun, frame, [&] {
            if (load.seen) return;
            load.seen = true;
            load.splashVisible = app->m_pSplash && app->m_pSplash->isVisible();
            load.frameExposed = frame->windowHandle() && frame->windowHandle()->isExposed();
            load.framePaintsBefore = seen.first("MainFrame", QEvent::Paint);
        });
        settle();
        ASSERT_TRUE(load.seen) << "no dictionary load ran";
        EXPECT_TRUE(load.frameExposed);
        EXPECT_GT(load.framePaintsBefore, frameShow) << "the main window was not painted before the load";
        // The splash covers the load and goes when it is over.
        EXPECT_EQ(load.splashVisible, c.splash);
        EXPECT_FALSE(app->m_pSplash->isVisible());
        EXPECT_EQ(frame->GetEditorDocument()->m_strDictionaryTitle, "Start");
        boxes.answers = {IDNO};
        frame->close();
        settle();
        app.reset();
    }
}

TEST_F(StartupTest, AClickOnTheSplashEndsIt) {
    app = std::make_unique<CTavrinApp>();
    ASSERT_TRUE(app->InitInstance({"tavrin-desk"}));
    ASSERT_TRUE(app->m_pSplash->isVisible());
    // A click on the splash ends it and reaches nothing else.
    QTest::mouseClick(app->m_pSplash, Qt::LeftButton);
    EXPECT_FALSE(app->m_pSplash->isVisible());
    settle();
    EXPECT_FALSE(app->m_pSplash->isVisible());
}

TEST_F(StartupTest, AModalWindowDuringStartUpEndsTheSplash) {
    app = std::make_unique<CTavrinApp>();
    ASSERT_TRUE(app->InitInstance({"tavrin-desk"}));
    ASSERT_TRUE(app->m_pSplash->isVisible());
    // A window that is not modal leaves the splash in place.
    QWidget tool(nullptr, Qt::Tool);
    tool.show();
    EXPECT_TRUE(app->m_pSplash->isVisible());
    QDialog question;
    question.setModal(true);
    question.show();
    EXPECT_FALSE(app->m_pSplash->isVisible());
    question.hide();
    settle();
}

TEST_F(StartupTest, PaintingShownWindowsWaitsOnlyForWindowsThatAppear) {
    const struct {
        bool minimised;
        bool painted;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        QWidget w;
        w.resize(200, 100);
        StartupRecorder seen;
        w.setObjectName(QStringLiteral("Probe"));
        if (c.minimised)
            w.showMinimized();
        else
            w.show();
        QElapsedTimer clock;
        clock.start();
        CTavrinApp::PaintShownWindows();
        // A window that never comes on screen does not hold the start-up.
        EXPECT_LT(clock.elapsed(), CTavrinApp::kShowWaitMs / 2) << c.minimised;
        EXPECT_EQ(seen.first("Probe", QEvent::Paint) >= 0, c.painted) << c.minimised;
        EXPECT_EQ(w.windowHandle()->isExposed(), c.painted) << c.minimised;
    }
}

} // namespace
