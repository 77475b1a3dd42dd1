// Random edit sequences, made as a writer makes them (typed keys, words from the bars and
// completions through the view, text through the engine's API, tables, pictures, notes, tracked
// changes, character formats, undo), save as a native document, as RTF and as text, and each file
// opens again: the native document and RTF with the same text and formats, the text file as text.
// The sequences are seeded, so a failure names the seed and the step list that made it.
//
// With TAVRIN_NATIVE_SEED_DIR set, the native files are also written there as seeds for the
// native reader's fuzzing (one leading byte 0x01: the fuzz target reads the rest as a file).
#include "engine/formats/documentparts.h"
#include "engine/formats/revisionmarks.h"
#include "engine/tercommands.h"
#include "engine/terdialoghost.h"
#include "engine/termodel.h"
#include "engine/ternotes.h"
#include "tests/engine/formats/format_testutil.h"
#include "viewfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextTable>
#include <algorithm>
#include <memory>
#include <random>
#include <set>

namespace {

// What the files keep beyond FormatTest::describe: tracked changes with their writers, the
// marks of notes, and the notes' own texts (described in the body's default font, as a file holds
// none of its own for them).
QString summary(const QTextDocument& doc) {
    QStringList out;
    out << FormatTest::describe(doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString marks;
            if (RevisionMarks::isInserted(f)) marks += " +" + RevisionMarks::insertAuthor(f);
            if (RevisionMarks::isDeleted(f)) marks += " -" + RevisionMarks::deleteAuthor(f);
            if (const int id = f.intProperty(TerProperty::NoteReference)) marks += QString(" note%1").arg(id);
            if (!marks.isEmpty()) out << QString("at %1:%2").arg(it.fragment().position()).arg(marks);
        }
    // A note whose mark was deleted is kept for undo, but is no longer the document's.
    std::set<int> referenced;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const int id = it.fragment().charFormat().intProperty(TerProperty::NoteReference))
                referenced.insert(id);
    if (const DocumentParts* parts = DocumentParts::of(&doc))
        for (const DocumentParts::Note& n : parts->notes())
            if (n.text && referenced.count(n.id)) {
                std::unique_ptr<QTextDocument> text(n.text->clone());
                text->setDefaultFont(doc.defaultFont());
                out << QString("%1 %2:").arg(n.endnote ? "endnote" : "footnote").arg(n.id)
                    << FormatTest::describe(*text);
            }
    return out.join('\n');
}

// What RTF keeps, character by character: its reader may split a run in two and numbers the notes
// anew, in the order of their marks. Each paragraph with its format, then runs of equal look,
// tracked changes and note marks, the notes' texts in the order of their marks.
QString rtfSummary(const QTextDocument& doc, std::vector<int>* order = nullptr) {
    std::vector<int> own;
    if (!order) order = &own;
    QStringList out;
    const QString family = doc.defaultFont().family();
    QTextTable* lastTable = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (QTextTable* t = QTextCursor(b).currentTable(); t && t != lastTable) {
            out << FormatTest::tableInfo(t);
            lastTable = t;
        }
        out << "para [" + FormatTest::blockInfo(b) + "]";
        QString key, text;
        auto flush = [&] {
            if (!text.isEmpty()) out << "  \"" + text + "\" " + key;
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextCharFormat f = it.fragment().charFormat();
            if (!f.hasProperty(QTextFormat::FontPointSize))
                f.setFontPointSize(doc.defaultFont().pointSizeF());
            QString k = FormatTest::charInfo(f, family);
            if (RevisionMarks::isInserted(f)) k += " +" + RevisionMarks::insertAuthor(f);
            if (RevisionMarks::isDeleted(f)) k += " -" + RevisionMarks::deleteAuthor(f);
            const int id = f.intProperty(TerProperty::NoteReference);
            if (id) {
                auto at = std::find(order->begin(), order->end(), id);
                if (at == order->end()) at = order->insert(order->end(), id);
                k += QString(" note%1").arg(at - order->begin() + 1);
            }
            if (k != key) flush();
            key = k;
            QString t = it.fragment().text();
            t.replace(QChar::ObjectReplacementCharacter, "<obj>");
            // A mark's number is the engine's to give.
            if (id) t = "#";
            text += t;
        }
        flush();
    }
    if (const DocumentParts* parts = DocumentParts::of(&doc))
        for (size_t i = 0; i < order->size(); ++i)
            if (const DocumentParts::Note* n = parts->note((*order)[i]); n && n->text) {
                std::unique_ptr<QTextDocument> text(n->text->clone());
                text->setDefaultFont(doc.defaultFont());
                std::vector<int> inner = *order;
                out << QString("%1 %2:").arg(n->endnote ? "endnote" : "footnote").arg(i + 1)
                    << rtfSummary(*text, &inner);
            }
    return out.join('\n');
}

