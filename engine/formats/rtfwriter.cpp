/*
 * Turns a QTextDocument into RTF bytes. write() extracts a FormatModel::Document, and a Writer
 * walks it once. run() first collects every font, colour and revision author that the body,
 * headers, footers and notes use, so their table indices exist. It then writes the page setup,
 * headers/footers and body into a separate buffer, and finally puts the font, colour, revision and
 * list tables in front of it. flow, table, paragraph and runs recurse through the content and
 * share four pieces of state: out_ (swapped with other buffers at times), comment_ (the open
 * comment range), frameWords_ (words repeated on each paragraph of a positioned frame) and
 * symbolRun_ (set per run for text()).
 */
#include "formats/rtfwriter.h"

#include "formats/cp1252.h"
#include "formats/documentparts.h"
#include "formats/formatmodel.h"
#include "formats/picturedata.h"
#include "formats/revisionmarks.h"
#include "formats/symbolfonts.h"
#include "textproperties.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QTextDocument>
#include <QTextLength>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace RtfWriter {
namespace {

using FormatModel::Cell;
using FormatModel::Document;
using FormatModel::Item;
using FormatModel::Paragraph;
using FormatModel::Run;
using FormatModel::Table;

// One pixel becomes 15 twips; at 1440 twips to the inch, that is 96 pixels to the inch.
constexpr int kTwipsPerPixel = 15;
// Text width used for tables without fixed column widths when the page setup says nothing:
// A4 less 2.5 cm margins on both sides.
constexpr int kDefaultTextWidth = 11906 - 2 * 1418;

// Rounds half away from zero: 2.5 px is 37.5 twips and gives 38, and -1.5 px gives -23.
int twips(double px) {
    return int(std::lround(px * kTwipsPerPixel));
}

// Holds the state of one export. write() builds a new Writer for each call and calls run() on it.
// The indices that font(), color() and revAuthor() hand out while the body is written are the ones
// the tables at the front give to those entries.
class Writer {
public:
    // The model is moved in and owned by the Writer, so the pointers into it that run() stores in
    // images_ and notes_ stay valid for the whole export.
    Writer(const QTextDocument* doc, Document model) : doc_(doc), m_(std::move(model)) {}

    QByteArray run();

private:
    // Used only for the default font: its family becomes font 0, and its point size is used for
    // runs that have no size of their own.
    const QTextDocument* doc_;
    Document m_;
    // Every word() and text() call appends here. run() and paragraphFrame() swap it with another
    // buffer for a while to gather output separately.
    QByteArray out_;
    // Position in the list is the \f number. run() adds the document's default family first, so
    // \deff0 names it.
    QStringList fonts_;
    // Every other entry is a distinct RGB colour, and its position is the number used by \cf,
    // \cb-style words and \brdrcf. run() pushes the invalid colour for entry 0.
    std::vector<QColor> colors_; // index 0 is "automatic"
    // Authors of tracked changes; index 0 is the "Unknown" that readers expect first.
    QStringList revAuthors_{QStringLiteral("Unknown")};
    // Linear search; a name not seen before is appended. The returned index is what \revauth,
    // \revauthdel and \crauth refer to in \revtbl.
    int revAuthor(const QString& name) {
        int i = int(revAuthors_.indexOf(name));
        if (i < 0) {
            i = int(revAuthors_.size());
            revAuthors_.append(name);
        }
        return i;
    }
    // Points into m_.images by image name; image() looks pictures up here.
    QHash<QString, const QImage*> images_;
    // The encoded bytes each picture was loaded from, by image name, when the model has them.
    QHash<QString, QByteArray> sources_;
    bool symbolRun_ = false; // the text being written is in a symbol font
    // Note id to note. note() sets an entry to null once its note is written, while runText()
    // still finds the key to tell a real reference mark.
    std::map<int, const FormatModel::Note*> notes_;
    // paraProps() appends this to every paragraph. paragraphFrame() sets it and clears it
    // afterwards, and note() stashes it while a note's text is written.
    QByteArray frameWords_; // the positioned frame of the paragraphs being written
    // The comment whose range is open: its id in the document, the format that carries it and the
    // number its range has in the file
    struct OpenComment {
        // 0 means no range is open; closeComment() then does nothing.
        int id = 0;
        QTextCharFormat format;
        // Numbers start at 1 and go up through the whole file, notes included, so each
        // \atrfstart/\atrfend pair and its \atnref match.
        int tag = 0;
    } comment_;
    int commentTags_ = 0;
    void openComment(const QTextCharFormat& f);
    void closeComment();
    // The comment of a run, 0 none.
    static int commentOf(const Run& r) {
        // Pictures never carry a comment, and a negative id counts as none.
        return r.format.isImageFormat() ? 0 : std::max(r.format.intProperty(TerProperty::CommentId), 0);
    }

    // Same scheme as revAuthor(): first-seen order, and the index is the \f number.
    int font(const QString& family) {
        int i = int(fonts_.indexOf(family));
        if (i < 0) {
            i = int(fonts_.size());
            fonts_.append(family);
        }
        return i;
    }
    // An invalid colour is entry 0, "automatic". A valid one is compared by rgb(), which ignores
    // alpha, so two colours that differ only in transparency share one entry. The search starts at
    // 1 because entry 0 has no colour to compare.
    int color(const QColor& c) {
        if (!c.isValid()) return 0;
        const QColor rgb = c.toRgb();
        for (size_t i = 1; i < colors_.size(); ++i)
            if (colors_[i].rgb() == rgb.rgb()) return int(i);
        colors_.push_back(rgb);
        return int(colors_.size() - 1);
    }
    // A missing property or a brush of Qt::NoBrush gives an invalid colour, which color() turns
    // into 0, so the caller writes no word.
    static QColor brushColor(const QTextFormat& f, int prop) {
        if (!f.hasProperty(prop)) return QColor();
        const QBrush b = f.brushProperty(prop);
        return b.style() == Qt::NoBrush ? QColor() : b.color();
    }
    // A cell border without a colour of its own is read as black: a black one is written without,
    // so that a file saved again comes out the same.
    static QColor borderColor(const QTextFormat& f, int prop) {
        const QColor c = brushColor(f, prop);
        return c.isValid() && c.rgb() == QColor(Qt::black).rgb() ? QColor() : c;
    }

    // Writes only the control word, and the number right after it. The caller has to end a run of
    // words with a space before plain text follows, as charProps() and paraProps() do.
    void word(const char* w) { out_.append('\\').append(w); }
    void word(const char* w, qint64 v) { out_.append('\\').append(w).append(QByteArray::number(v)); }

