#include "hostfixture.h"
#include "permissions.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

namespace {

QByteArray Lines(int bytes) {
    QByteArray b;
    while (b.size() < bytes)
        b += "Eine Zeile mit \xE4\xF6\xFC\xDF und Text.\r\n";
    b.truncate(bytes);
    return b;
}

QString PlainText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

TEST_F(HostTest, OpenSaveAndReopenKeepTheEnginesBytesInEveryFormat) {
    const struct {
        const char* name;
        QByteArray bytes;
    } texts[] = {
        {"empty file", QByteArray()},
        {"one sentence", "Ein Satz."},
        {"paragraphs", "Erste Zeile\r\nZweite Zeile\r\n\r\nVierte"},
        {"one transfer piece", Lines(int(CTerView::kTransferPiece))},
        {"two transfer pieces", Lines(int(CTerView::kTransferPiece) + 1)},
        {"large", Lines(200000)},
    };
    const struct {
        int format;
        const char* suffix;
    } formats[] = {{TER_FORMAT_TEXT, "txt"}, {TER_FORMAT_RTF, "rtf"}, {TER_FORMAT_NATIVE, "td"}};
    int n = 0;
    for (const auto& t : texts)
        for (const auto& f : formats) {
            SCOPED_TRACE(testing::Message() << t.name << " as " << f.suffix);
            const QString source = write(QStringLiteral("quelle%1.txt").arg(n), t.bytes);
            const QString copy = dir.filePath(QStringLiteral("kopie%1.%2").arg(n++).arg(f.suffix));
            ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(source, false), nullptr);
            EXPECT_FALSE(doc()->IsModified());
            EXPECT_EQ(TerGetDocumentFormat(hwnd()), int(TER_FORMAT_TEXT));
            const QString text = hwnd()->document()->toPlainText();
            EXPECT_EQ(text.size(), PlainText(t.bytes).size() + t.bytes.count('\n'));

            ASSERT_TRUE(TerSetSaveFormat(hwnd(), f.format));
            const QByteArray encoded = engineBytes();
            ASSERT_TRUE(doc()->DoSave(copy));
            EXPECT_EQ(read(copy), encoded);
            EXPECT_EQ(doc()->GetPathName(), QFileInfo(copy).absoluteFilePath());

            ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(copy, false), nullptr);
            EXPECT_EQ(TerGetDocumentFormat(hwnd()), f.format);
            EXPECT_EQ(hwnd()->document()->toPlainText(), text);
            // Saved again in the format it was loaded in, the file keeps its bytes.
            ASSERT_TRUE(TerSetSaveFormat(hwnd(), TER_FORMAT_AS_LOADED));
            EXPECT_EQ(engineBytes(), encoded);
        }
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(HostTest, AnEditedDocumentIsSavedAndNoLongerModified) {
    const QString path = write(QStringLiteral("brief.txt"), "Hallo");
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(path, false), nullptr);
    TerInsertTextAt(hwnd(), "Sehr geehrte Damen und Herren,\r", 0, 0, true);
    ASSERT_TRUE(doc()->IsModified());
    ASSERT_TRUE(view()->GetModify());
    ASSERT_TRUE(doc()->DoSave(path));
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_FALSE(view()->GetModify());
    EXPECT_EQ(read(path), engineBytes());
    EXPECT_TRUE(read(path).contains("Sehr geehrte Damen und Herren,"));
}

TEST_F(HostTest, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("nurlesen")));
    const QString folder = dir.filePath(QStringLiteral("nurlesen"));
    const QString path = write(QStringLiteral("nurlesen/alt.txt"), "alter Inhalt");
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(path, false), nullptr);
    TerInsertTextAt(hwnd(), "neuer Inhalt ", 0, 0, true);
    ASSERT_TRUE(doc()->IsModified());

    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    bool saved = true;
    {
        PermissionsEnforced enforced;
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "file permissions are not enforced for this process";
        }
        saved = doc()->DoSave(path);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(saved);
    EXPECT_EQ(read(path), QByteArray("alter Inhalt"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("alt.txt")});
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_TRUE(view()->GetModify());
    EXPECT_EQ(boxes.asked.size(), 1);
}