// Text that carries the format of an object (a table cell's marker, a picture): every edit gives
// new text the look of what stands beside it, never its object.
std::string objectsOnText(const QTextDocument& doc) {
    std::string out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int obj = f.charFormat().objectType();
            const bool picture = f.text() == QString(f.length(), QChar::ObjectReplacementCharacter);
            if (obj != QTextFormat::NoObject && !(picture && obj == QTextFormat::ImageObject))
                out += "[" + f.text().toStdString() + " at " + std::to_string(f.position()) + "]";
        }
    return out;
}

// RTF has no table inside a table's cell and no page break inside a cell: its reader makes
// paragraphs of the one and passes over the other. Such documents keep their text.
bool rtfHoldsTheStructure(const QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextTable* t = QTextCursor(b).currentTable();
        if (!t) continue;
        if (b.blockFormat().boolProperty(TerProperty::PageBreakParagraph)) return false;
        for (QTextFrame* f = t->parentFrame(); f; f = f->parentFrame())
            if (qobject_cast<QTextTable*>(f)) return false;
    }
    return true;
}

// The characters of the text, without paragraph, cell and line ends.
QString letters(const QTextDocument& doc) {
    QString out;
    for (QChar c : doc.toPlainText())
        if (c != u'\n') out.append(c);
    return out;
}

class RoundTripTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        picture = dir.filePath("bild.png");
        ASSERT_TRUE(FormatTest::testImage(12, 9, QColor(30, 140, 90)).save(picture));
        TerDialogHost::setChooseFile(
            [this](QWidget*, const QString&, const QStringList&) { return picture; });
        TerDialogHost::setShowMessage([](QWidget*, const QString&, TerDialogHost::MessageKind) {});
    }
    void TearDown() override {
        TerDialogHost::setChooseFile(nullptr);
        TerDialogHost::setShowMessage(nullptr);
        ViewTest::TearDown();
    }

    int end() const { return h()->model()->endPosition(); }

    // One random edit; what it did is added to the log.
    void step(std::mt19937& rng, std::string* log) {
        auto pick = [&rng](int n) { return int(rng() % unsigned(std::max(n, 1))); };
        static const char* const words[] = {"Hallo", "Welt",   "Haus", "der",  "gro\xDF",  "sch\xF6n",
                                            "und",   "Garten", "z.B",  "Hund", "\xC4pfel", "ist"};
        const std::string word = words[pick(int(std::size(words)))];
        switch (pick(20)) {
        case 0:
        case 1:
        case 2: {
            // Qt's test keys know only ASCII letters; umlauts come in through the bars and the API.
            static const char* const keys[] = {"Hallo", "Welt", "Haus", "der", "und", "Garten", "z.B", "ist"};
            std::string typed = keys[pick(int(std::size(keys)))];
            if (pick(2)) typed += pick(3) ? " " : ". ";
            *log += "type '" + typed + "'; ";
            Type(typed.c_str());
            break;
        }
        case 3:
            *log += "enter; ";
            Key(Qt::Key_Return);
            break;
        case 4:
            *log += "backspace; ";
            Key(Qt::Key_Backspace);
            break;
        case 5:
            *log += "delete; ";
            Key(Qt::Key_Delete);
            break;
        case 6:
        case 7:
        case 8: {
            // A click on a word of the following, similar or preceding words' bar.
            const int bar = pick(3);
            *log += "bar" + std::to_string(bar) + " '" + word + "'; ";
            view->InsertWord(word, bar == 0 ? 1 : 0, bar == 1 ? 1 : 0, 0, 0, 1, 0, 0, 1);
            break;
        }
        case 9:
            // A completion accepted with the blank key.
            *log += "complete '" + word + "'; ";
            view->InsertWord(word, 1, 0, 0, 1, 1, 1, 1, 1);
            break;
        case 10: {
            // Engine codes (paragraph end, line break, page break, optional and non-breaking
            // hyphen), a NUL and other control characters.
            static const std::string raw[] = {
                "\r", "a\tb", "\n", std::string("x\0y", 3), "\x0B", "\x06", "\x17", "\x0C", "\x81\x1B"};
            const int k = pick(int(std::size(raw)));
            *log += "api text " + std::to_string(k) + "; ";
            TerInsertTextAt(h(), raw[k], -1, -1, true);
            break;
        }
        case 11:
        case 12: {
            const int at = pick(end() + 1);
            *log += "caret " + std::to_string(at) + "; ";
            TerSetCaretPos(h(), at, -1, true);
            break;
        }
        case 13: {
            const int a = pick(end() + 1), b = pick(end() + 1);
            *log += "select " + std::to_string(a) + "-" + std::to_string(b) + " and type; ";
            QTextCursor c(h()->document());
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            h()->setTextCursor(c, true);
            Type(pick(2) ? "neu" : "x");
            break;
        }
        case 14: {
            const int rows = 1 + pick(3), cols = 1 + pick(3);
            *log += "table " + std::to_string(rows) + "x" + std::to_string(cols) + "; ";
            TerInsertTable(h(), rows, cols, true);
            break;
        }
        case 15:
            *log += "picture; ";
            TerExecuteCommand(h(), TER_CMD_INSERT_PICTURE);
            break;
        case 16: {
            const bool endnote = pick(2);
            *log += endnote ? "endnote; " : "footnote; ";
            const int at = h()->textCursor().position();
            if (TerExecuteCommand(h(), endnote ? TER_CMD_INSERT_ENDNOTE : TER_CMD_INSERT_FOOTNOTE))
                TerSetNoteText(h(), at, word);
            break;
        }
        case 17:
            *log += "tracking; ";
            TerExecuteCommand(h(), TER_CMD_TRACK_CHANGES);
            break;
        case 18: {
            const unsigned style = pick(2) ? TER_STYLE_BOLD : TER_STYLE_ITALIC;
            *log += "style " + std::to_string(style) + "; ";
            TerSetCharStyle(h(), style, pick(3) != 0, true);
            break;
        }
        default:
            *log += "undo; ";
            TerExecuteCommand(h(), TER_CMD_UNDO);
            break;
        }
    }

    std::optional<QByteArray> saved(TerEditor* e, int format) {
        if (!TerSetSaveFormat(e, format)) return std::nullopt;
        return TerGetDocumentBuffer(e);
    }

    // A native document opened with its control characters (but tabs) taken out.
    void openWithoutControls(const QByteArray& native, TerEditor* e) {
        ASSERT_TRUE(TerSetDocumentBuffer(e, native, "", 1));
        e->document()->setDefaultFont(font);
        QTextCursor c(e->document());
        for (int pos = e->document()->characterCount() - 1; pos >= 0; --pos) {
            const char16_t u = e->document()->characterAt(pos).unicode();
            if (u >= 0x20 || u == u'\t') continue;
            c.setPosition(pos);
            c.setPosition(pos + 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }

    QString picture;
    QFont font;
};

TEST_F(RoundTripTest, RandomEditsSaveAndOpenAgainInEveryFormat) {
    const QString seedDir = qEnvironmentVariable("TAVRIN_NATIVE_SEED_DIR");
    for (unsigned seed = 1; seed <= 10; ++seed) {
        TerSetDocumentBuffer(h(), QByteArray("\r"), nullptr, 1);
        if (TerGetCommandCheck(h(), TER_CMD_TRACK_CHANGES) == 8)
            TerExecuteCommand(h(), TER_CMD_TRACK_CHANGES);
        std::mt19937 rng(seed);
        std::string log;
        for (int i = 0; i < 30; ++i)
            step(rng, &log);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + log);
        const QString shown = summary(*h()->document());
        EXPECT_EQ(objectsOnText(*h()->document()), "");
        // A file holds no default font: the window that opens it gives its own.
        font = h()->document()->defaultFont();

        // The native document keeps everything, byte for byte when saved again.
        const std::optional<QByteArray> native = saved(h(), TER_FORMAT_NATIVE);
        ASSERT_TRUE(native.has_value());
        TerEditor back;
        ASSERT_TRUE(TerSetDocumentBuffer(&back, *native, "", 1));
        back.document()->setDefaultFont(font);
        EXPECT_EQ(summary(*back.document()).toStdString(), shown.toStdString());
        EXPECT_EQ(saved(&back, TER_FORMAT_NATIVE), native);
        if (!seedDir.isEmpty()) {
            QFile f(QDir(seedDir).filePath(QString("roundtrip-%1.td").arg(seed)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1, '\x01') + *native);
        }

        // RTF keeps the same text and formats but for the control characters, which it has no
        // place for.
        const std::optional<QByteArray> rtf = saved(h(), TER_FORMAT_RTF);
        ASSERT_TRUE(rtf.has_value());
        TerEditor fromRtf;
        ASSERT_TRUE(TerSetDocumentBuffer(&fromRtf, *rtf, "", 1));
        fromRtf.document()->setDefaultFont(font);
        TerEditor expected;
        openWithoutControls(*native, &expected);
        if (rtfHoldsTheStructure(*h()->document())) {
            EXPECT_EQ(rtfSummary(*fromRtf.document()).toStdString(),
                      rtfSummary(*expected.document()).toStdString());
        } else {
            EXPECT_EQ(letters(*fromRtf.document()).toStdString(),
                      letters(*expected.document()).toStdString());
        }

        // Text keeps only the text, and opens as text whatever the document held.
        const std::optional<QByteArray> text = saved(h(), TER_FORMAT_TEXT);
        ASSERT_TRUE(text.has_value());
        TerEditor fromText;
        ASSERT_TRUE(TerSetDocumentBuffer(&fromText, *text, "", 1));
        EXPECT_EQ(saved(&fromText, TER_FORMAT_TEXT), text);
    }
}

} // namespace