    void text(QStringView s);
    void runText(const Run& r);
    void note(int id);
    void textBox(const FormatModel::Frame& f, bool inTable);
    void paragraphFrame(const FormatModel::Frame& f);
    void charProps(const QTextCharFormat& f);
    void paraProps(const Paragraph& p, bool inTable);
    void paragraph(const Paragraph& p, bool inTable, const char* end, bool commentGoesOn = false);
    // The paragraph mark's character format: the paragraph's, with the marks of its end.
    static QTextCharFormat markFormat(const Paragraph& p);
    void runs(const std::vector<Run>& runs);
    void image(const Run& r);
    void flow(const std::vector<Item>& items);
    void table(const Table& t);
    struct CellParagraph {
        const Paragraph* paragraph;
        std::vector<const FormatModel::Frame*> boxes; // text boxes anchored in it
    };
    void flatten(const std::vector<Item>& items, std::vector<CellParagraph>* out,
                 std::vector<const FormatModel::Frame*>* boxes);
    void collect(const std::vector<Item>& items);
    void collectChar(const QTextCharFormat& f);
    int textWidth() const;
};

void Writer::text(QStringView s) {
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'\\':
            out_.append("\\\\");
            continue;
        case u'{':
            out_.append("\\{");
            continue;
        case u'}':
            out_.append("\\}");
            continue;
        case u'\t':
            out_.append("\\tab ");
            continue;
        case 0x2028:
            out_.append("\\line ");
            continue;
        case 0x00A0:
            out_.append("\\~");
            continue;
        case 0x00AD:
            out_.append("\\-");
            continue;
        case 0x2011:
            out_.append("\\_");
            continue;
        case QChar::ObjectReplacementCharacter:
            continue;
        default:
            break;
        }
        // Any other character below U+0020 is skipped: tab and the line separator were handled
        // above.
        if (c < 0x20) continue;
        if (c < 0x80) {
            out_.append(char(c));
            continue;
        }
        unsigned char b;
        // A symbol font's bytes are its own characters: text in it goes as Unicode.
        if (!symbolRun_ && Cp1252::fromUnicode(c, &b) && !(b >= 0x80 && b <= 0x9F && c < 0x100)) {
            static const char hex[] = "0123456789abcdef";
            out_.append("\\'").append(hex[b >> 4]).append(hex[b & 15]);
        } else {
            // One \u per UTF-16 unit, signed as RTF wants it, with '?' for readers without Unicode.
            out_.append("\\u").append(QByteArray::number(int(qint16(c)))).append('?');
        }
    }
}

// Registers the first font family, the text and background colours, the underline colour and any
// revision authors that charProps() will ask for, so their indices exist before the body is
// written.
void Writer::collectChar(const QTextCharFormat& f) {
    const QStringList fam = f.fontFamilies().toStringList();
    if (!fam.isEmpty()) font(fam.first());
    color(brushColor(f, QTextFormat::ForegroundBrush));
    color(brushColor(f, QTextFormat::BackgroundBrush));
    if (f.hasProperty(QTextFormat::TextUnderlineColor)) color(f.underlineColor());
    if (RevisionMarks::isInserted(f)) revAuthor(RevisionMarks::insertAuthor(f));
    if (RevisionMarks::isDeleted(f)) revAuthor(RevisionMarks::deleteAuthor(f));
}

// Walks paragraphs, table cells (backgrounds, border colours, content) and frames recursively. It
// mirrors the lookups that paraProps(), charProps() and table() make.
void Writer::collect(const std::vector<Item>& items) {
    for (const Item& it : items) {
        switch (it.kind) {
        case Item::ParagraphItem:
            collectChar(it.paragraph.charFormat);
            color(brushColor(it.paragraph.format, QTextFormat::BackgroundBrush));
            for (const Run& r : it.paragraph.runs)
                collectChar(r.format);
            break;
        case Item::TableItem:
            for (const Cell& c : it.table.cells) {
                color(brushColor(c.format, QTextFormat::BackgroundBrush));
                for (int prop :
                     {QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellBottomBorderBrush,
                      QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellRightBorderBrush})
                    color(borderColor(c.format, prop));
                collect(c.content);
            }
            break;
        case Item::FrameItem:
            collect(it.frame.content);
            break;
        }
    }
}

