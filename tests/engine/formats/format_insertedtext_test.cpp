// Text that the engine writes where the caret stands beside a structure's marker (the start of an
// empty cell, the empty paragraph behind a table) or behind a picture takes that place's look but
// stays text: the document saves in every format and opens again as it was.
#include "format_testutil.h"
#include "formats/formatmodel.h"
#include "formats/nativeformat.h"
#include "terapi.h"
#include "tercommands.h"
#include "tereditor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {

// "Vor", a paragraph end and a 2x2 table; the caret ends in the first cell.
void tableAfterVor(TerEditor* e) {
    ASSERT_TRUE(TerInsertTextAt(e, "Vor\r", -1, -1, true));
    ASSERT_TRUE(TerInsertTable(e, 2, 2, true));
}

void caretBehindTable(TerEditor* e) {
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::End);
    e->setTextCursor(c, false);
}

void pictureAtCaret(TerEditor* e) {
    const QImage img = FormatTest::testImage(8, 6, QColor(10, 120, 200));
    e->document()->addResource(QTextDocument::ImageResource, QUrl("bild"), img);
    QTextImageFormat f;
    f.setName("bild");
    f.setWidth(8);
    f.setHeight(6);
    QTextCursor c = e->textCursor();
    c.insertImage(f);
    e->setTextCursor(c, false);
}

// Every fragment of text carries a plain character format; a picture's format only its own
// character.
std::string objectsOnText(const QTextDocument* doc) {
    std::string out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int obj = f.charFormat().objectType();
            const bool picture = f.text() == QString(QChar::ObjectReplacementCharacter);
            if (obj != QTextFormat::NoObject && !(picture && obj == QTextFormat::ImageObject))
                out += "[" + f.text().toStdString() + " object " + std::to_string(obj) + "]";
        }
    return out;
}

