// Shared by the document format tests: a document that uses everything the formats carry, and
// readable descriptions of runs, paragraphs and the whole document to compare.
#pragma once

#include "textproperties.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace FormatTest {

// A picture in the bytes of a file format ("PNG", "JPEG", ...).
inline QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

inline int twips(double px) {
    return int(std::lround(px * 15));
}

inline QString colorName(const QBrush& b) {
    return b.style() == Qt::NoBrush ? QString() : b.color().name();
}

// The properties of a character format that the formats carry, non-default ones only.
inline QString charInfo(const QTextCharFormat& f, const QString& defaultFamily = QString()) {
    QStringList out;
    const QStringList fam = f.fontFamilies().toStringList();
    const QString family = fam.isEmpty() ? defaultFamily : fam.first();
    if (!family.isEmpty()) out << "f=" + family;
    if (f.hasProperty(QTextFormat::FontPointSize)) out << QString("fs=%1").arg(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold) out << "b";
    if (f.fontItalic()) out << "i";
    if (f.boolProperty(TerProperty::DoubleUnderline))
        out << "uldb";
    else if (f.underlineStyle() == QTextCharFormat::SingleUnderline)
        out << "ul";
    else if (f.underlineStyle() != QTextCharFormat::NoUnderline)
        out << QString("ul%1").arg(int(f.underlineStyle()));
    if (f.fontStrikeOut()) out << "strike";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) out << "super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) out << "sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush)) out << "cf=" + colorName(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush)) out << "cb=" + colorName(f.background());
    if (f.hasProperty(QTextFormat::TextUnderlineColor)) out << "ulc=" + f.underlineColor().name();
    if (f.boolProperty(TerProperty::Hidden)) out << "hidden";
    if (f.boolProperty(TerProperty::Protected)) out << "protect";
    if (f.fontCapitalization() == QFont::AllUppercase) out << "caps";
    if (f.fontCapitalization() == QFont::SmallCaps) out << "scaps";
    if (f.hasProperty(QTextFormat::FontLetterSpacing))
        out << QString("expnd=%1").arg(twips(f.fontLetterSpacing()));
    if (f.hasProperty(QTextFormat::FontStretch)) out << QString("scale=%1").arg(f.fontStretch());
    if (f.isAnchor()) out << "link=" + f.anchorHref();
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        out << QString("image=%1x%2").arg(twips(img.width())).arg(twips(img.height()));
    }
    return out.join(' ');
}

inline QString blockInfo(const QTextBlock& b) {
    const QTextBlockFormat f = b.blockFormat();
    QStringList out;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out << "qc";
    else if (a & Qt::AlignRight)
        out << "qr";
    else if (a & Qt::AlignJustify)
        out << "qj";
    if (f.leftMargin()) out << QString("li=%1").arg(twips(f.leftMargin()));
    if (f.rightMargin()) out << QString("ri=%1").arg(twips(f.rightMargin()));
    if (f.textIndent()) out << QString("fi=%1").arg(twips(f.textIndent()));
    if (f.topMargin()) out << QString("sb=%1").arg(twips(f.topMargin()));
    if (f.bottomMargin()) out << QString("sa=%1").arg(twips(f.bottomMargin()));
    if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        out << QString("sl=%1%").arg(f.lineHeight());
    if (f.lineHeightType() == QTextBlockFormat::MinimumHeight)
        out << QString("sl>=%1").arg(twips(f.lineHeight()));
    if (f.lineHeightType() == QTextBlockFormat::FixedHeight)
        out << QString("sl=%1").arg(twips(f.lineHeight()));
    for (const QTextOption::Tab& t : f.tabPositions())
        out << QString("tab%1=%2").arg(int(t.type)).arg(twips(t.position));
    if (f.nonBreakableLines()) out << "keep";
    if (f.boolProperty(TerProperty::KeepWithNext)) out << "keepn";
    if (f.boolProperty(TerProperty::WidowControl)) out << "widctl";
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out << "pagebb";
    if (f.boolProperty(TerProperty::PageBreakParagraph)) out << "pagebreak";
    if (f.hasProperty(TerProperty::ParaBorders))
        out << QString("brdr=%1").arg(f.intProperty(TerProperty::ParaBorders), 0, 16);
    if (f.hasProperty(QTextFormat::BackgroundBrush)) out << "bg=" + colorName(f.background());
    if (const QTextList* l = b.textList())
        out << QString("list=%1/%2").arg(int(l->format().style())).arg(l->format().indent());
    return out.join(' ');
}