// Writes a whole character format from scratch. \f and \fs are always written, so each run's group
// stands on its own. Every other word appears only when its property is set, and a space ends the
// words.
void Writer::charProps(const QTextCharFormat& f) {
    if (RevisionMarks::isFormatChanged(f)) {
        // The author and time of a format change, and the formatting it replaced; first, so that
        // no text follows the group.
        word("crauth", revAuthor(RevisionMarks::formatAuthor(f)));
        if (const int t = f.intProperty(TerProperty::RevisionFormatTime)) word("crdate", t);
        QTextCharFormat old;
        RevisionMarks::applyFormat(&old, RevisionMarks::oldFormat(f));
        // The replaced format is written by a recursive call on a fresh format that holds only the
        // old properties, inside an ignorable destination, with \plain resetting first.
        out_.append("{\\*\\oldcprops\\plain");
        charProps(old);
        out_.append('}');
    }
    const QStringList fam = f.fontFamilies().toStringList();
    word("f", fam.isEmpty() ? 0 : font(fam.first()));
    // \fs counts half-points: 10.5 pt gives 21. A size of 0 or below falls back to 24, that is 12
    // pt.
    const double pt =
        f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc_->defaultFont().pointSizeF();
    word("fs", pt > 0 ? std::lround(pt * 2) : 24);
    // Any weight from DemiBold (600) upward counts as bold.
    if (f.fontWeight() >= QFont::DemiBold) word("b");
    if (f.fontItalic()) word("i");
    if (f.fontStrikeOut()) word("strike");
    if (f.boolProperty(TerProperty::DoubleUnderline)) {
        word("uldb");
    } else {
        switch (f.underlineStyle()) {
        case QTextCharFormat::NoUnderline:
            break;
        case QTextCharFormat::DotLine:
            word("uld");
            break;
        case QTextCharFormat::DashUnderline:
            word("uldash");
            break;
        case QTextCharFormat::DashDotLine:
        case QTextCharFormat::DashDotDotLine:
            word("uldashd");
            break;
        case QTextCharFormat::WaveUnderline:
        case QTextCharFormat::SpellCheckUnderline:
            word("ulwave");
            break;
        default:
            word("ul");
            break;
        }
    }
    if (f.hasProperty(QTextFormat::TextUnderlineColor)) {
        if (const int c = color(f.underlineColor())) word("ulc", c);
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) word("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) word("sub");
    if (const int c = color(brushColor(f, QTextFormat::ForegroundBrush))) word("cf", c);
    if (const int c = color(brushColor(f, QTextFormat::BackgroundBrush))) word("chcbpat", c);
    if (f.boolProperty(TerProperty::Hidden)) word("v");
    if (f.boolProperty(TerProperty::Protected)) word("protect");
    if (RevisionMarks::isInserted(f)) {
        word("revised");
        word("revauth", revAuthor(RevisionMarks::insertAuthor(f)));
        if (const int t = f.intProperty(TerProperty::RevisionInsertTime)) word("revdttm", t);
    }
    if (RevisionMarks::isDeleted(f)) {
        word("deleted");
        word("revauthdel", revAuthor(RevisionMarks::deleteAuthor(f)));
        if (const int t = f.intProperty(TerProperty::RevisionDeleteTime)) word("revdttmdel", t);
    }
    if (f.boolProperty(TerProperty::Boxed)) {
        word("chbrdr");
        word("brdrs");
        word("brdrw", 10);
    }
    if (f.hasProperty(QTextFormat::FontCapitalization)) {
        if (f.fontCapitalization() == QFont::AllUppercase) word("caps");
        if (f.fontCapitalization() == QFont::SmallCaps) word("scaps");
    }
    // Only absolute spacing is written, converted from pixels: 2 px gives \expndtw30. Percentage
    // spacing is dropped.
    if (f.hasProperty(QTextFormat::FontLetterSpacing) &&
        f.fontLetterSpacingType() == QFont::AbsoluteSpacing && f.fontLetterSpacing() != 0)
        word("expndtw", twips(f.fontLetterSpacing()));
    // Stretch is a percentage; 0 and 100 are left out since they change nothing.
    if (f.hasProperty(QTextFormat::FontStretch) && f.fontStretch() > 0 && f.fontStretch() != 100)
        word("charscalex", f.fontStretch());
    out_.append(' ');
}

// \pard first resets every paragraph property, so the words that follow are all the paragraph has.
// Centre is checked before right and justify, and left is written as nothing.
void Writer::paraProps(const Paragraph& p, bool inTable) {
    const QTextBlockFormat& b = p.format;
    word("pard");
    if (inTable) word("intbl");
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        word("qc");
    else if (a & Qt::AlignRight)
        word("qr");
    else if (a & Qt::AlignJustify)
        word("qj");
    if (b.leftMargin() != 0) word("li", twips(b.leftMargin()));
    if (b.rightMargin() != 0) word("ri", twips(b.rightMargin()));
    if (b.textIndent() != 0) word("fi", twips(b.textIndent()));
    if (b.topMargin() != 0) word("sb", twips(b.topMargin()));
    if (b.bottomMargin() != 0) word("sa", twips(b.bottomMargin()));
    switch (b.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // A proportional height is a percentage, and \slmult1 reads \sl in 240ths of a line: 150%
        // gives \sl360.
        word("sl", std::lround(b.lineHeight() * 240 / 100));
        word("slmult", 1);
        break;
    case QTextBlockFormat::MinimumHeight:
        word("sl", twips(b.lineHeight()));
        word("slmult", 0);
        break;
    case QTextBlockFormat::FixedHeight:
        // A negative \sl with \slmult0 means an exact height: 12 px gives \sl-180.
        word("sl", -twips(b.lineHeight()));
        word("slmult", 0);
        break;
    default:
        break;
    }
    // A left tab writes only \tx. The other tab kinds write their kind word before their position.
    for (const QTextOption::Tab& t : b.tabPositions()) {
        if (t.type == QTextOption::CenterTab) word("tqc");
        if (t.type == QTextOption::RightTab) word("tqr");
        if (t.type == QTextOption::DelimiterTab) word("tqdec");
        word("tx", twips(t.position));
    }
    if (b.nonBreakableLines()) word("keep");
    if (b.boolProperty(TerProperty::KeepWithNext)) word("keepn");
    if (b.boolProperty(TerProperty::WidowControl)) word("widctlpar");
    if (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) word("pagebb");
    // Each set bit of the border mask writes one single 10-twip border on that side. Other bits
    // are ignored.
    const int borders = b.intProperty(TerProperty::ParaBorders);
    const std::pair<int, const char*> sides[] = {
        {0x10, "brdrt"}, {0x20, "brdrb"}, {0x40, "brdrl"}, {0x80, "brdrr"}, {0x10000, "brdrbtw"}};
    for (const auto& [bit, name] : sides) {
        if (!(borders & bit)) continue;
        word(name);
        word("brdrs");
        word("brdrw", 10);
    }
    if (const int c = color(brushColor(b, QTextFormat::BackgroundBrush))) word("cbpat", c);
    // List numbers in the file are 1-based and match the \ls in the override table that run()
    // writes. The level is the list format's indent less one, clamped to 0–8: indent 1 gives
    // \ilvl0, and indent 12 gives \ilvl8.
    if (p.list >= 0 && p.list < int(m_.lists.size())) {
        word("ls", p.list + 1);
        word("ilvl", std::clamp(m_.lists[size_t(p.list)].indent() - 1, 0, 8));
    }
    out_.append(frameWords_);
    out_.append(' ');
}

// Writes one \pict group for each character of the run. Unknown or null images write nothing,
// which leaves the caller's group empty.
void Writer::image(const Run& r) {
    const QTextImageFormat f = r.format.toImageFormat();
    const QImage* img = images_.value(f.name(), nullptr);
    if (!img || img->isNull()) return;
    // A picture goes back in the bytes it came in, at its own size; only one made here is
    // encoded anew.
    QByteArray png = sources_.value(f.name());
    // A non-empty source format means the stored bytes can go out unchanged. \picw and \pich then
    // come from the bytes' own header when it can be read, and from the QImage otherwise.
    QByteArray blip = PictureData::sourceFormat(png);
    QSize own = img->size();
    if (!blip.isEmpty()) {
        QBuffer source(&png);
        source.open(QIODevice::ReadOnly);
        const QSize header = QImageReader(&source).size();
        if (header.isValid()) own = header;
    } else {
        // Without usable source bytes the QImage is encoded as PNG here.
        png.clear();
        blip = "png";
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img->save(&buf, "PNG");
    }
    // The displayed size comes from the format when it has one, else from the image's pixels, and
    // is converted to twips for \picwgoal and \pichgoal.
    const double w = f.hasProperty(QTextFormat::ImageWidth) ? f.width() : img->width();
    const double h = f.hasProperty(QTextFormat::ImageHeight) ? f.height() : img->height();
    for (qsizetype i = 0; i < r.text.size(); ++i) {
        out_.append("{\\pict\\").append(blip).append("blip");
        word("picw", own.width());
        word("pich", own.height());
        word("picwgoal", twips(w));
        word("pichgoal", twips(h));
        out_.append('\n');
        static const char hex[] = "0123456789abcdef";
        // Hex, two digits a byte, with a newline after every 64 bytes (128 digits).
        for (qsizetype k = 0; k < png.size(); ++k) {
            const auto b = static_cast<unsigned char>(png[k]);
            out_.append(hex[b >> 4]).append(hex[b & 15]);
            if (k % 64 == 63) out_.append('\n');
        }
        out_.append('}');
    }
}

// Writes a paragraph's runs in three nested groupings. Neighbouring runs with the same link target
// share one HYPERLINK field. Inside that, neighbouring runs with the same field instruction share
// one field. Inside that, each run is its own braced group, with comment ranges opened and closed
// between runs and a note written after its reference mark. For runs A and B linked to the same
// target and a plain run C, A and B go in one field and C follows.
void Writer::runs(const std::vector<Run>& rs) {
    size_t i = 0;
    while (i < rs.size()) {
        const QTextCharFormat& f = rs[i].format;
        // An explicit LinkTarget property wins over the anchor's href.
        const QString target = f.hasProperty(TerProperty::LinkTarget)
                                   ? f.stringProperty(TerProperty::LinkTarget)
                                   : (f.isAnchor() ? f.anchorHref() : QString());
        size_t end = i + 1;
        if (!target.isEmpty()) {
            while (end < rs.size()) {
                const QTextCharFormat& g = rs[end].format;
                const QString t2 = g.hasProperty(TerProperty::LinkTarget)
                                       ? g.stringProperty(TerProperty::LinkTarget)
                                       : (g.isAnchor() ? g.anchorHref() : QString());
                if (t2 != target) break;
                ++end;
            }
            out_.append("{\\field{\\*\\fldinst{HYPERLINK \"");
            QString quoted = target;
            // A double quote would end the instruction's argument, so it is written as %22.
            quoted.replace(u'"', QLatin1String("%22"));
            text(quoted);
            out_.append("\"}}{\\fldrslt");
        }
        for (size_t k = i; k < end;) {
            // A field other than a link: its instruction, then the runs of its result.
            const QString inst = rs[k].format.stringProperty(TerProperty::FieldInstruction);
            size_t fieldEnd = k + 1;
            // Readers that take the character from a symbol field's instruction show its result as
            // well: the character goes as plain text, after a mark only this program reads.
            const bool symbol = !rs[k].format.isImageFormat() &&
                                inst.section(u' ', 0, 0, QString::SectionSkipEmpty)
                                        .compare(QLatin1String("SYMBOL"), Qt::CaseInsensitive) == 0;
            if (!inst.isEmpty()) {
                while (fieldEnd < end &&
                       rs[fieldEnd].format.stringProperty(TerProperty::FieldInstruction) == inst)
                    ++fieldEnd;
            }
            if (symbol) {
                // One mark for each character: fields side by side share one run.
                for (size_t j = k; j < fieldEnd; ++j) {
                    // Steps by whole characters, so a surrogate pair stays inside one mark.
                    for (qsizetype c = 0; c < rs[j].text.size();) {
                        const qsizetype n = rs[j].text.at(c).isHighSurrogate() ? 2 : 1;
                        out_.append("{\\*\\tdsymbolfield ");
                        text(inst);
                        out_.append("}{");
                        charProps(rs[j].format);
                        runText({rs[j].text.mid(c, n), rs[j].format});
                        out_.append('}');
                        c += n;
                    }
                }
                k = fieldEnd;
                continue;
            }
            if (!inst.isEmpty()) {
                out_.append("{\\field{\\*\\fldinst{");
                text(inst);
                out_.append("}}{\\fldrslt");
            }
            for (size_t j = k; j < fieldEnd; ++j) {
                // Comment ranges change only at run boundaries: the old range closes before a run
                // that belongs to another comment or to none.
                if (const int id = commentOf(rs[j]); id != comment_.id) {
                    closeComment();
                    if (id > 0) openComment(rs[j].format);
                }
                out_.append('{');
                charProps(rs[j].format);
                if (rs[j].format.isImageFormat())
                    image(rs[j]);
                else
                    runText(rs[j]);
                out_.append('}');
                // A note follows the last run of its reference mark.
                const int id = rs[j].format.intProperty(TerProperty::NoteReference);
                // Looks at the next run of the whole paragraph, not only of this field. A mark
                // split over several runs therefore gets its note once, after its last run.
                if (id > 0 &&
                    (j + 1 >= rs.size() || rs[j + 1].format.intProperty(TerProperty::NoteReference) != id))
                    note(id);
            }
            if (!inst.isEmpty()) out_.append("}}");
            k = fieldEnd;
        }
        if (!target.isEmpty()) out_.append("}}");
        i = end;
    }
}

// Sets symbolRun_ for text() and clears it again afterwards. A run of digits marked as a reference
// to a note in notes_ becomes \chftn: "12" then writes no digits. Text that is not all digits,
// such as "*", is written as itself.
void Writer::runText(const Run& r) {
    const QStringList fam = r.format.fontFamilies().toStringList();
    symbolRun_ = !fam.isEmpty() && SymbolFonts::fontOf(fam.first()) != SymbolFonts::NoSymbolFont;
    // A note's number is written as the automatic number, which readers count themselves; a
    // number marked as a reference to no note is text (readers would count it as a note's).
    const int id = r.format.intProperty(TerProperty::NoteReference);
    // Checks only that the id is known, not that the note is still unwritten, so a copied mark
    // also becomes \chftn.
    bool digits = id > 0 && !r.text.isEmpty() && notes_.count(id) > 0;
    for (QChar c : r.text)
        digits = digits && c.isDigit();
    if (digits)
        word("chftn");
    else
        text(r.text);
    symbolRun_ = false;
}

// Writes the note's text inside \footnote, with \ftnalt for an endnote. Unknown ids and notes
// already written do nothing.
void Writer::note(int id) {
    auto it = notes_.find(id);
    if (it == notes_.end() || !it->second) return;
    const FormatModel::Note* n = it->second;
    it->second = nullptr; // a copied reference mark does not repeat the note
    out_.append("{\\footnote");
    if (n->endnote) word("ftnalt");
    out_.append(' ');
    const QByteArray frame = std::exchange(frameWords_, {}); // the note's text is not in the frame
    const OpenComment outer = std::exchange(comment_, {});   // nor in the comment around its mark
    flow(n->flow);
    // Closes any range opened inside the note before the outer one is put back, so the ranges
    // never interleave.
    closeComment();
    comment_ = outer;
    frameWords_ = frame;
    out_.append('}');
}

// Starts a range: stores the comment's id and format and gives it the next tag number.
void Writer::openComment(const QTextCharFormat& f) {
    comment_.id = f.intProperty(TerProperty::CommentId);
    comment_.format = f;
    comment_.tag = ++commentTags_;
    out_.append("{\\*\\atrfstart ").append(QByteArray::number(comment_.tag)).append('}');
}

// Ends the open range and writes its annotation right there: initials, author, the \chatn mark,
// then the comment text with the tag it refers to. It resets comment_ to no range.
void Writer::closeComment() {
    if (comment_.id <= 0) return;
    const QTextCharFormat& f = comment_.format;
    const QByteArray tag = QByteArray::number(comment_.tag);
    out_.append("{\\*\\atrfend ").append(tag).append('}');
    // The author's initials, the author, the mark and the comment with the range it belongs to.
    QString initials = f.stringProperty(TerProperty::CommentInitials);
    const QString author = f.stringProperty(TerProperty::CommentAuthor);
    // Without stored initials, each word of the author gives its first letter: "Ada Lovelace"
    // gives "AL".
    if (initials.isEmpty())
        for (const QString& part : author.split(u' ', Qt::SkipEmptyParts))
            initials += part.at(0);
    out_.append("{\\*\\atnid ");
    text(initials);
    out_.append("}{\\*\\atnauthor ");
    text(author);
    out_.append("}\\chatn{\\*\\annotation{\\*\\atnref ").append(tag).append('}');
    if (const int t = f.intProperty(TerProperty::CommentTime))
        out_.append("{\\*\\atndate ").append(QByteArray::number(t)).append('}');
    out_.append("\\pard\\plain ");
    // Each newline of the comment text starts a new paragraph inside the annotation.
    const QStringList lines = f.stringProperty(TerProperty::CommentText).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out_.append("\\par ");
        text(lines[i]);
    }
    out_.append("}");
    comment_ = {};
}

