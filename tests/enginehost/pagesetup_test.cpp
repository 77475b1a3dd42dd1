// Page setup belongs to one document: a new document, or one opened without its own page
// setup, starts with the user's page from the settings (without any: A4 portrait, 2 cm
// margins), whatever the document before it had.
#include "hostfixture.h"

namespace {

const QByteArray kLandscape = "{\\rtf1\\ansi\\paperw16838\\paperh11906\\margl720\\margr720"
                              "\\margt720\\margb720\\landscape Quer}";
const QByteArray kWithoutPage = "{\\rtf1\\ansi Hoch}";

struct Page {
    int width, height, left, top, orientation;
    bool operator==(const Page&) const = default;
};

Page PageOf(TerEditor* h) {
    const TerEditor::PageRecord& p = h->pageRecord();
    return {p.widthTwips, p.heightTwips, p.leftTwips, p.topTwips, p.orientation};
}

void PrintTo(const Page& p, std::ostream* os) {
    *os << p.width << "x" << p.height << " margins " << p.left << "/" << p.top << " orientation "
        << p.orientation;
}

const Page kDefault = {11906, 16838, 1134, 1134, 1}; // the settings' defaults
const Page kOpenedLandscape = {16838, 11906, 720, 720, 2};

TEST_F(HostTest, EveryDocumentStartsWithItsOwnOrTheDefaultPage) {
    const QString landscape = write("quer.rtf", kLandscape);
    const QString plain = write("hoch.rtf", kWithoutPage);
    const QString text = write("hoch.txt", "Hoch\n");
    const struct {
        const char* name;
        QString path; // empty: File > New
        Page want;
    } steps[] = {
        {"landscape document", landscape, kOpenedLandscape},
        {"new document after it", QString(), kDefault},
        {"landscape again", landscape, kOpenedLandscape},
        {"RTF without page setup after it", plain, kDefault},
        {"landscape once more", landscape, kOpenedLandscape},
        {"text file after it", text, kDefault},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(s.path, false), nullptr);
        EXPECT_EQ(PageOf(hwnd()), s.want);
    }
}

TEST_F(HostTest, ADocumentWithoutPageSetupIsSavedWithTheDefaultPage) {
    const QString landscape = write("quer.rtf", kLandscape);
    const QString plain = write("hoch.rtf", kWithoutPage);
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(landscape, false), nullptr);
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(plain, false), nullptr);
    ASSERT_TRUE(doc()->DoSave(plain));
    const QByteArray saved = read(plain);
    EXPECT_FALSE(saved.contains("\\landscape")) << saved.constData();
    EXPECT_TRUE(saved.contains("\\paperw11906\\paperh16838")) << saved.constData();
    EXPECT_TRUE(saved.contains("\\margl1134")) << saved.constData();
    // Opened again, it is the default page, not the landscape one before it.
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(landscape, false), nullptr);
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(plain, false), nullptr);
    EXPECT_EQ(PageOf(hwnd()), kDefault);
}

// The page stored in the settings is the page of every document without one of its own, from
// the first document the view loads (a file named on the command line) on.
TEST_F(HostTest, DocumentsWithoutAPageOfTheirOwnTakeTheStoredPage) {
    Profile::writeString("PageSetup", "Margin", "567,850,1134,1417");
    Profile::writeInt("PageSetup", "Orientation", 2);
    Profile::writeInt("PageSetup", "PaperSize", 1); // Letter
    CTerView fresh(frame());
    ASSERT_EQ(fresh.Create(), 0);
    TerEditor* h = fresh.GetEngineWindow();
    const Page stored = {15840, 12240, 567, 850, 2};
    const TerEditor::PageRecord& p = h->pageRecord();
    const struct {
        const char* name;
        QByteArray bytes;
        Page want;
    } loads[] = {
        {"text file first", "Hoch\n", stored},
        {"landscape RTF with its page", kLandscape, kOpenedLandscape},
        {"RTF without page data", kWithoutPage, stored},
        {"empty new document", "\r", stored},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(TerSetDocumentBuffer(h, l.bytes, "", 1));
        EXPECT_EQ(PageOf(h), l.want);
        if (l.want == stored) {
            EXPECT_EQ(p.rightTwips, 1134);
            EXPECT_EQ(p.bottomTwips, 1417);
            EXPECT_EQ(p.paperCode, 1);
        }
    }
}

} // namespace