TEST_F(HostTest, WithoutABufferFromTheEngineNothingIsStored) {
    QByteArray bytes("vorher");
    CArchive ar(CArchive::store, &bytes, dir.filePath(QStringLiteral("x.txt")));
    view()->SaveToArchive(ar);
    EXPECT_TRUE(ar.IsFailed());
    EXPECT_EQ(bytes, QByteArray("vorher"));
}

TEST_F(HostTest, LoadingRefusesShortArchivesAndUnknownBytes) {
    load("bisheriger Text");
    const QByteArray before = engineBytes();
    {
        QByteArray bytes("zehn Bytes");
        CArchive ar(CArchive::load, &bytes, QString());
        EXPECT_FALSE(view()->LoadFromArchive(ar, bytes.size() + 1));
        EXPECT_TRUE(ar.IsFailed());
        EXPECT_EQ(engineBytes(), before);
    }
    {
        QByteArray bytes("zehn Bytes und mehr");
        CArchive ar(CArchive::load, &bytes, QString());
        EXPECT_TRUE(view()->LoadFromArchive(ar, 10));
        EXPECT_FALSE(ar.IsFailed());
        EXPECT_EQ(PlainText(engineBytes()), QStringLiteral("zehn Bytes"));
    }
    // A damaged native file is refused with a message; the text in the engine stays.
    load("Ein Text, der im eigenen Format gespeichert wird.");
    ASSERT_TRUE(TerSetSaveFormat(hwnd(), TER_FORMAT_NATIVE));
    const QByteArray native = engineBytes();
    ASSERT_GT(native.size(), 8);
    const QString damaged = write(QStringLiteral("kaputt.td"), native.left(native.size() / 2));
    ASSERT_TRUE(TerSetSaveFormat(hwnd(), TER_FORMAT_AS_LOADED));
    load("bisheriger Text");
    EXPECT_EQ(app->GetDocTemplate()->OpenDocumentFile(damaged, false), nullptr);
    EXPECT_EQ(engineBytes(), before);
    EXPECT_FALSE(boxes.asked.isEmpty());
}

TEST_F(HostTest, ANewDocumentIsEmptyAndUnmodified) {
    load("alter Text\r\nzweite Zeile");
    TerInsertTextAt(hwnd(), "x", 0, 0, true);
    // The save question, answered with cancel, keeps the text.
    EXPECT_EQ(app->GetDocTemplate()->OpenDocumentFile(QString(), false), nullptr);
    EXPECT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(view()->GetModify());
    boxes.answers = {IDNO};
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(QString(), false), nullptr);
    EXPECT_TRUE(hwnd()->document()->toPlainText().trimmed().isEmpty());
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_FALSE(view()->GetModify());
    EXPECT_EQ(TerGetDocumentFormat(hwnd()), int(TER_FORMAT_TEXT));
}

class ResourceDocumentTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("res")));
        CTerView::SetResourceDocumentRoot(dir.filePath(QStringLiteral("res")));
    }
    void TearDown() override {
        CTerView::SetResourceDocumentRoot(QString());
        HostTest::TearDown();
    }
};

TEST_F(ResourceDocumentTest, LoadsOnlyExistingNonEmptyResources) {
    write(QStringLiteral("res/135"), "Lizenzbedingungen\r\n\r\n1. Geltungsbereich");
    write(QStringLiteral("res/7"), QByteArray());
    const struct {
        int id;
        bool loaded;
    } cases[] = {{0, false}, {-1, false}, {-135, false}, {9999, false}, {7, false}, {135, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        load("bisheriger Text");
        EXPECT_EQ(view()->LoadResourceDocument(c.id), c.loaded);
        EXPECT_EQ(PlainText(engineBytes()), c.loaded ? QStringLiteral("Lizenzbedingungen1. Geltungsbereich")
                                                     : QStringLiteral("bisheriger Text"));
    }
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST(ResourceDocumentPath, UsesTheProgramsResourcesUnlessTold) {
    EXPECT_EQ(CTerView::ResourceDocumentPath(135), QStringLiteral(":/SSE_FILE/135"));
}

} // namespace