// Writes a text box as a shape, with the box's positions written as the integers they are stored
// as. A box outside a table whose content is only paragraphs, marked as having come from a
// paragraph frame, goes to paragraphFrame() instead.
void Writer::textBox(const FormatModel::Frame& f, bool inTable) {
    const QTextFrameFormat& ff = f.format;
    // A box that was a run of positioned paragraphs goes back as one: readers give those frames
    // their own wrapping and no line, and cannot have them in a table cell.
    bool paragraphs = !inTable && ff.boolProperty(TerProperty::TextBoxParagraphFrame) && !f.content.empty();
    for (const Item& it : f.content)
        paragraphs = paragraphs && it.kind == Item::ParagraphItem;
    if (paragraphs) {
        paragraphFrame(f);
        return;
    }
    const int left = ff.intProperty(TerProperty::TextBoxLeft);
    const int top = ff.intProperty(TerProperty::TextBoxTop);
    // A negative height is clamped to 0, which then turns on fFitShapeToText below.
    const int height = std::max(ff.intProperty(TerProperty::TextBoxHeight), 0);
    out_.append("{\\shp{\\*\\shpinst");
    word("shpleft", left);
    word("shptop", top);
    word("shpright", left + ff.intProperty(TerProperty::TextBoxWidth));
    word("shpbottom", top + height);
    // Without these, readers measure from the column and the paragraph. The shape properties say
    // the same, and more (the character, the line); some readers take only those.
    static const int toRel[] = {2, 0, 1, 3};
    // The shape properties are gathered in their own buffer and written after all the \shp words,
    // before the text.
    QByteArray props = "{\\sp{\\sn shapeType}{\\sv 202}}";
    auto prop = [&props](const char* name, int value) {
        props.append("{\\sp{\\sn ")
            .append(name)
            .append("}{\\sv ")
            .append(QByteArray::number(value))
            .append("}}");
    };
    if (ff.hasProperty(TerProperty::TextBoxAcrossFrom)) {
        static const char* const across[] = {"shpbxcolumn", "shpbxmargin", "shpbxpage", "shpbxcolumn"};
        const int a = std::clamp(ff.intProperty(TerProperty::TextBoxAcrossFrom), 0, 3);
        word(across[a]);
        word("shpbxignore");
        prop("posrelh", toRel[a]);
    }
    if (ff.hasProperty(TerProperty::TextBoxDownFrom)) {
        static const char* const down[] = {"shpbypara", "shpbymargin", "shpbypage", "shpbypara"};
        const int d = std::clamp(ff.intProperty(TerProperty::TextBoxDownFrom), 0, 3);
        word(down[d]);
        word("shpbyignore");
        prop("posrelv", toRel[d]);
    }
    if (ff.hasProperty(TerProperty::TextBoxWrap))
        word("shpwr", std::clamp(ff.intProperty(TerProperty::TextBoxWrap), 1, 5));
    if (ff.hasProperty(TerProperty::TextBoxWrapSide))
        word("shpwrk", std::clamp(ff.intProperty(TerProperty::TextBoxWrapSide), 0, 3));
    if (const int a = ff.intProperty(TerProperty::TextBoxAlignAcross); a > 0 && a <= 5) prop("posh", a);
    if (const int a = ff.intProperty(TerProperty::TextBoxAlignDown); a > 0 && a <= 5) prop("posv", a);
    if (ff.boolProperty(TerProperty::TextBoxNoLine)) prop("fLine", 0);
    // A box without a height takes the height of its text rather than none.
    if (ff.boolProperty(TerProperty::TextBoxGrows) || height == 0) prop("fFitShapeToText", 1);
    out_.append(props).append("{\\shptxt ");
    flow(f.content);
    out_.append("}}}\n");
}

