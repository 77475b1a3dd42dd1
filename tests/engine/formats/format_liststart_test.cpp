// A list keeps the number it starts at through both savers. Qt 6.4 numbers every list from 1, so
// the start is kept for saving (Qt numbers from it from 6.6 on).
#include "formats/documentformats.h"
#include "textproperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

void load(QTextDocument* doc, const QByteArray& bytes) {
    DocumentFormats::Format f;
    ASSERT_TRUE(DocumentFormats::load(doc, bytes, &f));
}

// The start of each paragraph's list, "-" for a paragraph outside lists, "1" where none is kept.
QString starts(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList* l = b.textList();
        out << (!l ? QString("-")
                : l->format().hasProperty(TerProperty::ListStart)
                    ? QString::number(l->format().intProperty(TerProperty::ListStart))
                    : QString("1"));
    }
    return out.join(u' ');
}

QByteArray listTable(const QByteArray& levelExtra, const QByteArray& overrideExtra = {}) {
    return "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0" + levelExtra +
           "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 "
           "?;}"
           "{\\levelnumbers;}}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7" +
           overrideExtra +
           "\\ls1}}\\pard\\ls1 Eins\\par\\pard\\ls1 Zwei\\par\\pard\\ls1\\ilvl1 Punkt\\par\\pard Text\\par}";
}

TEST(FormatListStart, ListsKeepTheirStartThroughBothSavers) {
    const struct {
        const char* name;
        QByteArray rtf;
        QString starts;
    } cases[] = {
        {"level starting at 5", listTable("\\levelstartat5"), "5 5 1 -"},
        {"level starting at 0", listTable("\\levelstartat0"), "0 0 1 -"},
        {"level without a start", listTable(""), "1 1 1 -"},
        {"override with a start of its own",
         listTable("\\levelstartat5", "\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}"),
         "3 3 1 -"},
        {"old-style numbering from 4",
         "{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart4{\\pntxta .}}Vier\\par"
         "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart4{\\pntxta .}}Fuenf\\par\\pard Text\\par}",
         "4 4 -"},
        {"damaged start", listTable("\\levelstartat99999999"), "32767 32767 1 -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        load(&doc, c.rtf);
        EXPECT_EQ(starts(doc), c.starts);
        for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
            QByteArray bytes;
            ASSERT_TRUE(DocumentFormats::save(&doc, via, &bytes));
            QTextDocument back;
            load(&back, bytes);
            EXPECT_EQ(starts(back), c.starts) << (via == DocumentFormats::Rtf ? "rtf" : "native");
        }
    }
}

// The text of the items stays as Qt numbers them: no number is written into the text.
TEST(FormatListStart, TheStartAddsNoTextToTheItems) {
    QTextDocument doc;
    load(&doc, listTable("\\levelstartat5"));
    EXPECT_EQ(doc.toPlainText(), "Eins\nZwei\nPunkt\nText");
}

} // namespace
