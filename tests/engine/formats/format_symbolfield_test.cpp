// A symbol field is written as its plain character, which every reader shows once, after a mark
// that brings the field back when the engine reads it again.
#include "formats/documentformats.h"
#include "textproperties.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

void load(QTextDocument* doc, const QByteArray& bytes) {
    DocumentFormats::Format f;
    ASSERT_TRUE(DocumentFormats::load(doc, bytes, &f));
}

// The body's text with each field's characters bracketed by its instruction.
QString fieldsOf(const QTextDocument& doc) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString inst = f.charFormat().stringProperty(TerProperty::FieldInstruction);
            out += inst.isEmpty() ? f.text() : "[" + inst + ":" + f.text() + "]";
        }
        out += u'|';
    }
    return out;
}

TEST(FormatSymbolField, ShownOnceByOtherReadersAndKeptAsAField) {
    const struct {
        const char* name;
        QByteArray rtf;
        QString fields;
    } cases[] = {
        {"field with a result in the symbol font",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\pard A{\\field{\\*\\fldinst SYMBOL 183 \\\\f "
         "\"Symbol\" "
         "\\\\s 12}{\\fldrslt{\\f1 \\'b7}}}B\\par}",
         QString::fromUtf8("A[SYMBOL 183 \\f \"Symbol\" \\s 12:•]B|")},
        {"two fields side by side",
         "{\\rtf1\\pard {\\field{\\*\\fldinst SYMBOL 169}{\\fldrslt x}}{\\field{\\*\\fldinst SYMBOL "
         "169}{\\fldrslt "
         "x}}\\par}",
         QString::fromUtf8("[SYMBOL 169:©©]|")},
        {"field without a result", "{\\rtf1\\pard A{\\field{\\*\\fldinst SYMBOL 0x41 \\\\u}}\\par}",
         "A[SYMBOL 0x41 \\u:A]|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        load(&doc, c.rtf);
        EXPECT_EQ(fieldsOf(doc), c.fields);
        for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
            QByteArray bytes;
            ASSERT_TRUE(DocumentFormats::save(&doc, via, &bytes));
            if (via == DocumentFormats::Rtf) {
                // No field for others to take the character from a second time.
                EXPECT_FALSE(bytes.contains("\\fldinst")) << bytes.constData();
                EXPECT_FALSE(bytes.contains("\\fldrslt")) << bytes.constData();
            }
            QTextDocument back;
            load(&back, bytes);
            EXPECT_EQ(fieldsOf(back), c.fields) << (via == DocumentFormats::Rtf ? "rtf" : "native");
        }
    }
}

// The mark claims only the character its instruction names, and only in its own paragraph.
TEST(FormatSymbolField, AMarkBeforeOtherTextTakesNothing) {
    const struct {
        const char* name;
        QByteArray rtf;
        QString fields;
    } cases[] = {
        {"another character", "{\\rtf1\\pard A{\\*\\tdsymbolfield SYMBOL 169}xyz\\par}", "Axyz|"},
        {"the named character", "{\\rtf1\\pard A{\\*\\tdsymbolfield SYMBOL 169}\\'a9yz\\par}",
         QString::fromUtf8("A[SYMBOL 169:©]yz|")},
        {"at the paragraph's end", "{\\rtf1\\pard A{\\*\\tdsymbolfield SYMBOL 65}\\par\\pard A\\par}",
         "A|A|"},
        {"damaged instruction", "{\\rtf1\\pard A{\\*\\tdsymbolfield SYMBOL}B\\par}", "AB|"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        EXPECT_EQ(fieldsOf(doc), c.fields) << c.name;
    }
}

} // namespace