// Writes the frame's words once into a scratch buffer: out_ is swapped so that word() can be used.
// They are then kept in frameWords_, which paraProps() adds to every paragraph of the frame. The
// content is only paragraphs, so the flow below never reaches another frame.
void Writer::paragraphFrame(const FormatModel::Frame& f) {
    const QTextFrameFormat& ff = f.format;
    QByteArray words;
    std::swap(out_, words);
    static const char* const across[] = {"phcol", "phmrg", "phpg", "phcol"};
    static const char* const down[] = {"pvpara", "pvmrg", "pvpg", "pvpara"};
    word(across[std::clamp(ff.intProperty(TerProperty::TextBoxAcrossFrom), 0, 3)]);
    word(down[std::clamp(ff.intProperty(TerProperty::TextBoxDownFrom), 0, 3)]);
    static const char* const alignX[] = {nullptr, "posxl", "posxc", "posxr", "posxi", "posxo"};
    static const char* const alignY[] = {nullptr, "posyt", "posyc", "posyb", "posyin", "posyout"};
    const int ax = ff.intProperty(TerProperty::TextBoxAlignAcross);
    const int ay = ff.intProperty(TerProperty::TextBoxAlignDown);
    // Alignments 1–5 index the word tables. Any other value falls back to the absolute position.
    if (ax > 0 && ax <= 5)
        word(alignX[ax]);
    else
        word("posx", ff.intProperty(TerProperty::TextBoxLeft));
    if (ay > 0 && ay <= 5)
        word(alignY[ay]);
    else
        word("posy", ff.intProperty(TerProperty::TextBoxTop));
    if (const int w = ff.intProperty(TerProperty::TextBoxWidth); w > 0) word("absw", w);
    // A positive height is the least, a negative one exact; none grows with the text.
    const int h = std::max(ff.intProperty(TerProperty::TextBoxHeight), 0);
    // A box that grows gets a positive \absh, its least height; otherwise the height is negative
    // and exact.
    if (h > 0) word("absh", ff.boolProperty(TerProperty::TextBoxGrows) ? h : -h);
    // Wrap values 0, 3 and above 5 write nothing.
    switch (ff.intProperty(TerProperty::TextBoxWrap)) {
    case 1:
        word("nowrap");
        break;
    case 2:
        word("wraparound");
        break;
    case 4:
        word("wraptight");
        break;
    case 5:
        word("wrapthrough");
        break;
    default:
        break;
    }
    std::swap(out_, words);
    frameWords_ = words;
    flow(f.content);
    frameWords_.clear();
}

