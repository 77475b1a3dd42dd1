#include "appfixture.h"
#include "mainframe.h"
#include "tavrinapp.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The licence terms are stored one paragraph a line, so the editor wraps them at its own width:
// a line break in the stored text would end a paragraph in the middle of a sentence.
class LicenceTextTest : public ProgramFolderTest {};

QStringList LoadedParagraphs(CTavrinApp& app) {
    app.OnHelpLicenceTerms();
    auto* frame = qobject_cast<CMainFrame*>(app.m_pMainWnd.data());
    QStringList out;
    if (!frame || !frame->m_pEditorView) return out;
    const QTextDocument* doc = frame->m_pEditorView->GetEngineWindow()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

TEST_F(LicenceTextTest, EveryParagraphIsWholeForTheEditorToWrap) {
    app = std::make_unique<CTavrinApp>();
    ASSERT_TRUE(app->InitInstance({"tavrin-desk", "-nologo"}));
    const QStringList paragraphs = LoadedParagraphs(*app);
    ASSERT_GT(paragraphs.size(), 10);
    const QRegularExpression heading(QStringLiteral("^\\d+\\. \\S"));
    const QRegularExpression sentenceEnd(QStringLiteral("[.!?:]$"));
    int headings = 0;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString& p = paragraphs.at(i);
        if (p.isEmpty()) continue;
        const std::string at = std::to_string(i) + ": " + p.toStdString();
        // No word left on its own, as the rest of a line broken before it.
        EXPECT_TRUE(p.contains(QLatin1Char(' ')) || p.size() > 12) << at;
        // No paragraph continues a sentence of the one before.
        EXPECT_FALSE(p.at(0).isLower()) << at;
        // A long paragraph is running text and ends with its sentence; only headings and the
        // lines of the contact list stand without a full stop, and they are short.
        if (p.size() > 80) {
            EXPECT_TRUE(sentenceEnd.match(p).hasMatch()) << at;
        }
        if (heading.match(p).hasMatch()) {
            ++headings;
            // Sections stay apart.
            EXPECT_TRUE(i > 0 && paragraphs.at(i - 1).isEmpty()) << at;
        }
    }
    EXPECT_GE(headings, 5);
    // The contact data stays a list, one paragraph an item.
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("E-Mail: info@norvello.example")));
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Internet: https://www.norvello.example")));
}

TEST_F(LicenceTextTest, StoredTextStaysCodePage1252) {
    QFile f(QStringLiteral(":/SSE_FILE/135"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("Lizenzbestimmungen f\xFCr Norvello Tavrin Desk\r\n"));
    EXPECT_TRUE(bytes.contains("W\xF6rterb\xFC"
                               "cher"));
    EXPECT_TRUE(bytes.contains("regelm\xE4\xDFig"));
    // No UTF-8 lead byte of an umlaut or sharp s.
    EXPECT_FALSE(bytes.contains('\xC3'));
}

} // namespace
