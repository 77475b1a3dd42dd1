// A dictionary that cannot be loaded is reported, never remembered, and never leaves the
// program without a dictionary while good ones lie in the folder.
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "codepage.h"
#include "mainframe.h"
#include "profile.h"
#include "statusbarex.h"
#include "tavrinapp.h"
#include "tavrindocument.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class DictionaryFallbackTest : public ProgramFolderTest {
protected:
    // Starts the program with the same arguments every time and returns null if startup fails, so
    // each caller asserts on the frame.
    CMainFrame* start() {
        app = std::make_unique<CTavrinApp>();
        if (!app->InitInstance({"tavrin-desk", "-nologo"})) return nullptr;
        settle();
        return qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
    }
    // Several event-loop passes let queued work after startup or a command complete. Flushing
    // deferred deletes then removes widgets closed with deleteLater before anything is checked.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void closeFrame(CMainFrame* frame) {
        // The close is expected to ask one question, answered No, so it neither saves the document
        // nor blocks. remembered() is read only after this, once the close has finished.
        boxes.answers = {IDNO};
        frame->close();
        settle();
    }
    // A dictionary of the language; junk after its end makes it one the list shows and the
    // loader refuses.
    std::string writeDict(const char* name, const char* title, int language, bool bJunk = false) {
        // Writes into the Dict folder of the test's program folder. With bJunk the bytes differ
        // only by four trailing bytes, so the file itself stays recognisable.
        TestDict spec;
        spec.words = {"Haus", "gehen", "er"};
        spec.sentences = {"Er geht ins Haus."};
        spec.title = title;
        spec.language = language;
        const std::string path = QDir(dir.filePath("Dict")).filePath(name).toStdString();
        std::string bytes = MakeTestWriter(spec).Serialize();
        if (bJunk) bytes += "junk";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static QString remembered() {
        return Profile::getString(QStringLiteral("Settings"), QStringLiteral("LastOpenedKnowledgeBase"));
    }
};

TEST_F(DictionaryFallbackTest, BrokenRememberedDictionaryFallsBackToTheFirstGermanOne) {
    // The files are named so the folder order is a, b, c, d: the broken German one, the English
    // one, the good German one, then another German one. The fallback must therefore skip both the
    // broken file and the wrong language and stop at the first match, c.dic.
    const std::string broken = writeDict("a.dic", "Kaputt", 0, true);
    writeDict("b.dic", "English", 1);
    const std::string german = writeDict("c.dic", "Deutsch", 0);
    writeDict("d.dic", "Noch eins", 0);
    Profile::writeString(QStringLiteral("Settings"), QStringLiteral("LastOpenedKnowledgeBase"),
                         QString::fromStdString(broken));

    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTavrinDocument* doc = frame->GetEditorDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_strDictionaryPath, german);
    // Index 2 is c.dic's position among the four files counting from 0, so the broken and English
    // files still take places in the list.
    EXPECT_EQ(frame->m_nDictionary, 2);
    // The status bar says which file failed, why, and what was loaded instead; no box
    // interrupts the start.
    const QString text = frame->m_pStatusBar->GetPaneText(0);
    EXPECT_TRUE(text.contains(QString::fromStdString(broken))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("weitere Daten"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Deutsch"))) << text.toStdString();
    EXPECT_TRUE(boxes.asked.isEmpty());

    // The next start begins with the dictionary that worked.
    closeFrame(frame);
    // The broken path stored before the start has been replaced by the one that loaded.
    EXPECT_EQ(remembered(), QString::fromStdString(german));
}

TEST_F(DictionaryFallbackTest, RefusedChoiceShowsWhyAndKeepsTheLoadedDictionary) {
    const std::string good = writeDict("a.dic", "Gut", 0);
    const std::string broken = writeDict("b.dic", "Kaputt", 0, true);
    Profile::writeString(QStringLiteral("Settings"), QStringLiteral("LastOpenedKnowledgeBase"),
                         QString::fromStdString(good));
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTavrinDocument* doc = frame->GetEditorDocument();
    ASSERT_EQ(doc->m_strDictionaryPath, good);
    // A copy of the loaded words, to prove the refused choice left them untouched.
    const auto words = doc->m_pWords->m_words;

    // One box is expected, for the refused file; OK dismisses it.
    boxes.answers = {IDOK};
    QComboBox* combo = frame->GetDictionaryCombo();
    ASSERT_NE(combo, nullptr);
    // Selects the broken b.dic at index 1 and emits activated as a user pick would.
    // setCurrentIndex alone does not emit activated, so the test emits it itself.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    settle();
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.asked.front().contains(QString::fromStdString(broken)))
        << boxes.asked.front().toStdString();
    EXPECT_TRUE(boxes.asked.front().contains(QStringLiteral("weitere Daten")));
    EXPECT_EQ(doc->m_strDictionaryPath, good);
    EXPECT_EQ(doc->m_pWords->m_words, words);
    EXPECT_EQ(frame->m_nDictionary, 0);
    // The combo has been moved back to the dictionary that is still loaded.
    EXPECT_EQ(combo->currentIndex(), 0);

    closeFrame(frame);
    EXPECT_EQ(remembered(), QString::fromStdString(good));
}

} // namespace