// Starts from the paragraph's character format and drops run-level revision marks and the comment
// id. It then adds only the paragraph end's own insertion or deletion, taken from the block
// format.
QTextCharFormat Writer::markFormat(const Paragraph& p) {
    QTextCharFormat mark = p.charFormat;
    RevisionMarks::clearAll(&mark);
    mark.clearProperty(TerProperty::CommentId);
    const QTextBlockFormat& b = p.format;
    if (RevisionMarks::isEndInserted(b))
        RevisionMarks::setInserted(&mark, RevisionMarks::endInsertAuthor(b),
                                   b.intProperty(TerProperty::ParaEndInsertTime));
    if (RevisionMarks::isEndDeleted(b))
        RevisionMarks::setDeleted(&mark, RevisionMarks::endDeleteAuthor(b),
                                  b.intProperty(TerProperty::ParaEndDeleteTime));
    return mark;
}

// Order: properties, runs, then the close of any comment, and last the paragraph mark in its own
// group. The mark's character words therefore don't carry on into the next paragraph. end is the
// control word that ends it, \par or \page.
void Writer::paragraph(const Paragraph& p, bool inTable, const char* end, bool commentGoesOn) {
    paraProps(p, inTable);
    runs(p.runs);
    // A comment's range ends with the paragraph unless the next one goes on with it.
    if (!commentGoesOn) closeComment();
    out_.append('{');
    // The paragraph end's own tracked change goes with its mark.
    charProps(markFormat(p));
    out_.append(end).append("}\n");
}

// Turns cell content into a flat list of paragraphs. Nested tables give their paragraphs cell by
// cell, and plain frames give their content. Text boxes wait in *boxes until the next paragraph
// takes them. Boxes after the last paragraph stay in *boxes for the caller.
void Writer::flatten(const std::vector<Item>& items, std::vector<CellParagraph>* out,
                     std::vector<const FormatModel::Frame*>* boxes) {
    for (const Item& it : items) {
        switch (it.kind) {
        case Item::ParagraphItem:
            out->push_back({&it.paragraph, std::move(*boxes)});
            boxes->clear();
            break;
        case Item::TableItem:
            // A table inside a cell becomes its paragraphs, cell by cell.
            for (const Cell& c : it.table.cells)
                flatten(c.content, out, boxes);
            break;
        case Item::FrameItem:
            // A text box stands at the start of the paragraph after it, where the reader finds it.
            if (it.frame.format.boolProperty(TerProperty::TextBox))
                boxes->push_back(&it.frame);
            else
                flatten(it.frame.content, out, boxes);
            break;
        }
    }
}

// Page width less both margins, when the page width is set: 12240 - 1440 - 1440 gives 9360. A
// result of 720 twips or less is ignored in favour of the default.
int Writer::textWidth() const {
    const QTextFrameFormat& r = m_.rootFormat;
    if (!r.hasProperty(TerProperty::PageWidth)) return kDefaultTextWidth;
    const int w = r.intProperty(TerProperty::PageWidth) - r.intProperty(TerProperty::PageMarginLeft) -
                  r.intProperty(TerProperty::PageMarginRight);
    return w > 720 ? w : kDefaultTextWidth;
}

