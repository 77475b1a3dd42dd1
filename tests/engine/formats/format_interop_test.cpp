// The engine's half of the LibreOffice exchange check (tests/interop/rtf_libreoffice.sh): writes
// sample RTF with the text it must show, and reads RTF that LibreOffice wrote. Without the
// script's folders in the environment there is nothing to exchange with, and the tests skip.
#include "format_testutil.h"
#include "formats/revisionmarks.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Paragraphs only, so that any program's text export has one line per paragraph.
void fillTextSample(QTextDocument* doc) {
    QTextCursor c(doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat colour;
    colour.setForeground(QColor(200, 0, 0));
    colour.setFontPointSize(16);
    c.insertText("Tavrin Desk ", bold);
    c.insertText(QString::fromUtf8("schreibt Grüße, „Anführungen“ und € – auch Ω und 😀."));
    c.insertBlock();
    c.insertText("Farbig und gross", colour);
    c.insertText(" und {Klammern} mit \\ Rückstrich");
    c.insertBlock();
    c.insertBlock();
    c.insertText("Nach einer Leerzeile");
}

QString readUtf8(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(FormatInterop, WritesSamples) {
    const QString out = qEnvironmentVariable("TAVRIN_INTEROP_OUT");
    if (out.isEmpty()) GTEST_SKIP() << "TAVRIN_INTEROP_OUT not set";
    QTextDocument text;
    fillTextSample(&text);
    ASSERT_TRUE(writeFile(out + "/text.rtf", RtfWriter::write(&text)));
    ASSERT_TRUE(writeFile(out + "/text.expected.txt", text.toPlainText().toUtf8() + "\n"));
    QTextDocument rich;
    FormatTest::fillRichDocument(&rich);
    ASSERT_TRUE(writeFile(out + "/rich.rtf", RtfWriter::write(&rich)));
    // Two tracked changes by two writers: one insertion, one deletion.
    QTextDocument tracked;
    QTextCursor c(&tracked);
    QTextCharFormat inserted, deleted;
    RevisionMarks::setInserted(&inserted, "Anna Berg",
                               RevisionMarks::packTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30))));
    RevisionMarks::setDeleted(&deleted, QString::fromUtf8("J\xC3\xB6rg M\xC3\xBCller"),
                              RevisionMarks::packTime(QDateTime(QDate(2024, 3, 6), QTime(9, 15))));
    c.insertText("Der ");
    c.insertText("neue ", inserted);
    c.insertText("Text ist ", QTextCharFormat());
    c.insertText("alte ", deleted);
    c.insertText("gut.", QTextCharFormat());
    // A deleted paragraph end, a new one, a word made bold and a comment.
    QTextBlockFormat endDeleted, endInserted;
    RevisionMarks::setEndDeleted(&endDeleted, QString::fromUtf8("J\xC3\xB6rg M\xC3\xBCller"),
                                 RevisionMarks::packTime(QDateTime(QDate(2024, 3, 6), QTime(9, 15))));
    RevisionMarks::setEndInserted(&endInserted, "Anna Berg",
                                  RevisionMarks::packTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30))));
    c.setBlockFormat(endDeleted);
    c.insertBlock(endInserted);
    c.insertText("Zweiter Absatz mit ");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    RevisionMarks::setFormatChanged(&bold, "Anna Berg",
                                    RevisionMarks::packTime(QDateTime(QDate(2024, 3, 5), QTime(14, 31))),
                                    RevisionMarks::formatOf(QTextCharFormat()));
    c.insertText("fettem", bold);
    c.insertText(" Wort ", QTextCharFormat());
    QTextCharFormat commented;
    commented.setProperty(TerProperty::CommentId, 1);
    commented.setProperty(TerProperty::CommentText, QString::fromUtf8("Stimmt das?"));
    commented.setProperty(TerProperty::CommentAuthor, "Anna Berg");
    c.insertText("und Kommentar", commented);
    c.insertBlock(QTextBlockFormat());
    c.insertText("Dritter Absatz.", QTextCharFormat());
    ASSERT_TRUE(writeFile(out + "/tracked.rtf", RtfWriter::write(&tracked)));
}

TEST(FormatInterop, ReadsForeignRtf) {
    const QString in = qEnvironmentVariable("TAVRIN_INTEROP_IN");
    if (in.isEmpty()) GTEST_SKIP() << "TAVRIN_INTEROP_IN not set";
    QFile f(in + "/text.rtf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, f.readAll()));
    const QString expected = readUtf8(in + "/text.expected.txt").trimmed();
    EXPECT_EQ(doc.toPlainText().trimmed().toStdString(), expected.toStdString());
    QTextDocument sample;
    fillTextSample(&sample);
    EXPECT_EQ(FormatTest::runInfo(doc, "Tavrin").contains(" b"), true)
        << FormatTest::runInfo(doc, "Tavrin").toStdString();
    EXPECT_TRUE(FormatTest::runInfo(doc, "Farbig").contains("cf=#c80000"));
}

// Loads every RTF file of a folder and saves it again into another, for comparing what
// LibreOffice sees in both (tests/interop/rtf_frames.sh).
TEST(FormatInterop, ResavesRtfFiles) {
    const QString in = qEnvironmentVariable("TAVRIN_INTEROP_RESAVE_IN");
    const QString out = qEnvironmentVariable("TAVRIN_INTEROP_RESAVE_OUT");
    if (in.isEmpty() || out.isEmpty()) GTEST_SKIP() << "TAVRIN_INTEROP_RESAVE_IN/OUT not set";
    const QStringList names = QDir(in).entryList({"*.rtf"}, QDir::Files, QDir::Name);
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile f(in + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QTextDocument doc;
        ASSERT_TRUE(RtfReader::read(&doc, f.readAll()));
        ASSERT_TRUE(writeFile(out + "/" + name, RtfWriter::write(&doc)));
    }
}

TEST(FormatInterop, ReadsForeignChanges) {
    const QString path = qEnvironmentVariable("TAVRIN_INTEROP_TRACKED");
    if (path.isEmpty()) GTEST_SKIP() << "TAVRIN_INTEROP_TRACKED not set";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, f.readAll()));
    QStringList changes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (RevisionMarks::isInserted(cf))
                changes << "+" + RevisionMarks::insertAuthor(cf) + ":" + it.fragment().text();
            if (RevisionMarks::isDeleted(cf))
                changes << "-" + RevisionMarks::deleteAuthor(cf) + ":" + it.fragment().text();
        }
    EXPECT_EQ(changes.join("|").toStdString(), "+Anna Berg:neue |-J\xC3\xB6rg M\xC3\xBCller:alte ");
}

} // namespace
