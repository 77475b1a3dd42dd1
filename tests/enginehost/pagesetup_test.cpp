// Page setup belongs to one document: a new document, or one opened without its own page
// setup, starts with the default page (A4 portrait), whatever the document before it had.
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

const Page kDefault = {11906, 16838, 1417, 1417, 1};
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
    EXPECT_TRUE(saved.contains("\\margl1417")) << saved.constData();
    // Opened again, it is the default page, not the landscape one before it.
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(landscape, false), nullptr);
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(plain, false), nullptr);
    EXPECT_EQ(PageOf(hwnd()), kDefault);
}

} // namespace
