// Printing to PDF: the pages the engine counts, with the document's text, paper and margins.
#include "engine/layers/terhyphenation.h"
#include "enginehost/pagesetupdialog.h"
#include "enginehost/printinfo.h"
#include "printfixture.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Paragraphs of numbered sentences, enough for several A4 pages.
QString LongText(int paragraphs) {
    QString text;
    for (int i = 1; i <= paragraphs; ++i)
        text += QStringLiteral(
                    "Absatz %1: Die B\u00e4ume am Flu\u00df tragen gr\u00fcne Bl\u00e4tter, und der Wind "
                    "weht \u00fcber das Feld bis zum Abend.\n")
                    .arg(i);
    return text;
}

TEST_F(PrintTest, PrintsTheEnginesPagesWithTheDocumentsText) {
    const QString text = LongText(160);
    load(text.toUtf8());
    const int pages = EnginePages();
    ASSERT_GT(pages, 2);
    // The page view and the count outside it agree on the pages.
    TerSetPageMode(hwnd(), 0);
    EXPECT_EQ(EnginePages(), pages);
    TerSetPageMode(hwnd(), 1);

    view()->OnFilePrint(true);
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.asked.join("\n").toStdString();
    EXPECT_EQ(PdfPages(pdf), pages);
    EXPECT_EQ(PdfWords(pdf), Words(text));
    EXPECT_FALSE(TerIsPrintMode(hwnd()));
    // A4 portrait, the default page.
    const QSizeF size = PdfPageSize(pdf);
    EXPECT_NEAR(size.width(), 595.3, 1);
    EXPECT_NEAR(size.height(), 841.9, 1);
}

