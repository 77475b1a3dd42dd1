// The page-setup command: twips in the program, hundredths of a millimetre in the dialog, the
// rounding between them, and what a confirmed, cancelled or impossible page changes.
#include "enginehost/appprinter.h"
#include "enginehost/pagesetupdialog.h"
#include "hostfixture.h"

#include <QPrinter>

namespace {

TEST(PageSetupUnits, MarginsConvertAndRound) {
    const struct {
        int dialog;  // as entered, hundredths of a millimetre
        int rounded; // as the dialog keeps it
        int twips;   // as stored
    } cases[] = {
        {2000, 2000, 1134},   {1005, 1010, 573}, {1004, 1000, 567}, {-1005, -1010, -573},
        {-1004, -1000, -567}, {0, 0, 0},         {5, 10, 6},        {4, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        EXPECT_EQ(CTerView::RoundMargin(c.dialog), c.rounded);
        EXPECT_EQ(CTerView::HundredthsMmToTwips(CTerView::RoundMargin(c.dialog)), c.twips);
    }
    // The default margin of 2 cm shows as 20 mm and comes back unchanged.
    EXPECT_EQ(CTerView::TwipsToHundredthsMm(1134), 2000);
    EXPECT_EQ(CTerView::HundredthsMmToTwips(2000), 1134);
    EXPECT_EQ(CTerView::MulDiv(1, 1, 0), -1);
    EXPECT_EQ(CTerView::MulDiv(-3, 1, 2), -2); // halves away from zero
    EXPECT_EQ(CTerView::MulDiv(0x7FFFFFFF, 2540, 1440), -1);
}

class PageSetupTest : public HostTest {
public:
    void TearDown() override {
        SetDialogRunner(nullptr);
        ResetAppPrinter();
        HostTest::TearDown();
    }
    // Runs the command; the dialog's values as shown go to seen, then answer changes them.
    void Run(std::function<bool(CPageSetupDialog*)> answer) {
        dialogs.answer = [this, answer](QDialog* d) {
            auto* dlg = qobject_cast<CPageSetupDialog*>(d);
            if (!dlg) return int(QDialog::Rejected);
            seen = dlg->GetMargins();
            seenPaper = dlg->GetPaperSize();
            seenOrientation = dlg->GetOrientation();
            return answer(dlg) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        SetDialogRunner(&dialogs);
        view()->OnFilePageSetup();
    }
    ScriptedDialogRunner dialogs;
    CPageSetupDialog::Margins seen;
    int seenPaper = -1, seenOrientation = -1;
};

TEST_F(PageSetupTest, TheViewReadsItsPageFromTheProfileAndGivesItToTheEngine) {
    {
        CTerView fresh;
        EXPECT_EQ(fresh.m_rcMargins, (CTerView::MarginRect{1134, 1134, 1134, 1134}));
        EXPECT_EQ(fresh.m_nOrientation, 1);
        EXPECT_EQ(fresh.m_nPaperSize, 9);
    }
    Profile::writeString("PageSetup", "Margin", "567,850,1134,1417");
    Profile::writeInt("PageSetup", "Orientation", 2);
    Profile::writeInt("PageSetup", "PaperSize", 11);
    CTerView stored(frame());
    ASSERT_EQ(stored.Create(), 0);
    EXPECT_EQ(stored.m_rcMargins, (CTerView::MarginRect{567, 850, 1134, 1417}));
    stored.ApplyPageSettings();
    const TerEditor::PageRecord& p = stored.GetEngineWindow()->pageRecord();
    EXPECT_EQ(p.leftTwips, 567);
    EXPECT_EQ(p.topTwips, 850);
    EXPECT_EQ(p.rightTwips, 1134);
    EXPECT_EQ(p.bottomTwips, 1417);
    EXPECT_EQ(p.orientation, 2);
    EXPECT_EQ(p.paperCode, 11);
    EXPECT_GT(p.widthTwips, p.heightTwips);
    // A damaged list gives every default, never a mix.
    Profile::writeString("PageSetup", "Margin", "567,850");
    EXPECT_EQ(CTerView().m_rcMargins, (CTerView::MarginRect{1134, 1134, 1134, 1134}));
}

// Margins from the profile that leave no text on the page, however large, give the default page.
TEST_F(PageSetupTest, StoredMarginsThatLeaveNoRoomGiveTheDefaultPage) {
    const char* stored[] = {
        "2147483647,2147483647,2147483647,2147483647",
        "2147483647,1134,2147483647,1134",
        "1134,2147483000,1134,2147483000",
        "-1134,1134,1134,1134",
        "9000,1134,9000,1134",
    };
    for (const char* margins : stored) {
        SCOPED_TRACE(margins);
        Profile::writeString("PageSetup", "Margin", margins);
        CTerView view(frame());
        ASSERT_EQ(view.Create(), 0);
        view.ApplyPageSettings();
        const TerEditor::PageRecord& p = view.GetEngineWindow()->pageRecord();
        EXPECT_EQ((CTerView::MarginRect{p.leftTwips, p.topTwips, p.rightTwips, p.bottomTwips}),
                  (CTerView::MarginRect{1134, 1134, 1134, 1134}));
        EXPECT_EQ(view.m_rcMargins, (CTerView::MarginRect{1134, 1134, 1134, 1134}));
    }
}

TEST_F(PageSetupTest, TheDialogShowsTheEnginesPageAndStoresTheChosenOne) {
    TerSetPageMargins(hwnd(), 1134, 1134, 1134, 1134, false);
    Run([](CPageSetupDialog* dlg) {
        dlg->SetMargins({1005, 1004, 2000, 2500});
        dlg->SetPaperSize(1); // Letter
        dlg->SetOrientation(2);
        return true;
    });
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(seen, (CPageSetupDialog::Margins{2000, 2000, 2000, 2000}));
    EXPECT_EQ(seenPaper, 9);
    EXPECT_EQ(seenOrientation, 1);
    EXPECT_EQ(Profile::getString("PageSetup", "Margin"), "573,567,1134,1417");
    EXPECT_EQ(Profile::getInt("PageSetup", "Orientation", 0), 2);
    EXPECT_EQ(Profile::getInt("PageSetup", "PaperSize", 0), 1);
    EXPECT_EQ(view()->m_rcMargins, (CTerView::MarginRect{573, 567, 1134, 1417}));
    const TerEditor::PageRecord& p = hwnd()->pageRecord();
    EXPECT_EQ(p.leftTwips, 573);
    EXPECT_EQ(p.rightTwips, 1134);
    EXPECT_EQ(p.topTwips, 567);
    EXPECT_EQ(p.bottomTwips, 1417);
    EXPECT_EQ(p.widthTwips, 15840); // Letter across
    EXPECT_EQ(p.heightTwips, 12240);
    // The printer setup follows the choice.
    EXPECT_EQ(GetAppPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(GetAppPrinter().pageLayout().pageSize().id(), QPageSize::Letter);
    // A text file opened afterwards has no page of its own and takes the chosen one.
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(write("danach.txt", "Text\n"), false), nullptr);
    const TerEditor::PageRecord& opened = hwnd()->pageRecord();
    EXPECT_EQ(opened.leftTwips, 573);
    EXPECT_EQ(opened.bottomTwips, 1417);
    EXPECT_EQ(opened.widthTwips, 15840);
    EXPECT_EQ(opened.orientation, 2);
}

TEST_F(PageSetupTest, ACancelledDialogChangesNothing) {
    const TerEditor::PageRecord before = hwnd()->pageRecord();
    Run([](CPageSetupDialog* dlg) {
        dlg->SetMargins({100, 100, 100, 100});
        dlg->SetOrientation(2);
        return false;
    });
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(Profile::contains("PageSetup", "Margin"));
    EXPECT_FALSE(Profile::contains("PageSetup", "Orientation"));
    EXPECT_EQ(hwnd()->pageRecord().leftTwips, before.leftTwips);
    EXPECT_EQ(hwnd()->pageRecord().orientation, before.orientation);
    EXPECT_EQ(view()->m_rcMargins, CTerView::MarginRect());
}

TEST_F(PageSetupTest, MarginsThatLeaveNoRoomAreRefusedAndThePageStays) {
    const TerEditor::PageRecord before = hwnd()->pageRecord();
    Run([](CPageSetupDialog* dlg) {
        dlg->SetPaperSize(11); // A5: 148 mm across
        dlg->SetMargins({7000, 1000, 7000, 1000});
        return true;
    });
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.asked.first().contains("kein Platz")) << boxes.asked.first().toStdString();
    const TerEditor::PageRecord& p = hwnd()->pageRecord();
    EXPECT_EQ(p.leftTwips, before.leftTwips);
    EXPECT_EQ(p.paperCode, before.paperCode);
    EXPECT_EQ(p.widthTwips, before.widthTwips);
    EXPECT_FALSE(Profile::contains("PageSetup", "Margin"));
    EXPECT_FALSE(Profile::contains("PageSetup", "PaperSize"));
}

} // namespace