// The first fragment that contains the word.
inline QString runInfo(const QTextDocument& doc, const QString& word) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(word)) return charInfo(it.fragment().charFormat());
    return "<missing " + word + ">";
}

inline QString blockInfo(const QTextDocument& doc, const QString& word) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(word)) return blockInfo(b);
    return "<missing " + word + ">";
}

inline QString tableInfo(QTextTable* t) {
    QStringList out;
    out << QString("table %1x%2").arg(t->rows()).arg(t->columns());
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            QString s =
                QString("cell %1,%2 span %3x%4").arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan());
            const QTextCharFormat f = cell.format();
            if (f.hasProperty(QTextFormat::BackgroundBrush)) s += " bg=" + colorName(f.background());
            if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) s += " vmid";
            if (f.verticalAlignment() == QTextCharFormat::AlignBottom) s += " vbot";
            out << s;
        }
    return out.join('\n');
}

// Everything the RTF round trip must keep, one line per paragraph run and table.
inline QString describe(const QTextDocument& doc) {
    QStringList out;
    const QString family = doc.defaultFont().family();
    const QTextFrameFormat root = doc.rootFrame()->frameFormat();
    for (int p = TerProperty::PageWidth; p <= TerProperty::PagePaperCode; ++p)
        if (root.hasProperty(p))
            out << QString("page %1=%2").arg(p - TerProperty::PageWidth).arg(root.intProperty(p));
    QTextTable* lastTable = nullptr;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        if (QTextTable* t = c.currentTable(); t && t != lastTable) {
            out << tableInfo(t);
            lastTable = t;
        }
        out << "para [" + blockInfo(b) + "]";
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextCharFormat cf = f.charFormat();
            // The size that applies, written out or not.
            if (!cf.hasProperty(QTextFormat::FontPointSize))
                cf.setFontPointSize(doc.defaultFont().pointSizeF());
            const QString info = charInfo(cf, family);
            QString text = f.text();
            text.replace(QChar::ObjectReplacementCharacter, "<obj>");
            out << "  \"" + text + "\" " + info;
        }
    }
    return out.join('\n');
}

inline QImage testImage(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawLine(0, 0, w - 1, h - 1);
    return img;
}