TEST(InsertedText, TextBesideAStructureOrPictureSavesAndOpensInEveryFormat) {
    const struct {
        const char* name;
        void (*prepare)(TerEditor*);
        void (*insert)(TerEditor*);
        const char* text; // the plain text afterwards
    } cases[] = {
        {"word into the empty first cell", tableAfterVor,
         [](TerEditor* e) { ASSERT_TRUE(TerInsertTextAt(e, "Wort ", -1, -1, true)); },
         "Vor\n\nWort \n\n\n\n"},
        {"word into the paragraph behind the table",
         [](TerEditor* e) {
             tableAfterVor(e);
             caretBehindTable(e);
         },
         [](TerEditor* e) { ASSERT_TRUE(TerInsertTextAt(e, "Nach", -1, -1, true)); }, "Vor\n\n\n\n\n\nNach"},
        {"two paragraphs into a cell", tableAfterVor,
         [](TerEditor* e) { ASSERT_TRUE(TerInsertTextAt(e, "eins\rzwei", -1, -1, true)); },
         "Vor\n\neins\nzwei\n\n\n\n"},
        {"a replacement at the caret in a cell", tableAfterVor,
         [](TerEditor* e) {
             const int at = e->textCursor().position();
             ASSERT_TRUE(TerReplaceRange(e, "neu", 0, at, at - 1, true));
         },
         "Vor\n\nneu\n\n\n\n"},
        {"page number field into a cell", tableAfterVor,
         [](TerEditor* e) { ASSERT_TRUE(TerExecuteCommand(e, TER_CMD_INSERT_PAGE_NUMBER)); },
         "Vor\n\n1\n\n\n\n"},
        {"footnote into a cell", tableAfterVor,
         [](TerEditor* e) { ASSERT_TRUE(TerExecuteCommand(e, TER_CMD_INSERT_FOOTNOTE)); },
         "Vor\n\n1\n\n\n\n"},
        {"word behind a picture", pictureAtCaret,
         [](TerEditor* e) { ASSERT_TRUE(TerInsertTextAt(e, "Bild", -1, -1, true)); },
         "\xEF\xBF\xBC"
         "Bild"},
        {"footnote behind a picture", pictureAtCaret,
         [](TerEditor* e) { ASSERT_TRUE(TerExecuteCommand(e, TER_CMD_INSERT_FOOTNOTE)); },
         "\xEF\xBF\xBC"
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerEditor e;
        c.prepare(&e);
        c.insert(&e);
        const QString text = e.document()->toPlainText();
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(objectsOnText(e.document()), "");
        for (const int format : {TER_FORMAT_NATIVE, TER_FORMAT_RTF}) {
            SCOPED_TRACE(format);
            ASSERT_TRUE(TerSetSaveFormat(&e, format));
            const std::optional<QByteArray> bytes = TerGetDocumentBuffer(&e);
            ASSERT_TRUE(bytes.has_value());
            TerEditor back;
            ASSERT_TRUE(TerSetDocumentBuffer(&back, *bytes, "", 1));
            EXPECT_EQ(back.document()->toPlainText(), text);
            EXPECT_EQ(FormatTest::describe(*back.document()), FormatTest::describe(*e.document()));
            // The native file says the same when written again.
            if (format == TER_FORMAT_NATIVE) {
                ASSERT_TRUE(TerSetSaveFormat(&back, format));
                EXPECT_EQ(TerGetDocumentBuffer(&back), bytes);
            }
        }
    }
}

// Whatever a document came to hold, the native writer gives every run a format the reader takes:
// text that carries a cell's marker or a picture's format is written as text in that look.
TEST(InsertedText, TheNativeWriterGivesTextObjectFormatsNoPlace) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("Vor");
    QTextTable* t = c.insertTable(1, 2);
    QTextCursor cell = t->cellAt(0, 0).firstCursorPosition();
    QTextCharFormat marker = cell.charFormat();
    ASSERT_EQ(marker.objectType(), QTextFormat::TableCellObject);
    marker.setFontWeight(QFont::Bold);
    cell.insertText("fett", marker);
    const QImage img = FormatTest::testImage(4, 4, Qt::red);
    doc.addResource(QTextDocument::ImageResource, QUrl("rot"), img);
    QTextImageFormat picture;
    picture.setName("rot");
    picture.setWidth(4);
    picture.setHeight(4);
    QTextCursor second = t->cellAt(0, 1).firstCursorPosition();
    second.insertImage(picture);
    second.insertText("nach", picture);

    // What the writer takes from the document: text in plain formats, pictures alone in theirs.
    const FormatModel::Document model = FormatModel::extract(&doc);
    QStringList runs;
    for (const FormatModel::Cell& cell : model.flow.at(1).table.cells)
        for (const FormatModel::Run& run : cell.content.at(0).paragraph.runs)
            runs << QString("%1 %2").arg(run.text).arg(run.format.objectType());
    EXPECT_EQ(runs.join(", "), QString("fett 0, %1 %2, nach 0")
                                   .arg(QChar(QChar::ObjectReplacementCharacter))
                                   .arg(int(QTextFormat::ImageObject)));

    const QByteArray bytes = NativeFormat::write(&doc);
    QTextDocument back;
    QString error;
    ASSERT_TRUE(NativeFormat::read(&back, bytes, &error)) << error.toStdString();
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(objectsOnText(&back), "");
    EXPECT_EQ(FormatTest::runInfo(back, "fett"), "b");
    EXPECT_EQ(FormatTest::runInfo(back, "nach"), "");
    EXPECT_EQ(FormatTest::runInfo(back, QString(QChar::ObjectReplacementCharacter)), "image=60x60");
    EXPECT_EQ(NativeFormat::write(&back), bytes);
}

// Files whose text carries those formats open: a run that points at a cell's format is text,
// and a picture's run with letters in it holds the picture and the letters.
TEST(InsertedText, FilesWithObjectFormatsOnTextOpen) {
    FormatModel::Document model;
    FormatModel::Item vor;
    vor.paragraph.runs.push_back({"Vor", QTextCharFormat()});
    model.flow.push_back(vor);
    FormatModel::Item table;
    table.kind = FormatModel::Item::TableItem;
    table.table.rows = 1;
    table.table.columns = 1;
    FormatModel::Cell cell;
    cell.format.setObjectType(QTextFormat::TableCellObject);
    FormatModel::Item word;
    word.paragraph.runs.push_back({"Wort", cell.format});
    QTextImageFormat picture;
    picture.setName("bild");
    picture.setWidth(5);
    picture.setHeight(5);
    word.paragraph.runs.push_back({QString(QChar::ObjectReplacementCharacter) + "Text", picture});
    cell.content.push_back(word);
    table.table.cells.push_back(cell);
    model.flow.push_back(table);
    model.images.emplace_back("bild", FormatTest::testImage(5, 5, Qt::blue));

    QTextDocument doc;
    QString error;
    ASSERT_TRUE(NativeFormat::read(&doc, NativeFormat::write(model), &error)) << error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QString("Vor\nWort") + QChar::ObjectReplacementCharacter + "Text\n");
    EXPECT_EQ(objectsOnText(&doc), "");
    EXPECT_EQ(FormatTest::runInfo(doc, "Text"), "");
    QTextDocument again;
    EXPECT_TRUE(NativeFormat::read(&again, NativeFormat::write(&doc)));
}

} // namespace