TEST_F(PrintTest, ChosenPaperAndMarginsReachThePdf) {
    const QString text = LongText(60);
    load(text.toUtf8());
    ScriptedDialogRunner dialogs;
    dialogs.answer = [](QDialog* d) {
        auto* dlg = qobject_cast<CPageSetupDialog*>(d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->SetPaperSize(11); // A5
        dlg->SetOrientation(2);
        dlg->SetMargins({1000, 1500, 1000, 1500});
        return int(QDialog::Accepted);
    };
    SetDialogRunner(&dialogs);
    view()->OnFilePageSetup();
    ASSERT_EQ(dialogs.shown.size(), 1);
    const TerEditor::PageRecord& page = hwnd()->pageRecord();
    EXPECT_EQ(page.paperCode, 11);
    EXPECT_EQ(page.orientation, 2);
    EXPECT_GT(page.widthTwips, page.heightTwips);
    EXPECT_EQ(page.leftTwips, 567);
    EXPECT_EQ(page.topTwips, 850);

    const int pages = EnginePages();
    view()->OnFilePrint(true);
    EXPECT_EQ(PdfPages(pdf), pages);
    EXPECT_EQ(PdfWords(pdf), Words(text));
    const QSizeF size = PdfPageSize(pdf);
    EXPECT_NEAR(size.width(), 595.3, 1); // A5 landscape
    EXPECT_NEAR(size.height(), 419.5, 1);
}

// Grows the document while its first page prints.
class GrowingView : public CTerView {
public:
    using CTerView::CTerView;
    QList<int> printed;
    void OnPrint(QPainter* pDC, CPrintInfo* pInfo) override {
        if (printed.isEmpty()) {
            const std::string more = LongText(150).toStdString();
            TerInsertTextAt(GetEngineWindow(), more, TerLineColToPos(GetEngineWindow(), 0, 0), -1, false);
        }
        printed << pInfo->m_nCurPage;
        CTerView::OnPrint(pDC, pInfo);
    }
};

TEST_F(PrintTest, APageCountThatGrowsWhilePrintingPrintsTheNewLastPage) {
    GrowingView grower(frame());
    ASSERT_EQ(grower.Create(), 0);
    ASSERT_TRUE(TerSetDocumentBuffer(grower.GetEngineWindow(), "Nur eine Zeile.", "", 1));
    int before = 0, current = 0;
    TerGetPageNumbers(grower.GetEngineWindow(), &before, &current);
    ASSERT_EQ(before, 1);
    grower.OnFilePrint(true);
    int after = 0;
    TerGetPageNumbers(grower.GetEngineWindow(), &after, &current);
    ASSERT_GT(after, 2);
    EXPECT_EQ(grower.printed.size(), after);
    EXPECT_EQ(grower.printed.last(), after);
    EXPECT_EQ(PdfPages(pdf), after);
    // The new last page carries the end of the text.
    EXPECT_EQ(PdfWords(pdf, after, after).last(), QStringLiteral("Zeile."));
}

TEST_F(PrintTest, ThePrintDialogsPageRangeIsPrinted) {
    load(LongText(160).toUtf8());
    ASSERT_GT(EnginePages(), 2);
    view()->OnFilePrint(true);
    const QStringList secondPage = PdfWords(pdf, 2, 2);
    ASSERT_FALSE(secondPage.isEmpty());
    QFile::remove(pdf);
    QPrinter& printer = GetAppPrinter();
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    ScriptedDialogRunner dialogs;
    dialogs.answer = [](QDialog* d) {
        return qobject_cast<QPrintDialog*>(d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    SetDialogRunner(&dialogs);
    view()->OnFilePrint(false);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(PdfWords(pdf), secondPage);
}

TEST_F(PrintTest, ACancelledPrintDialogPrintsNothing) {
    load("Text");
    ScriptedDialogRunner dialogs; // rejects
    SetDialogRunner(&dialogs);
    view()->OnFilePrint(false);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(PrintTest, AJobThatCannotStartIsReported) {
    load("Text");
    GetAppPrinter().setOutputFileName(dir.filePath("no-such-folder/out.pdf"));
    view()->OnFilePrint(true);
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.asked.first().contains("Druckauftrag konnte nicht gestartet werden"));
    EXPECT_FALSE(TerIsPrintMode(hwnd()));
}

} // namespace

namespace {

// A break after every second letter of a word, never in its last two.
DASHES_RESULT BreakEverySecond(const unsigned char*, std::int32_t n, DASHES_HP* r) {
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{x % 2 == 1 && x <= n - 3 ? 1 : 0, 0, 0, 0};
    return DASHES_RESULT_OK;
}
DASHES_RESULT NoUnicodeBreaks(const char16_t*, std::int32_t n, DASHES_HP* r) {
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{0, 0, 0, 0};
    return DASHES_RESULT_OK;
}
DASHES_RESULT AnyLanguage(std::int16_t) {
    return DASHES_RESULT_OK;
}

int LinesEndingInHyphen(const QString& text) {
    return text.count(QRegularExpression(QStringLiteral("[a-z]-\\n")));
}

TEST_F(PrintTest, PrintingHyphenatesLikeTheScreenWhileHyphenationIsOn) {
    TerSetHyphenationCallbacks(AnyLanguage, NoUnicodeBreaks, BreakEverySecond);
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Wasserschutzpolizei Bundesverkehrswegeplanung Rheinabschnitte "
                               "Wasserschutzpolizei Bundesverkehrswegeplanung Rheinabschnitte\n");
    load(text.toUtf8());
    // A narrow page: many lines end before a long word.
    ASSERT_TRUE(TerSetPaperSize(hwnd(), TER_SECTION_ALL, 0, 4000, 12000, false));
    ASSERT_TRUE(TerSetPageMargins(hwnd(), 400, 400, 400, 400, true));
    view()->OnFilePrint(true);
    const QString plain = Poppler("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    EXPECT_EQ(LinesEndingInHyphen(plain), 0) << plain.toStdString();

    TerSetHyphenation(hwnd(), 0, 0, 2, true, true);
    // The page view shows hyphens too.
    TerHyphenation* screen = TerHyphenation::find(hwnd());
    ASSERT_NE(screen, nullptr);
    hwnd()->document()->pageCount();
    screen->refresh();
    int shown = 0;
    for (QTextBlock b = hwnd()->document()->begin(); b.isValid(); b = b.next())
        shown += static_cast<int>(screen->hyphenatedLineEnds(b).size());
    EXPECT_GT(shown, 5);
    const int pages = EnginePages();
    view()->OnFilePrint(true);
    const QString hyphenated = Poppler("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    EXPECT_GT(LinesEndingInHyphen(hyphenated), 0) << hyphenated.toStdString();
    EXPECT_EQ(PdfPages(pdf), pages);
    // Only hyphens were added: the text is the same once they are taken out again.
    QString joined = hyphenated;
    joined.replace(QRegularExpression(QStringLiteral("-\\n")), QString());
    EXPECT_EQ(Words(joined).join(QString()), Words(text).join(QString()));
    TerSetHyphenation(hwnd(), 0, 0, 2, false, false);
    TerSetHyphenationCallbacks(nullptr, nullptr, nullptr);
}

} // namespace
