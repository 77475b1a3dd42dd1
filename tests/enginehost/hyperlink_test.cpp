#include "enginehost/linkopener.h"
#include "hostfixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QStringList>
#include <QTextDocument>
#include <utility>

namespace {

class RecordingOpener : public LinkOpener {
public:
    QStringList opened;
    bool open(const QUrl& url) override {
        opened << url.toString();
        return true;
    }
};

class HyperlinkTest : public HostTest {
protected:
    void SetUp() override {
        SetLinkOpener(&opener);
        HostTest::SetUp();
    }
    void TearDown() override {
        HostTest::TearDown();
        SetLinkOpener(nullptr);
    }
    int click(const QString& target) {
        TerHyperlinkRecord record;
        record.position = 0;
        record.target = target;
        return hwnd()->notify(TER_NOTIFY_HYPERLINK, 0, reinterpret_cast<std::intptr_t>(&record));
    }
    RecordingOpener opener;
};

TEST_F(HyperlinkTest, WebAndMailTargetsOpenOtherTargetsAreAskedProgramsNever) {
    // An executable file without a telling name is still a program.
    const QString tool = write(QStringLiteral("werkzeug"), "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString letter = write(QStringLiteral("brief.txt"), "Hallo");

    const struct {
        QString target;
        int answer;     // the user's answer when asked
        int result;     // what the view returns to the engine
        bool asked;     // a question (or a refusal) was shown
        QString opened; // the address given to the desktop, empty for none
    } cases[] = {
        {"http://example.org/a?b=1", IDNO, 1, false, "http://example.org/a?b=1"},
        {"HTTPS://example.org/", IDNO, 1, false, "https://example.org/"},
        {"mailto:info@example.org", IDNO, 1, false, "mailto:info@example.org"},
        {"  https://example.org/x  ", IDNO, 1, false, "https://example.org/x"},
        {"", IDYES, 0, false, ""},
        {"   ", IDYES, 0, false, ""},
        {"file://" + letter, IDNO, 1, true, ""},
        {"file://" + letter, IDYES, 1, true, "file://" + letter},
        {letter, IDYES, 1, true, "file://" + letter},
        {"ftp://example.org/datei", IDNO, 1, true, ""},
        {"ftp://example.org/datei", IDYES, 1, true, "ftp://example.org/datei"},
        {"file:///C:/Windows/system32/calc.exe", IDYES, 1, true, ""},
        {"C:\\Programme\\Werkzeug\\start.EXE", IDYES, 1, true, ""},
        {"/usr/local/bin/skript.sh", IDYES, 1, true, ""},
        {"\\\\server\\freigabe\\setup.bat", IDYES, 1, true, ""},
        {tool, IDYES, 1, true, ""},
        {"file://" + tool, IDYES, 1, true, ""},
        // However the link names the program: with this machine as its host, or in escapes.
        {"file://localhost" + tool, IDYES, 1, true, ""},
        {"FILE://LocalHost" + tool, IDYES, 1, true, ""},
        {"file://127.0.0.1" + tool, IDYES, 1, true, ""},
        {"file://[::1]" + tool, IDYES, 1, true, ""},
        {"file://" + QString(tool).replace("werkzeug", "werk%7Aeug"), IDYES, 1, true, ""},
        {"file://localhost" + QString(tool).replace("werkzeug", "werk%7aeug"), IDYES, 1, true, ""},
        // A file on another machine cannot be checked.
        {"file://anderer-rechner" + letter, IDYES, 1, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        opener.opened.clear();
        boxes.asked.clear();
        boxes.answers = {c.answer};
        EXPECT_EQ(click(c.target), c.result);
        EXPECT_EQ(!boxes.asked.isEmpty(), c.asked);
        if (c.asked) {
            EXPECT_TRUE(boxes.asked.front().contains(c.target.trimmed()));
        }
        EXPECT_EQ(opener.opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
}

TEST_F(HyperlinkTest, AWindowWithoutItsViewOpensNothing) {
    TerEditor orphan;
    TerSetNotifyCallback(&orphan, &CTerView::EngineCallback);
    TerHyperlinkRecord record;
    record.target = QStringLiteral("https://example.org");
    EXPECT_EQ(orphan.notify(TER_NOTIFY_HYPERLINK, 0, reinterpret_cast<std::intptr_t>(&record)), 0);
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace

namespace {

TEST_F(HyperlinkTest, AClickOnALinkInTheDocumentReachesTheOpener) {
    load("{\\rtf1\\ansi Vorher {\\field{\\*\\fldinst HYPERLINK \"https://example.org/seite\"}"
         "{\\fldrslt Beispielseite}} und {\\field{\\*\\fldinst HYPERLINK \"file:///usr/bin/skript.sh\"}"
         "{\\fldrslt Skript}} danach.}");
    view()->SendEngineCommand(TER_CMD_HYPERLINK_CURSOR);
    ASSERT_TRUE(view()->IsCommandChecked(TER_CMD_HYPERLINK_CURSOR));
    QCoreApplication::processEvents();

    const QString text = hwnd()->document()->toPlainText();
    const struct {
        const char* word;
        QStringList opened;
        int boxes;
    } cases[] = {
        {"Beispielseite", {QStringLiteral("https://example.org/seite")}, 0},
        {"Skript", {}, 1},
        {"danach", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        opener.opened.clear();
        boxes.asked.clear();
        boxes.answers = {IDYES};
        const int pos = int(text.indexOf(QLatin1String(c.word))) + 2;
        ASSERT_GT(pos, 1);
        int x = 0, y = 0;
        ASSERT_TRUE(TerLineColToPoint(hwnd(), 1, pos, -1, &x, &y));
        const QPoint at(x + 1, y + TerGetCaretHeight(hwnd()) / 2);
        QWidget* vp = hwnd()->viewport();
        for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                     std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        }
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_EQ(boxes.asked.size(), c.boxes);
    }
}

} // namespace