// Writes each row as \trowd with cell definitions, then the cells' paragraphs, then \row. A table
// with no rows or no columns writes nothing.
void Writer::table(const Table& t) {
    if (t.rows < 1 || t.columns < 1) return;
    // Column edges in twips from the width constraints, the rest shares what is left.
    const QList<QTextLength> widths = t.format.columnWidthConstraints();
    const int total = textWidth();
    std::vector<int> w(size_t(t.columns), 0);
    int fixed = 0, open = 0;
    // Fixed widths are pixels turned into twips, and percentages are taken of the text width; each
    // is at least 1 twip, so a 0 in w[] marks a column still open. With a text width of 9070 and
    // columns of 100 px, 25% and one open, the widths are 1500, 2267 and 9070 - 3767 = 5303.
    for (int c = 0; c < t.columns; ++c) {
        if (c < widths.size() && widths[c].type() == QTextLength::FixedLength) {
            w[size_t(c)] = std::max(twips(widths[c].rawValue()), 1);
        } else if (c < widths.size() && widths[c].type() == QTextLength::PercentageLength) {
            w[size_t(c)] = std::max(int(total * widths[c].rawValue() / 100), 1);
        } else {
            ++open;
            continue;
        }
        fixed += w[size_t(c)];
    }
    for (int c = 0; c < t.columns; ++c)
        if (!w[size_t(c)]) w[size_t(c)] = std::max((total - fixed) / std::max(open, 1), 288);
    const int left = twips(t.format.leftMargin());
    std::vector<int> edge(size_t(t.columns));
    int x = left;
    // Edges are right edges counted from the table's left margin, so the example above with no
    // margin gives 1500, 3767 and 9070.
    for (int c = 0; c < t.columns; ++c)
        edge[size_t(c)] = (x += w[size_t(c)]);

    // Which cell starts where.
    std::vector<std::vector<const Cell*>> at(size_t(t.rows),
                                             std::vector<const Cell*>(size_t(t.columns), nullptr));
    // Cells outside the grid are dropped. Two cells at one position leave the later one in the
    // grid.
    for (const Cell& c : t.cells)
        if (c.row >= 0 && c.row < t.rows && c.column >= 0 && c.column < t.columns)
            at[size_t(c.row)][size_t(c.column)] = &c;
    const double tableBorder = t.format.border();

    for (int r = 0; r < t.rows; ++r) {
        word("trowd");
        word("trgaph", twips(t.format.cellPadding()));
        word("trleft", left);
        const Qt::Alignment a = t.format.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            word("trqc");
        else if (a & Qt::AlignRight)
            word("trqr");
        // Each slot of the row: a cell that starts here, one that continues from above, or a gap.
        struct Slot {
            const Cell* cell;
            bool continued;
            // The last grid column the slot covers; its right edge is the slot's \cellx.
            int lastColumn;
        };
        std::vector<Slot> rowSlots;
        for (int c = 0; c < t.columns;) {
            const Cell* cell = at[size_t(r)][size_t(c)];
            bool continued = false;
            if (!cell) {
                // An empty position looks upward for a cell whose row span reaches this row, and
                // that cell continues into it as a vertically merged cell.
                for (int rr = r - 1; rr >= 0 && !cell; --rr) {
                    const Cell* up = at[size_t(rr)][size_t(c)];
                    if (up && up->row + up->rowSpan > r) {
                        cell = up;
                        continued = true;
                    }
                }
            }
            // A column span is clamped so it cannot pass the last column, and it moves c past the
            // columns it covers.
            const int span = cell ? std::clamp(cell->columnSpan, 1, t.columns - c) : 1;
            rowSlots.push_back({cell, continued, c + span - 1});
            c += span;
        }
        for (const Slot& s : rowSlots) {
            if (s.cell) {
                const QTextCharFormat& f = s.cell->format;
                if (s.cell->rowSpan > 1) word(s.continued ? "clvmrg" : "clvmgf");
                if (f.verticalAlignment() == QTextCharFormat::AlignMiddle)
                    word("clvertalc");
                else if (f.verticalAlignment() == QTextCharFormat::AlignBottom)
                    word("clvertalb");
                const std::tuple<const char*, int, int> sides[] = {
                    {"clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush},
                    {"clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush},
                    {"clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush},
                    {"clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush}};
                for (const auto& [name, widthProp, brushProp] : sides) {
                    // A side without its own width takes the table's border width. Widths become
                    // twips clamped to 1–75, and a width of 0 or less writes no border.
                    const double bw = f.hasProperty(widthProp) ? f.doubleProperty(widthProp) : tableBorder;
                    if (bw <= 0) continue;
                    word(name);
                    word("brdrs");
                    word("brdrw", std::clamp(twips(bw), 1, 75));
                    if (const int c = color(borderColor(f, brushProp))) word("brdrcf", c);
                }
                if (const int c = color(brushColor(f, QTextFormat::BackgroundBrush))) word("clcbpat", c);
            } else if (tableBorder > 0) {
                for (const char* name : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"}) {
                    word(name);
                    word("brdrs");
                    word("brdrw", std::clamp(twips(tableBorder), 1, 75));
                }
            }
            word("cellx", edge[size_t(s.lastColumn)]);
        }
        out_.append('\n');
        for (const Slot& s : rowSlots) {
            std::vector<CellParagraph> paras;
            std::vector<const FormatModel::Frame*> boxes;
            // Continued cells and gaps have no content of their own and get an empty paragraph
            // that ends the cell.
            if (s.cell && !s.continued) flatten(s.cell->content, &paras, &boxes);
            if (paras.empty()) {
                out_.append("\\pard\\intbl ");
                for (const FormatModel::Frame* box : boxes)
                    textBox(*box, true);
                out_.append("\\cell\n");
                continue;
            }
            // Boxes after the last paragraph stay in it.
            for (const FormatModel::Frame* box : boxes)
                paras.back().boxes.push_back(box);
            for (size_t k = 0; k < paras.size(); ++k) {
                const CellParagraph& cp = paras[k];
                paraProps(*cp.paragraph, true);
                for (const FormatModel::Frame* box : cp.boxes)
                    textBox(*box, true);
                runs(cp.paragraph->runs);
                // A comment range never crosses a paragraph end inside a table, since it is closed
                // here each time.
                closeComment();
                out_.append('{');
                const bool last = k + 1 == paras.size();
                QTextCharFormat mark = markFormat(*cp.paragraph);
                // A cell's end is no paragraph end that could go.
                if (last) RevisionMarks::clearAll(&mark);
                charProps(mark);
                out_.append(last ? "\\cell" : "\\par").append("}\n");
            }
        }
        out_.append("\\row\n");
    }
}

// Writes items in order. A paragraph whose format asks for a page break after it ends with \page
// instead of \par. A text box frame becomes a shape, and other frames write their content in
// place. Any comment still open is closed at the end.
void Writer::flow(const std::vector<Item>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        switch (it.kind) {
        case Item::ParagraphItem: {
            const QTextBlockFormat& b = it.paragraph.format;
            const bool pageBreak = b.boolProperty(TerProperty::PageBreakParagraph) ||
                                   (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter);
            // A comment whose text goes on in the next paragraph keeps its range open.
            const std::vector<Run>& rs = it.paragraph.runs;
            const Item* next = i + 1 < items.size() ? &items[i + 1] : nullptr;
            // The range stays open only when this paragraph's last run and the next paragraph's
            // first run belong to the same comment.
            const bool goesOn = !rs.empty() && commentOf(rs.back()) > 0 && next &&
                                next->kind == Item::ParagraphItem && !next->paragraph.runs.empty() &&
                                commentOf(next->paragraph.runs.front()) == commentOf(rs.back());
            paragraph(it.paragraph, false, pageBreak ? "\\page" : "\\par", goesOn);
            break;
        }
        case Item::TableItem:
            table(it.table);
            break;
        case Item::FrameItem:
            if (it.frame.format.boolProperty(TerProperty::TextBox))
                textBox(it.frame, false);
            else
                flow(it.frame.content);
            break;
        }
    }
    closeComment();
}

// Puts the image lookups and entry 0 of the colour table in place and collects from the body, the
// parts and the notes. It then writes the body into its own buffer, builds the tables, and returns
// head, tables and body joined in that order.
QByteArray Writer::run() {
    for (const auto& [name, img] : m_.images)
        images_.insert(name, &img);
    for (const auto& [name, bytes] : m_.imageSources)
        sources_.insert(name, bytes);
    colors_.emplace_back();
    font(doc_->defaultFont().family());
    collect(m_.flow);
    for (const FormatModel::Story& st : m_.parts)
        collect(st.flow);
    for (const FormatModel::Note& n : m_.notes) {
        collect(n.flow);
        notes_[n.id] = &n;
    }

    // The body first: it may still add fonts and colours; the tables go in front of it.
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    QByteArray body;
    std::swap(out_, body);
    {
        const QTextFrameFormat& r = m_.rootFormat;
        const std::pair<int, const char*> page[] = {
            {TerProperty::PageWidth, "paperw"},     {TerProperty::PageHeight, "paperh"},
            {TerProperty::PageMarginLeft, "margl"}, {TerProperty::PageMarginRight, "margr"},
            {TerProperty::PageMarginTop, "margt"},  {TerProperty::PageMarginBottom, "margb"}};
        for (const auto& [prop, name] : page)
            if (r.hasProperty(prop)) word(name, r.intProperty(prop));
        // Only the value 2 writes \landscape.
        if (r.intProperty(TerProperty::PageOrientation) == 2) word("landscape");
        if (r.boolProperty(TerProperty::FacingPages)) word("facingp");
        if (r.boolProperty(TerProperty::TitlePage)) word("titlepg");
        // Endnotes go after the text, numbered 1, 2, 3 as the engine shows them; without this,
        // readers take their own default (often i, ii, iii).
        if (std::any_of(m_.notes.begin(), m_.notes.end(),
                        [](const FormatModel::Note& n) { return n.endnote; })) {
            word("aenddoc");
            word("aftnnar");
        }
        out_.append('\n');
    }
    static const char* const kPartWords[DocumentParts::kKindCount] = {
        "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf"};
    for (const FormatModel::Story& st : m_.parts) {
        // Kinds outside the word table are skipped, and their content is lost.
        if (st.kind < 0 || st.kind >= DocumentParts::kKindCount) continue;
        out_.append('{');
        word(kPartWords[st.kind]);
        out_.append(' ');
        flow(st.flow);
        out_.append("}\n");
    }
    flow(m_.flow);
    out_.append("}\n");
    std::swap(out_, body);

    // Semicolons end font table entries, so they are removed from the names.
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        out_.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset0 ");
        QString name = fonts_[i];
        name.remove(u';');
        text(name);
        out_.append(";}");
    }
    // The lone ';' is entry 0, the automatic colour, so the entries after it line up with colors_.
    out_.append("}\n{\\colortbl;");
    for (size_t i = 1; i < colors_.size(); ++i) {
        const QColor& c = colors_[i];
        out_.append("\\red").append(QByteArray::number(c.red()));
        out_.append("\\green").append(QByteArray::number(c.green()));
        out_.append("\\blue").append(QByteArray::number(c.blue())).append(';');
    }
    out_.append("}\n");
    // The table is written only when an author beyond "Unknown" was seen.
    if (revAuthors_.size() > 1) {
        out_.append("{\\*\\revtbl ");
        for (QString name : revAuthors_) {
            name.remove(u';');
            out_.append('{');
            text(name);
            out_.append(";}");
        }
        out_.append("}\n");
    }
    if (!m_.lists.empty()) {
        out_.append("{\\*\\listtable");
        for (size_t i = 0; i < m_.lists.size(); ++i) {
            const QTextListFormat& l = m_.lists[i];
            int nfc;
            // Each of the five numbered styles has its own format number. Every other style gets
            // 23 and a bullet as its level text.
            switch (l.style()) {
            case QTextListFormat::ListUpperRoman:
                nfc = 1;
                break;
            case QTextListFormat::ListLowerRoman:
                nfc = 2;
                break;
            case QTextListFormat::ListUpperAlpha:
                nfc = 3;
                break;
            case QTextListFormat::ListLowerAlpha:
                nfc = 4;
                break;
            case QTextListFormat::ListDecimal:
                nfc = 0;
                break;
            default:
                nfc = 23;
                break;
            }
            out_.append("{\\list\\listtemplateid").append(QByteArray::number(qulonglong(i + 1)));
            // All nine levels of a list share one style, start number and affixes, and differ only
            // in the level number and the indent.
            for (int level = 0; level < 9; ++level) {
                out_.append("{\\listlevel\\levelnfc").append(QByteArray::number(nfc));
                out_.append("\\levelnfcn").append(QByteArray::number(nfc));
                out_.append("\\leveljc0\\levelstartat")
                    .append(
                        QByteArray::number(l.hasProperty(TerProperty::ListStart)
                                               ? std::clamp(l.intProperty(TerProperty::ListStart), 0, 32767)
                                               : 1))
                    .append("\\levelfollow0");
                if (nfc == 23) {
                    const QString bullet = l.hasProperty(TerProperty::ListBulletText)
                                               ? l.stringProperty(TerProperty::ListBulletText).left(8)
                                               : QStringLiteral("\u2022");
                    // The first byte of \leveltext is the text's length as two hex digits: adding
                    // 0x100 and dropping the leading digit turns a length of 1 into "01". A bullet
                    // has at most 8 characters.
                    out_.append("{\\leveltext\\'")
                        .append(QByteArray::number(bullet.size() + 0x100, 16).mid(1));
                    for (QChar c : bullet)
                        out_.append("\\u").append(QByteArray::number(int(qint16(c.unicode())))).append(" ?");
                    out_.append(";}{\\levelnumbers;}");
                } else {
                    // Prefix, the number of this level, suffix; Qt's default suffix is a full stop.
                    const QString prefix = l.numberPrefix().left(8);
                    const QString suffix = l.hasProperty(QTextFormat::ListNumberSuffix)
                                               ? l.numberSuffix().left(8)
                                               : QStringLiteral(".");
                    const qsizetype len = prefix.size() + 1 + suffix.size();
                    out_.append("{\\leveltext\\'").append(QByteArray::number(len + 0x100, 16).mid(1));
                    text(prefix);
                    out_.append("\\'0").append(QByteArray::number(level));
                    text(suffix);
                    out_.append(";}{\\levelnumbers\\'")
                        .append(QByteArray::number(prefix.size() + 1 + 0x100, 16).mid(1))
                        .append(";}");
                }
                // Each level hangs 360 twips and indents 720 more than the one above it: level 0
                // at 720, level 8 at 6480.
                out_.append("\\fi-360\\li").append(QByteArray::number(720 * (level + 1))).append('}');
            }
            out_.append("\\listid").append(QByteArray::number(qulonglong(i + 1))).append("}\n");
        }
        // Override i + 1 points at list i + 1, which is the \ls that paraProps() writes for list
        // index i.
        out_.append("}\n{\\*\\listoverridetable");
        for (size_t i = 0; i < m_.lists.size(); ++i) {
            out_.append("{\\listoverride\\listid").append(QByteArray::number(qulonglong(i + 1)));
            out_.append("\\listoverridecount0\\ls").append(QByteArray::number(qulonglong(i + 1))).append('}');
        }
        out_.append("}\n");
    }
    head.append(out_);
    head.append(body);
    return head;
}

} // namespace

// Extracts the model from the document and writes it, building a new Writer for each call.
QByteArray write(const QTextDocument* doc) {
    return Writer(doc, FormatModel::extract(doc)).run();
}

} // namespace RtfWriter