// A document with every kind of content and format the formats carry.
inline void fillRichDocument(QTextDocument* doc) {
    doc->clear();
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setProperty(TerProperty::PageWidth, 16838);
    root.setProperty(TerProperty::PageHeight, 11906);
    root.setProperty(TerProperty::PageMarginLeft, 1134);
    root.setProperty(TerProperty::PageMarginRight, 1000);
    root.setProperty(TerProperty::PageMarginTop, 1417);
    root.setProperty(TerProperty::PageMarginBottom, 900);
    root.setProperty(TerProperty::PageOrientation, 2);
    root.setProperty(TerProperty::PagePaperCode, 9);
    doc->rootFrame()->setFrameFormat(root);

    QTextCursor c(doc);
    auto fmt = [](auto setup) {
        QTextCharFormat f;
        setup(f);
        return f;
    };
    QTextBlockFormat b0;
    b0.setAlignment(Qt::AlignHCenter);
    b0.setTopMargin(8);
    b0.setBottomMargin(4);
    c.setBlockFormat(b0);
    c.insertText("Titel ", fmt([](QTextCharFormat& f) {
                     f.setFontFamilies({"DejaVu Serif"});
                     f.setFontPointSize(18);
                     f.setFontWeight(QFont::Bold);
                 }));
    c.insertText("kursiv", fmt([](QTextCharFormat& f) { f.setFontItalic(true); }));

    QTextBlockFormat b1;
    b1.setLeftMargin(48);
    b1.setRightMargin(24);
    b1.setTextIndent(-16);
    b1.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    b1.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                        QTextOption::Tab(192, QTextOption::RightTab),
                        QTextOption::Tab(288, QTextOption::CenterTab)});
    b1.setNonBreakableLines(true);
    b1.setProperty(TerProperty::KeepWithNext, true);
    b1.setProperty(TerProperty::WidowControl, true);
    b1.setProperty(TerProperty::ParaBorders, 0x10 | 0x20);
    b1.setBackground(QColor(0xEE, 0xEE, 0xCC));
    c.insertBlock(b1);
    c.insertText("unterstrichen", fmt([](QTextCharFormat& f) { f.setFontUnderline(true); }));
    c.insertText("\tdoppelt", fmt([](QTextCharFormat& f) {
                     f.setFontUnderline(true);
                     f.setProperty(TerProperty::DoubleUnderline, true);
                 }));
    c.insertText(" durch", fmt([](QTextCharFormat& f) { f.setFontStrikeOut(true); }));
    c.insertText(" hoch",
                 fmt([](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
    c.insertText(" tief",
                 fmt([](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
    c.insertText(" rot", fmt([](QTextCharFormat& f) {
                     f.setForeground(QColor(200, 0, 0));
                     f.setBackground(QColor(255, 255, 0));
                 }));
    c.insertText(" verborgen", fmt([](QTextCharFormat& f) { f.setProperty(TerProperty::Hidden, true); }));
    c.insertText(" geschützt", fmt([](QTextCharFormat& f) { f.setProperty(TerProperty::Protected, true); }));
    c.insertText(" kapitälchen", fmt([](QTextCharFormat& f) { f.setFontCapitalization(QFont::SmallCaps); }));
    c.insertText(" gross", fmt([](QTextCharFormat& f) { f.setFontCapitalization(QFont::AllUppercase); }));
    c.insertText(" weit", fmt([](QTextCharFormat& f) {
                     f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                     f.setFontLetterSpacing(2);
                     f.setFontStretch(150);
                 }));
    c.insertText(
        QString::fromUtf8(" Zeichen: \u20AC \u03A9 \U0001F600 a\u00A0b c\u00ADd e\u2011f g\u2028h {x}\\y"),
        QTextCharFormat());

    QTextBlockFormat b2;
    b2.setAlignment(Qt::AlignJustify);
    b2.setProperty(TerProperty::PageBreakParagraph, true);
    b2.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    c.insertBlock(b2, QTextCharFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://example.org/a?b=1");
    link.setProperty(TerProperty::LinkTarget, QString("https://example.org/a?b=1"));
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    c.insertText("Verweis", link);
    c.insertText(" danach ", QTextCharFormat());
    doc->addResource(QTextDocument::ImageResource, QUrl("bild1"), testImage(20, 10, QColor(10, 200, 30)));
    QTextImageFormat img;
    img.setName("bild1");
    img.setWidth(40);
    img.setHeight(20);
    c.insertImage(img);

    QTextBlockFormat b3;
    b3.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(b3, QTextCharFormat());
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    c.insertText("Punkt eins");
    c.insertBlock();
    c.insertText("Punkt zwei");
    QTextBlockFormat plain;
    c.insertBlock(plain);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListLowerAlpha);
    numbers.setIndent(2);
    c.createList(numbers);
    c.insertText("Nummer a");

    c.insertBlock(plain);
    c.setBlockFormat(plain);
    c.insertText("Vor der Tabelle");
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellPadding(4);
    tf.setCellSpacing(0);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                  QTextLength(QTextLength::FixedLength, 150),
                                  QTextLength(QTextLength::FixedLength, 120)});
    QTextTable* t = c.insertTable(3, 3, tf);
    t->mergeCells(0, 0, 1, 2);
    t->mergeCells(1, 2, 2, 1);
    const char* texts[3][3] = {{"A1", nullptr, "C1"}, {"A2", "B2", "C2"}, {"A3", "B3", nullptr}};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            if (!texts[r][col]) continue;
            QTextTableCell cell = t->cellAt(r, col);
            if (cell.row() != r || cell.column() != col) continue;
            QTextCursor cc = cell.firstCursorPosition();
            cc.insertText(texts[r][col]);
        }
    {
        QTextTableCell cell = t->cellAt(1, 0);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setBackground(QColor(0xCC, 0xDD, 0xFF));
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cell.setFormat(cf);
        QTextCursor cc = cell.lastCursorPosition();
        cc.insertBlock();
        cc.insertText("zweiter Absatz", fmt([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
    }
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertText("Nach der Tabelle");
    c.insertBlock(plain, QTextCharFormat());
}

} // namespace FormatTest
