#include "formats/rtfreader.h"

#include "formats/cp1252.h"
#include "formats/documentparts.h"
#include "formats/formatmodel.h"
#include "formats/picturedata.h"
#include "formats/revisionmarks.h"
#include "formats/symbolfonts.h"
#include "textproperties.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextLength>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

namespace RtfReader {
namespace {

using FormatModel::Cell;
using FormatModel::Document;
using FormatModel::Item;
using FormatModel::Paragraph;
using FormatModel::Run;
using FormatModel::Table;

constexpr int kTwipsPerPixel = 15; // 1440 twips per inch, 96 pixels per inch
// Upper bound on the bytes one \pict collects, whether from hex digits or from \bin; bytes past it
// are not kept.
constexpr qsizetype kMaxPictureBytes = 32 * 1024 * 1024;
// Caps both the \cellx definitions one row may hold and the column count flushTable derives.
constexpr int kMaxTableColumns = 1000;
// When rows times columns exceeds this, flushTable gives up the grid and puts the cells'
// paragraphs into the flow as plain paragraphs.
constexpr qint64 kMaxTableCells = 1000000;
constexpr int kMaxLength = 200000; // twips, about 3.5 metres: anything beyond is damage
// How many parts (headers, notes, text boxes) may be open at once; a part met when this many are
// open has its group skipped.
constexpr size_t kMaxSubFlows = 8;
constexpr int kMaxListStart = 32767; // the largest start a list level can have // parts inside parts (a text
                                     // box in a footnote in a header)
// Symbol fonts are decoded through their own tables; these stand for them where a code page goes.
constexpr int kSymbolCodepage = -1;
// Negative, so it can never equal a real code page; currentCodepage returns it and decode tests
// for it.
constexpr int kWingdingsCodepage = -2;

// Clamps in 64 bits, so a value beyond int's range clamps instead of wrapping:
// clampInt(5000000000, 0, 255) gives 255.
int clampInt(qint64 v, int lo, int hi) {
    return int(std::clamp<qint64>(v, lo, hi));
}
// Twips to pixels as a double: 1440 twips give 96.0 and 7 twips give about 0.467.
double px(int twips) {
    return double(twips) / kTwipsPerPixel;
}

// What a group's text and control words feed. Each group starts with its parent's destination, and
// a word may change it for that group alone, so the closing brace brings the parent's back.
enum class Dest {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    FieldInst,
    Pict,
    ListTable,
    ListOverrideTable,
    ObjectShell,    // an embedded object: only its \result shows
    OldList,        // \pn: old-style paragraph numbering
    OldListText,    // \pntxtb or \pntxta inside \pn: the text before or after the number
    LevelText,      // \leveltext of a list level: its number format or bullet
    ShapeInst,      // the properties of a shape or drawing object; its text is a flow of its own
    ShapePropName,  // \sn of a shape property
    ShapePropValue, // \sv of a shape property
    SymbolField,    // our own mark of a symbol field whose character follows as plain text
    RevTable,       // \revtbl: the authors of tracked changes, one per group
    OldCharProps,   // \oldcprops: the formatting a tracked format change replaced
    CommentText,    // \annotation: the text of a comment
    CommentValue,   // \atnid, \atnauthor, \atnref, \atndate, \atrfstart, \atrfend: one value as text
};

// The underline kinds CharState::underline holds; charFormat turns each into Qt settings.
enum Underline { UlNone, UlSingle, UlDouble, UlDotted, UlDash, UlDashDot, UlWave };

// The character formatting in force, as RTF words set it. It is saved per group in State and
// compared whole, so any difference starts a new run in appendText.
struct CharState {
    int font = -1;
    // The default of 24 half points gives 12 points.
    int size = 24; // half points
    bool bold = false, italic = false, strike = false, hidden = false, caps = false, scaps = false;
    bool protect = false;
    bool boxed = false;
    int underline = UlNone;
    int valign = 0;              // 1 super, 2 sub
    int fg = 0, bg = 0, ulc = 0; // colour table indexes, 0 = automatic
    int expand = 0;              // twips
    // \charscalex as a percentage; at 100, charFormat leaves the font stretch unset.
    int scale = 100;
    int link = -1;  // index of the hyperlink target
    int field = -1; // index of the instruction of the field whose result this is
    // Tracked changes: inserted and deleted, with indexes into the author table and packed times
    bool revised = false, deleted = false;
    // revauth and revauthdel are indexes into revAuthors_, where 0 is the first entry; the times
    // are packed as \revdttm gives them.
    int revauth = 0, revauthdel = 0, revdttm = 0, revdttmdel = 0;
    // A tracked format change: author index, packed time and the formatting it replaced (an
    // index into the formats read from \oldcprops, -1 none)
    bool formatChanged = false;
    int crauth = 0, crdate = 0, oldFormat = -1;
    int comment = 0; // the comment whose range the text is in, 0 none
    // Defaulted equality covers every field, so a newly added field also splits runs.
    bool operator==(const CharState&) const = default;
};

struct TabStop {
    // Position in twips, from \tx or \tb.
    int pos = 0;
    int type = 0; // 0 left, 1 centre, 2 right, 3 decimal
};

// Paragraph formatting in force, saved per group and reset by \pard. endParagraph turns it into
// the block format, list and frame of the paragraph being ended.
struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    // Indents (\li, \ri, \fi) and spacing (\sb, \sa, \sl) in twips. The sign of sl chooses minimum
    // or exact line height unless slmult is set.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    std::vector<TabStop> tabs;
    // The tab kind that \tqr, \tqc or \tqdec sets for the next \tx; each tab stop resets it to
    // left.
    int tabType = 0;
    // Set by \keep, \keepn, \widctlpar/\nowidctlpar and \pagebb.
    bool keep = false, keepn = false, widow = false, pagebb = false;
    // Bit set of bordered sides: 0x10 top, 0x20 bottom, 0x40 left, 0x80 right, 0x10000 between.
    // blockFormat stores it unchanged as ParaBorders.
    int borders = 0;
    int borderSide = 0; // the side that the \brdr... words describe; 0 none
    // Background and pattern colour indexes, and the pattern's strength in hundredths of a percent
    // (0 to 10000), which blockFormat mixes.
    int cbpat = 0, cfpat = 0, shading = 0;
    // Set by \intbl or a positive \itap: the paragraph then ends in the current cell, not in the
    // flow.
    bool intbl = false;
    // \ls override number (-1 for none) and \ilvl level 0 to 8; listFor maps the pair to a model
    // list.
    int ls = -1, ilvl = 0;
    int oldList = 0; // list style from \pn (Qt's styles are negative), 0 none
    // The text before and after an old-style number; a number without \pntxta keeps the usual dot.
    QString oldBefore, oldAfter;
    // True once \pntxta was read; without it listFor puts "." after the number.
    bool oldAfterSet = false;
    int oldStart = 1;          // \pnstart
    bool oldTextAfter = false; // which of the two an \pntxt group is filling
    // A positioned frame around the paragraph (\posx, \absw and their kin), in twips
    bool framed = false;
    // Place and size from \posx, \posy, \absw and \absh. Consecutive paragraphs with equal values
    // go into one frame.
    int posx = 0, posy = 0, absw = 0, absh = 0;
    int frameAcross = 0, frameDown = 1;   // column and margin unless the paragraph says
    int frameWrap = 0;                    // as \shpwr numbers it, 0 not given
    int frameAlignX = 0, frameAlignY = 0; // \posxc, \posyb and their kin, 0 the offset
    bool frameExact = false;              // a negative \absh: the height is exact
};

// One side of a cell border. Naming the side sets the width to 15 twips; the colour is a
// colour-table index.
struct BorderSpec {
    bool on = false;
    int width = 0; // twips
    int color = 0;
};

// A cell as \cellx closes its definition. flushTable derives the columns from the right edges of
// all rows.
struct CellDef {
    int right = 0;
    int bg = 0;
    int valign = 0; // 0 top, 1 middle, 2 bottom
    // \clmgf, \clmrg, \clvmgf and \clvmrg. A cell with hmerge or vmerge joins its left or upper
    // neighbour in flushTable.
    bool hmergeFirst = false, hmerge = false, vmergeFirst = false, vmerge = false;
    BorderSpec border[4]; // top, bottom, left, right
};

// Started by \trowd and extended by \cellx. Each PendingRow takes a copy at \row, so a later
// \trowd does not change rows already read.
struct RowDef {
    std::vector<CellDef> cells;
    // \trleft in twips; the first column's width is measured from it.
    int left = 0;
    // \trgaph, which becomes the table's cell padding.
    int gap = 0;
    // \trql, \trqc, \trqr: 0 left, 1 centre, 2 right.
    int align = 0;
};

// What a group saves and restores: pushGroup copies it onto stack_ and popGroup brings the
// parent's back.
struct State {
    Dest dest = Dest::Normal;
    CharState chr;
    ParaState para;
    int uc = 1;
    int fields = 0; // open fields when the group began
    // Set when this group opened a \pict in body text, so its closing brace calls finishPicture;
    // pushGroup clears it for child groups.
    bool pictGroup = false;
};

// A font table entry. A code page from \cpg wins over the one derived from the charset (see
// currentCodepage).
struct Font {
    QString name;
    int charset = 0;
    int codepage = 0;
    // Set when SymbolFonts knows the name; text in the font is then decoded through that font's
    // table.
    SymbolFonts::Font symbol = SymbolFonts::NoSymbolFont;
};

struct ListLevel {
    // listFor reads 1 to 4 as roman and alphabetic styles, 23 and 255 as unnumbered, and any other
    // value as decimal.
    int nfc = 0;   // number format
    QString text;  // \leveltext as read: bytes as U+0000-U+00FF, \u characters as themselves
    int font = -1; // the level's font (for bullets of a symbol font)
    bool noRestart = false;
    bool defined = false;  // read from a \listlevel group; in an override, a level it redefines
    int start = 1;         // \levelstartat
    bool startSet = false; // in an override, a start of its own (\listoverridestartat)
};

// The levels of one \list, or the redefined levels of one \listoverride; both stop adding levels
// at 9.
struct ListDef {
    std::vector<ListLevel> levels;
};

// A row finished by \row: the items of each cell and the row definition in force at that point.
struct PendingRow {
    std::vector<std::vector<Item>> cells;
    RowDef def;
};

// A flow that is not the body: a header or footer, a note, a text box. The body's flow state is
// kept while it is read.
struct SubFlow {
    // Story is a header or footer, and target is its DocumentParts kind. NoteText is a note's
    // text, and target is the note id. TextBox has target 0; endSubFlow puts it at its anchor.
    enum Kind { Story, NoteText, TextBox };
    Kind kind = Story;
    int target = 0; // story kind or note id
    bool endnote = false;
    size_t depth = 0; // group depth at which the flow ends
    // The paragraphs and tables the part collects; flow_ points here while the part is open.
    std::vector<FormatModel::Item> items;
    // For a text box, the frame format endSubFlow gives its item.
    QTextFrameFormat frame;
    // the enclosing flow's state
    std::vector<FormatModel::Item>* outerFlow = nullptr;
    // The interrupted paragraph and run state. startSubFlow moves it here and endSubFlow moves it
    // back, so a note inside a paragraph does not split that paragraph.
    FormatModel::Paragraph para;
    bool paraHasContent = false, runOpen = false;
    CharState runState;
    // The interrupted table under construction (definitions, rows, cells), moved aside in the same
    // way, so a note in a cell returns to the same cell.
    RowDef rowDef;
    CellDef cellDef;
    int cellBorderSide = -1;
    std::vector<PendingRow> rows;
    std::vector<std::vector<FormatModel::Item>> rowCells;
    std::vector<FormatModel::Item> cellItems;
};

// Where a shape or drawing object sits, in twips.
struct Shape {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Set once a text box was read from this shape, so that its \shprslt, a copy for older
    // readers, is skipped.
    bool hasText = false;
    int across = 0, down = 0; // measured from the column and the paragraph unless the shape says
    int wrap = -1;            // \shpwr, -1 not given
    int wrapSide = -1;        // \shpwrk, -1 not given
    bool relAcross = false, relDown = false; // posrelh, posrelv given: they decide over \shpbx...
    bool inGroup = false;                    // a shape of a group: placed by relLeft ... relBottom
    bool grows = false;                      // fFitShapeToText
    bool noLine = false;                     // fLine 0, \dplinehollow
    int alignX = 0, alignY = 0;              // posh, posv
    size_t depth = 0;                        // the group of \shpinst or \do
    // The text box read from the shape, while its group lasts: old-style drawing objects give their
    // place and size after their text. Found again by index, as its flow may grow meanwhile.
    std::vector<Item>* boxFlow = nullptr;
    // Position of the box's item in *boxFlow; placeShapeBox checks it against the current size
    // before using it.
    size_t boxIndex = 0;
};

// A group of shapes: its own place on the page and the coordinates its shapes are given in.
struct ShapeGroup {
    // The group's own place on the page, taken from the shape state read before the group's first
    // inner shape.
    Shape outer;
    bool placed = false;                                  // outer is read: the group's first shape has begun
    int left = 0, top = 0, right = 20000, bottom = 20000; // groupLeft ... groupBottom
    // stack_ size when \shpgrp was read; popGroup drops the group once the stack falls below it.
    size_t depth = 0;
};

struct Picture {
    QByteArray data;
    int kind = 0; // 1 png, 2 jpeg, 3 other
    // \picw and \pich give the picture's own size. \picwgoal and \pichgoal give the shown size in
    // twips. \picscalex and \picscaley are percentages.
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    // The high hex digit waiting for its low one, -1 when none, so digits split by white space or
    // line ends still pair up.
    int nibble = -1;
};

// Maps an RTF \fcharset number to a code page. Charsets not listed give 0, and callers then use
// the font's \cpg or the document's code page.
int codepageOfCharset(int charset) {
    switch (charset) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// The QStringDecoder name of a code page, or nullptr for pages not listed. \ansicpg accepts only
// listed pages and 1252; decode uses Cp1252 for the rest.
const char* codecName(int cp) {
    switch (cp) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    default:
        return nullptr;
    }
}

// One pass over one RTF byte array. run() drives every other member and hands the finished
// document over by moving doc_ out.
class Parser {
public:
    // Only a reference is kept, so the bytes must outlive the parser.
    explicit Parser(const QByteArray& in) : in_(in) {}

    Document run();

private:
    // Input
    const QByteArray& in_;
    // Read position in in_; it only moves forward.
    qsizetype pos_ = 0;

    // Group states
    std::vector<State> stack_;
    // The state of the innermost group. stack_ holds the states of the groups around it, with the
    // document group's parent at the front.
    State st_;
    int overflow_ = 0; // groups beyond the depth limit
    int skipChars_ = 0;

    // Document-level data
    Document doc_;
    // Code page for text in fonts that have none of their own. It is set by \ansicpg, \ansi, \mac,
    // \pc or \pca, and is 1252 otherwise.
    int ansiCodepage_ = 1252;
    // \deff: the font that \plain returns to.
    int defaultFont_ = -1;
    // Font entries by their \f number.
    QHash<int, Font> fonts_;
    // Colour table in file order; entry 0 and any empty entry are invalid colours, which mean
    // automatic.
    std::vector<QColor> colors_;
    // Author names from \revtbl in table order, at most 4096; change marks refer to them by index.
    std::vector<QString> revAuthors_;
    // The author name being read, which ';' or the end of its group completes.
    QString revName_;
    // The formatting replaced by each \oldcprops group, at most 4096; CharState::oldFormat indexes
    // it.
    std::vector<QVariantList> oldFormats_;
    // Comments: the ranges open now (their tag in the file and our id), the comments read, and the
    // parts of the one being read
    struct Comment {
        QString text, author, initials;
        int time = 0;
    };
    // Innermost last: text takes the comment id of the last open range.
    std::vector<std::pair<QString, int>> openComments_;
    std::map<QString, int> commentTags_; // tag of a range -> id
    // Comments by id, filed by endComment and copied into runs by fillComments once reading ends.
    std::map<int, Comment> comments_;
    // The last id given out, shared by ranges and by comments without a range; no id is given past
    // 100000.
    int commentCount_ = 0;
    QByteArray commentWord_; // the value group being read
    QString commentValue_;
    Comment comment_; // the comment whose author and text are being read
    // The \atnref of the comment being read: the tag of the range it belongs to.
    QString commentRef_;
    // Lists from \listtable, by \listid.
    std::map<int, ListDef> lists_;
    std::map<int, int> overrides_;                 // \ls number -> \listid
    // listFor erases the entries of deeper levels when a higher level item comes, so that their
    // numbering restarts.
    std::map<std::pair<int, int>, int> listIndex_; // (\ls, \ilvl) -> model list
    std::vector<QString> links_;
    // Hyperlink targets, each stored once: linkIndex_ maps a target to its index in links_, and
    // CharState::link holds that index.
    QHash<QString, int> linkIndex_;
    bool landscape_ = false;
    bool titlePage_ = false, facingPages_ = false;
    // Page sizes and margins by TerProperty id, with \landscape, \titlepg and \facingp above. The
    // end of run() puts them on the root frame.
    std::map<int, int> page_;

    // Table being read
    RowDef rowDef_;
    CellDef cellDef_;
    int cellBorderSide_ = -1; // 0..3 while \clbrdr... words are read
    // Rows finished by \row, waiting for the table to end (flushTable).
    std::vector<PendingRow> rows_;
    // Cells of the row being read, each a list of items.
    std::vector<std::vector<Item>> rowCells_;
    // Paragraphs of the cell being read.
    std::vector<Item> cellItems_;

    // Paragraph being read
    Paragraph para_;
    // Set once text, a picture or a note mark went into para_. At the end of input, or of a part,
    // only such a paragraph is kept.
    bool paraHasContent_ = false;
    CharState runState_;
    // Whether text may still be added to the last run; a picture, a note mark or a new paragraph
    // closes it.
    bool runOpen_ = false;

    // Text bytes waiting for decoding
    QByteArray pending_;
    int pendingCp_ = 1252;
    // One decoder per code page, made on first use.
    std::map<int, std::unique_ptr<QStringDecoder>> decoders_;

    // Font table entry being read
    int fontNumber_ = -1;
    // Raw name bytes of that entry, decoded only when the entry ends, in its own code page.
    QByteArray fontName_;
    int fontCharset_ = 0;
    int fontCp_ = 0;

    // Colour table entry
    int red_ = -1, green_ = -1, blue_ = -1;

    // List table
    int listId_ = 0;
    // The \list being read; it is copied into lists_ when its \listid comes.
    ListDef listDef_;
    // Set inside a \list, so that \listid and level text belong to it.
    bool inList_ = false;
    // \listid of the override being read; \ls then binds an override number to it.
    int overrideListId_ = 0;
    ListDef overrideDef_;                 // the levels of the \listoverride being read
    std::map<int, ListDef> overrideDefs_; // \ls number -> the levels its override redefines
    bool levelTextOfOverride_ = false;    // the \leveltext being read belongs to an override

    // Fields: the instructions of the open fields and whether each showed a result yet
    std::vector<QString> fieldInst_;
    // One entry per open field: 1 once any text showed for it. popGroup gives fieldWithoutResult
    // those still at 0.
    std::vector<char> fieldShown_;
    std::vector<QString> fieldTexts_;
    // Field instructions, each stored once; CharState::field holds an index into fieldTexts_.
    QHash<QString, int> fieldIndex_;
    // A symbol field written as its plain character: the instruction, while it is read and until
    // the character it marks
    QString symbolInst_, pendingSymbol_;

    // Flows beside the body: the flow that paragraphs go to and the ones it interrupted
    std::vector<Item>* flow_ = &doc_.flow;
    // Open parts, innermost last; each ends when the group that began it closes.
    std::vector<std::unique_ptr<SubFlow>> subFlows_;
    // The last note id given; ids start at 1.
    int noteCount_ = 0;
    int pendingNote_ = 0; // the note whose reference mark \chftn just wrote
    // The text of each note's reference mark by id. When the note's own text has \chftn, that text
    // is written again.
    std::map<int, QString> noteMarks_;
    // The shape being read; \shp, \shpgrp and \do reset it.
    Shape shape_;
    // Open shape groups, innermost last, at most 16.
    std::vector<ShapeGroup> shapeGroups_;
    QByteArray shapePropName_, shapePropValue_; // the \sp being read
    // The \leveltext being read, at most 64 characters. It goes into its level when its group
    // ends.
    QString levelText_;
    // The texts around old-style numbers seen, with the number they start at
    std::vector<std::tuple<QString, QString, int>> oldListTexts_;
    // The positioned frame that the last paragraphs went to: its flow, its place there and its key
    std::vector<Item>* frameFlow_ = nullptr;
    // Where the frame last made from positioned paragraphs sits in frameFlow_.
    size_t frameIndex_ = 0;
    // posx, posy, absw and absh of that frame; a paragraph with the same four values joins it.
    std::array<int, 4> frameKey_{};

    // Picture
    Picture pict_;
    // Pictures named so far; the names run tdimage:1, tdimage:2 and so on.
    int imageCount_ = 0;
    // One budget for all pictures of this document, so that their decoded pixels stay within
    // PictureData's document bound together.
    PictureData::Budget pictureBudget_;

    void pushGroup();
    void popGroup();
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(char c);
    void flushText();
    int currentCodepage() const;
    QString decode(const QByteArray& bytes, int cp);
    void appendText(const QString& text);
    QTextCharFormat charFormat(const CharState& s) const;
    QTextBlockFormat blockFormat(const ParaState& p) const;
    void endParagraph(bool pageBreak, bool endsCell);
    void endCell();
    void endRow();
    void flushTable();
    void addItem(Item item);
    int listFor(const ParaState& p);
    void finishPicture();
    void finishFontEntry();
    QColor color(int index) const;
    // The author of a tracked change by its index into the author table.
    QString revAuthor(int index) const {
        // An index outside the table, or an empty name, gives unknownAuthor, so a mark always
        // carries a name.
        if (index >= 0 && size_t(index) < revAuthors_.size() && !revAuthors_[size_t(index)].isEmpty())
            return revAuthors_[size_t(index)];
        return RevisionMarks::unknownAuthor();
    }
    void endCommentValue();
    void endComment();
    void fillComments(std::vector<Item>* items);
    void startField();
    void fieldResult();
    void fieldWithoutResult(const QString& inst);
    int fieldIndex(const QString& inst);
    void startSubFlow(SubFlow::Kind kind, int target);
    void endSubFlow();
    void noteReference();
    void setBoxPlace(QTextFrameFormat* ff) const;
    void placeShapeBox(); // a place or size read after the shape's text box
    void shapeProperty();
    void startNote();
    QString symbolFieldText(const QString& inst) const;
    SymbolFonts::Font symbolFont(int font) const;
};

// ---------------------------------------------------------------------------------------------

void Parser::pushGroup() {
    // Text before the brace is decoded with the outer group's code page and state, before that
    // state is copied.
    flushText();
    // Past the depth limit no state is saved; groups are only counted. Changes inside them
    // therefore last until the innermost saved group closes.
    if (int(stack_.size()) >= kMaxDepth) {
        ++overflow_;
        return;
    }
    stack_.push_back(st_);
    // Fields opened from here on belong to this group, and popGroup closes them back down to this
    // count.
    st_.fields = int(fieldInst_.size());
    st_.pictGroup = false;
    skipChars_ = 0;
}

// Ends a group. While st_ still holds the group's state, it first finishes what the destination
// was collecting: font entry, picture, author, comment value, old formatting, level text, part,
// shape property or symbol field. It then restores the parent's state and closes the fields opened
// inside the group.
void Parser::popGroup() {
    flushText();
    skipChars_ = 0;
    // A counted overflow group restores nothing.
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.empty()) return;
    // A font entry may end with its group instead of a semicolon.
    if (st_.dest == Dest::FontTable && fontNumber_ >= 0 && !fontName_.trimmed().isEmpty()) finishFontEntry();
    // Called before st_ is replaced: finishPicture reads this group's destination, and the
    // enclosing format from stack_.back().
    if (st_.pictGroup) finishPicture();
    // So may an author of the tracked-change table.
    if (st_.dest == Dest::RevTable && !revName_.trimmed().isEmpty()) {
        // At most 4096 authors are kept. An empty name is not added here, while ';' adds even an
        // empty one to keep later indexes in step.
        if (revAuthors_.size() < 4096) revAuthors_.push_back(revName_.trimmed());
        revName_.clear();
    }
    if (st_.dest == Dest::CommentValue) endCommentValue();
    const bool commentEnds = st_.dest == Dest::CommentText;
    int oldFormat = -1;
    // The \oldcprops group's own character state is the formatting that was replaced. It is taken
    // before st_ is restored and handed to the parent below.
    if (st_.dest == Dest::OldCharProps && oldFormats_.size() < 4096) {
        oldFormats_.push_back(RevisionMarks::formatOf(charFormat(st_.chr)));
        oldFormat = int(oldFormats_.size() - 1);
    }
    // The level text goes to the override or the list being read, whichever the \leveltext word
    // found.
    if (st_.dest == Dest::LevelText && levelTextOfOverride_) {
        if (!overrideDef_.levels.empty()) overrideDef_.levels.back().text = levelText_;
    } else if (st_.dest == Dest::LevelText && inList_ && !listDef_.levels.empty()) {
        listDef_.levels.back().text = levelText_;
    }
    // A part ends with the group that held its start word; stack_ still has the size it had when
    // that word was read.
    if (!subFlows_.empty() && subFlows_.back()->depth == stack_.size()) endSubFlow();
    if (st_.dest == Dest::ShapePropValue) shapeProperty();
    // The instruction read is kept for appendText, which makes the next matching character the
    // field's result.
    if (st_.dest == Dest::SymbolField) pendingSymbol_ = std::exchange(symbolInst_, QString()).trimmed();
    const int fields = st_.fields;
    // Old-style numbering is described in a group of its own but applies to the paragraph around it.
    const bool oldList = st_.dest == Dest::OldList || st_.dest == Dest::OldListText;
    // The old-numbering state was set inside the \pn group. It is copied out here, because
    // restoring the parent would discard it.
    const ParaState inner = st_.para;
    st_ = stack_.back();
    if (oldList) {
        st_.para.oldList = inner.oldList;
        st_.para.oldBefore = inner.oldBefore;
        st_.para.oldAfter = inner.oldAfter;
        st_.para.oldAfterSet = inner.oldAfterSet;
        st_.para.oldStart = inner.oldStart;
    }
    stack_.pop_back();
    // Shape groups opened inside the closed group end with it.
    while (!shapeGroups_.empty() && shapeGroups_.back().depth > stack_.size())
        shapeGroups_.pop_back();
    // Set after restoring, so that the text following \oldcprops{...} in the parent group carries
    // the index.
    if (oldFormat >= 0) st_.chr.oldFormat = oldFormat;
    // Only when the comment's own group closes, not a group nested inside it.
    if (commentEnds && st_.dest != Dest::CommentText) endComment();
    // Fields opened inside the group close with it, innermost first.
    while (int(fieldInst_.size()) > fields) {
        // A field that ends without having shown a result shows what it stands for.
        if (!fieldShown_.back()) fieldWithoutResult(fieldInst_.back());
        fieldInst_.pop_back();
        fieldShown_.pop_back();
    }
}

// Code page for the bytes just read. Inside the font table: the entry's \cpg, else its charset's
// page, else the document's. Elsewhere: the same order for the current font, with symbol fonts
// mapped to their pseudo code pages.
int Parser::currentCodepage() const {
    if (st_.dest == Dest::FontTable) {
        if (fontCp_) return fontCp_;
        if (const int cp = codepageOfCharset(fontCharset_)) return cp;
        return ansiCodepage_;
    }
    auto it = fonts_.find(st_.chr.font);
    if (it != fonts_.end()) {
        if (it->symbol == SymbolFonts::Symbol) return kSymbolCodepage;
        if (it->symbol == SymbolFonts::Wingdings) return kWingdingsCodepage;
        if (it->codepage) return it->codepage;
        if (const int cp = codepageOfCharset(it->charset)) return cp;
    }
    return ansiCodepage_;
}

// NoSymbolFont for a font number the table lacks.
SymbolFonts::Font Parser::symbolFont(int font) const {
    auto it = fonts_.find(font);
    return it == fonts_.end() ? SymbolFonts::NoSymbolFont : it->symbol;
}

// Symbol fonts go byte by byte through their tables, keeping control bytes below 0x20. 1252 and
// unlisted pages go through Cp1252; other pages go through a QStringDecoder.
QString Parser::decode(const QByteArray& bytes, int cp) {
    if (cp == kSymbolCodepage || cp == kWingdingsCodepage) {
        const SymbolFonts::Font font = cp == kSymbolCodepage ? SymbolFonts::Symbol : SymbolFonts::Wingdings;
        QString out;
        out.reserve(bytes.size());
        for (char b : bytes) {
            const auto u = static_cast<unsigned char>(b);
            out.append(QChar(u < 0x20 ? char16_t(u) : SymbolFonts::toUnicode(font, u)));
        }
        return out;
    }
    if (cp == 1252) return Cp1252::decode(bytes);
    const char* name = codecName(cp);
    if (!name) return Cp1252::decode(bytes);
    // A stateless decoder carries nothing from one call to the next, so each batch of bytes
    // decodes on its own.
    auto& dec = decoders_[cp];
    if (!dec) {
        dec = std::make_unique<QStringDecoder>(name, QStringDecoder::Flag::Stateless);
        // A name Qt cannot decode leaves the entry empty, and the text is read as 1252.
        if (!dec->isValid()) dec.reset();
    }
    if (!dec) return Cp1252::decode(bytes);
    return dec->decode(bytes);
}

// Routes one raw byte by destination: table destinations collect their own text, skipped
// destinations drop it, and all others buffer it for decoding in the current code page.
void Parser::textByte(char c) {
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    switch (st_.dest) {
    case Dest::Skip:
    case Dest::ObjectShell:
    case Dest::OldList:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
    case Dest::ShapeInst:
        return;
    case Dest::LevelText:
        // Bytes are kept as U+0000 to U+00FF, so listFor can find the codes 0 to 8 that mark
        // number places.
        if (levelText_.size() < 64) levelText_.append(QChar(char16_t(static_cast<unsigned char>(c))));
        return;
    case Dest::ShapePropName:
    case Dest::ShapePropValue: {
        QByteArray& text = st_.dest == Dest::ShapePropName ? shapePropName_ : shapePropValue_;
        // Shape property names and values are kept raw, at most 64 bytes each.
        if (text.size() < 64) text.append(c);
        return;
    }
    case Dest::OldListText: {
        QString& text = st_.para.oldTextAfter ? st_.para.oldAfter : st_.para.oldBefore;
        // Decoded one byte at a time, and at most 32 characters are kept.
        if (text.size() < 32) text.append(decode(QByteArray(1, c), currentCodepage()));
        return;
    }
    case Dest::Pict: {
        int v;
        // Hex digits pair into bytes, high digit first: '8' then '9' gives 0x89. finishPicture
        // resets the state, so an odd last digit is lost.
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return; // white space and damage between the digits
        if (pict_.nibble < 0) {
            pict_.nibble = v;
        } else {
            if (pict_.data.size() < kMaxPictureBytes) pict_.data.append(char((pict_.nibble << 4) | v));
            pict_.nibble = -1;
        }
        return;
    }
    case Dest::ColorTable:
        // Each ';' ends an entry. An entry without \red, \green or \blue is an invalid QColor,
        // meaning automatic; a component not given is 0, so "\red255;" is (255, 0, 0).
        if (c == ';') {
            if (red_ < 0 && green_ < 0 && blue_ < 0)
                colors_.emplace_back();
            else
                colors_.emplace_back(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0));
            red_ = green_ = blue_ = -1;
        }
        return;
    case Dest::RevTable:
        // An empty name still takes its index, so \revauth numbers stay in step with the table.
        if (c == ';') {
            if (revAuthors_.size() < 4096) revAuthors_.push_back(revName_.trimmed());
            revName_.clear();
        } else if (revName_.size() < 256 && static_cast<unsigned char>(c) >= 0x20) {
            revName_ += decode(QByteArray(1, c), ansiCodepage_);
        }
        return;
    case Dest::FontTable:
        if (c == ';') {
            finishFontEntry();
        } else if (fontName_.size() < 256) {
            fontName_.append(c);
        }
        return;
    default:
        break;
    }
    const int cp = currentCodepage();
    // Bytes of another code page flush the waiting ones first, so each batch decodes in a single
    // page.
    if (!pending_.isEmpty() && cp != pendingCp_) flushText();
    pendingCp_ = cp;
    pending_.append(c);
}

// Decodes the waiting bytes as one batch, so a multibyte character written as several \'hh escapes
// comes out whole.
void Parser::flushText() {
    if (pending_.isEmpty()) return;
    const QByteArray bytes = pending_;
    pending_.clear();
    appendText(decode(bytes, pendingCp_));
}

// Puts decoded text where the destination wants it. Field instructions, symbol fields and comments
// collect it as text. In body text it drops control characters, starts a new run when the
// character state changed, and marks the paragraph as having content.
void Parser::appendText(const QString& text) {
    if (text.isEmpty()) return;
    if (st_.dest == Dest::FieldInst) {
        // Instruction text stops growing at 4096 characters.
        if (!fieldInst_.empty() && fieldInst_.back().size() < 4096) fieldInst_.back() += text;
        return;
    }
    if (st_.dest == Dest::SymbolField) {
        if (symbolInst_.size() < 4096) symbolInst_ += text;
        return;
    }
    if (st_.dest == Dest::CommentValue) {
        if (commentValue_.size() < 256) commentValue_ += text;
        return;
    }
    if (st_.dest == Dest::CommentText) {
        for (QChar ch : text)
            if ((ch.unicode() >= 0x20 || ch == u'\t') && comment_.text.size() < 65536) comment_.text += ch;
        return;
    }
    if (st_.dest != Dest::Normal) return;
    // Body text takes the innermost open comment range's id, or 0 outside any range.
    st_.chr.comment = openComments_.empty() ? 0 : openComments_.back().second;
    if (!pendingSymbol_.isEmpty()) {
        // The character of a symbol field we wrote as plain text for other readers' sake: it is
        // the field's result again, if it is the character the instruction names.
        const QString inst = std::exchange(pendingSymbol_, QString());
        const QString ch = symbolFieldText(inst);
        // The character must be at the very start of the text. It becomes one run tied to the
        // field, and the rest of the text follows with the state restored.
        if (!ch.isEmpty() && text.startsWith(ch)) {
            const CharState keep = st_.chr;
            st_.chr.field = fieldIndex(inst);
            appendText(ch);
            st_.chr = keep;
            appendText(text.mid(ch.size()));
            return;
        }
    }
    // Any body text counts as the innermost open field's result.
    if (!fieldShown_.empty()) fieldShown_.back() = 1;
    QString clean;
    clean.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\t' || u >= 0x20) {
            // U+FFFC is what a picture run consists of, so text never carries one; U+2029 and two
            // noncharacters are dropped as well.
            if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1 ||
                u == QChar::ObjectReplacementCharacter)
                continue;
            clean.append(ch);
        }
    }
    if (clean.isEmpty()) return;
    // A new run starts when none is open, when the state changed, or when the last run is a
    // picture, so a picture's run stays one character.
    if (!runOpen_ || !(runState_ == st_.chr) || para_.runs.empty() ||
        para_.runs.back().format.isImageFormat()) {
        para_.runs.push_back({QString(), charFormat(st_.chr)});
        runState_ = st_.chr;
        runOpen_ = true;
    }
    para_.runs.back().text += clean;
    paraHasContent_ = true;
}

// An index of 0, a negative one or one past the table gives an invalid colour, which callers treat
// as none.
QColor Parser::color(int index) const {
    if (index <= 0 || index >= int(colors_.size())) return QColor();
    return colors_[size_t(index)];
}

// Builds a Qt character format from a CharState. It sets only what differs from the defaults, then
// adds the revision marks, comment id, field instruction and link that the model keeps on formats.
QTextCharFormat Parser::charFormat(const CharState& s) const {
    QTextCharFormat f;
    auto it = fonts_.find(s.font);
    if (it != fonts_.end()) {
        if (!it->name.isEmpty()) f.setFontFamilies({it->name});
        if (it->charset != 0) f.setProperty(TerProperty::FontCharset, it->charset);
    }
    // Half points to points: the default 24 gives 12.0.
    f.setFontPointSize(s.size / 2.0);
    if (s.bold) f.setFontWeight(QFont::Bold);
    if (s.italic) f.setFontItalic(true);
    if (s.strike) f.setFontStrikeOut(true);
    switch (s.underline) {
    case UlSingle:
        f.setFontUnderline(true);
        break;
    case UlDouble:
        f.setFontUnderline(true);
        // A double underline is a plain underline plus the engine's DoubleUnderline flag.
        f.setProperty(TerProperty::DoubleUnderline, true);
        break;
    case UlDotted:
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case UlDash:
        f.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case UlDashDot:
        f.setUnderlineStyle(QTextCharFormat::DashDotLine);
        break;
    case UlWave:
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    default:
        break;
    }
    if (s.valign == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (s.valign == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (const QColor c = color(s.fg); c.isValid()) f.setForeground(c);
    if (const QColor c = color(s.bg); c.isValid()) f.setBackground(c);
    if (const QColor c = color(s.ulc); c.isValid()) f.setUnderlineColor(c);
    if (s.hidden) f.setProperty(TerProperty::Hidden, true);
    if (s.protect) f.setProperty(TerProperty::Protected, true);
    if (s.revised) RevisionMarks::setInserted(&f, revAuthor(s.revauth), s.revdttm);
    // Text may be both inserted and deleted; each mark keeps its own author and time.
    if (s.deleted) RevisionMarks::setDeleted(&f, revAuthor(s.revauthdel), s.revdttmdel);
    // An \oldcprops index outside the formats read gives an empty list, meaning the default
    // formatting.
    if (s.formatChanged)
        RevisionMarks::setFormatChanged(&f, revAuthor(s.crauth), s.crdate,
                                        s.oldFormat >= 0 && size_t(s.oldFormat) < oldFormats_.size()
                                            ? oldFormats_[size_t(s.oldFormat)]
                                            : QVariantList());
    if (s.comment > 0) f.setProperty(TerProperty::CommentId, s.comment);
    if (s.boxed) f.setProperty(TerProperty::Boxed, true);
    if (s.caps) f.setFontCapitalization(QFont::AllUppercase);
    // controlWord clears caps whenever it sets scaps, and the other way round, so at most one of
    // these two lines takes effect.
    if (s.scaps) f.setFontCapitalization(QFont::SmallCaps);
    if (s.expand != 0) {
        // Letter spacing in absolute pixels: 30 twips give 2.0 px.
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(px(s.expand));
    }
    if (s.scale != 100) f.setFontStretch(s.scale);
    // Only a valid index adds the instruction; -1 marks text outside any field.
    if (s.field >= 0 && s.field < int(fieldTexts_.size()))
        f.setProperty(TerProperty::FieldInstruction, fieldTexts_[size_t(s.field)]);
    if (s.link >= 0 && s.link < int(links_.size())) {
        f.setAnchor(true);
        f.setAnchorHref(links_[size_t(s.link)]);
        // The target is kept twice, as Qt's anchor and as the engine's LinkTarget.
        f.setProperty(TerProperty::LinkTarget, links_[size_t(s.link)]);
    }
    return f;
}

// Turns a ParaState into a QTextBlockFormat, leaving unset whatever is zero or the default.
QTextBlockFormat Parser::blockFormat(const ParaState& p) const {
    QTextBlockFormat b;
    if (p.align == 1) b.setAlignment(Qt::AlignHCenter);
    if (p.align == 2) b.setAlignment(Qt::AlignRight);
    if (p.align == 3) b.setAlignment(Qt::AlignJustify);
    if (p.li) b.setLeftMargin(px(p.li));
    if (p.ri) b.setRightMargin(px(p.ri));
    if (p.fi) b.setTextIndent(px(p.fi));
    if (p.sb) b.setTopMargin(px(p.sb));
    if (p.sa) b.setBottomMargin(px(p.sa));
    if (p.sl != 0) {
        if (p.slmult) {
            // With \slmult, sl counts 240ths of a line: 360 gives 150 % proportional height, and
            // 240 (single spacing) sets nothing.
            if (p.sl > 0 && p.sl != 240)
                b.setLineHeight(p.sl * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        } else if (p.sl > 0) {
            b.setLineHeight(px(p.sl), QTextBlockFormat::MinimumHeight);
        } else {
            b.setLineHeight(px(-p.sl), QTextBlockFormat::FixedHeight);
        }
    }
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop& t : p.tabs) {
            QTextOption::Tab tab;
            tab.position = px(t.pos);
            tab.type = t.type == 1   ? QTextOption::CenterTab
                       : t.type == 2 ? QTextOption::RightTab
                       : t.type == 3 ? QTextOption::DelimiterTab
                                     : QTextOption::LeftTab;
            // Decimal tabs align on a '.'.
            if (t.type == 3) tab.delimiter = QLatin1Char('.');
            tabs.append(tab);
        }
        b.setTabPositions(tabs);
    }
    if (p.keep) b.setNonBreakableLines(true);
    if (p.keepn) b.setProperty(TerProperty::KeepWithNext, true);
    if (p.widow) b.setProperty(TerProperty::WidowControl, true);
    if (p.pagebb) b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.borders) b.setProperty(TerProperty::ParaBorders, p.borders);
    QColor shade = color(p.cbpat);
    // Example: shading 2500 with neither colour gives white mixed with 25 % black, so each channel
    // is int(255 × 0.75 + 0 + 0.5) = 191.
    if (p.shading > 0) {
        // Shading mixes the pattern colour (black when absent) into the background (white when absent).
        const QColor fore = color(p.cfpat).isValid() ? color(p.cfpat) : QColor(Qt::black);
        const QColor back = shade.isValid() ? shade : QColor(Qt::white);
        const double k = std::clamp(p.shading, 0, 10000) / 10000.0;
        shade = QColor(int(back.red() * (1 - k) + fore.red() * k + 0.5),
                       int(back.green() * (1 - k) + fore.green() * k + 0.5),
                       int(back.blue() * (1 - k) + fore.blue() * k + 0.5));
    }
    if (shade.isValid()) b.setBackground(shade);
    return b;
}

// Finds or makes the model list for a paragraph, so that paragraphs of one list share one
// QTextListFormat. Modern lists key on (\ls, \ilvl); \pn lists key on their style, texts and
// start. A paragraph in no list gives -1.
int Parser::listFor(const ParaState& p) {
    int key1, key2;
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    int level = 0;
    QString prefix, suffix, bullet;
    bool numbered = true;
    int start = 1;
    if (p.ls >= 0) {
        key1 = p.ls;
        key2 = p.ilvl;
        // Levels beyond 8 are treated as 8.
        level = std::clamp(p.ilvl, 0, 8);
        const ListDef* def = nullptr;
        // \ls names an override, and the override names the \listid whose levels apply. Without
        // them the level is the default: decimal, starting at 1.
        auto ov = overrides_.find(p.ls);
        if (ov != overrides_.end()) {
            auto it = lists_.find(ov->second);
            if (it != lists_.end()) def = &it->second;
        }
        ListLevel lv = def && level < int(def->levels.size()) ? def->levels[size_t(level)] : ListLevel();
        // An override may give a level a format of its own (another bullet, another numbering).
        if (auto od = overrideDefs_.find(p.ls);
            od != overrideDefs_.end() && level < int(od->second.levels.size())) {
            const ListLevel& own = od->second.levels[size_t(level)];
            // An override's level replaces the list's level only when it has a \listlevel of its
            // own; a start of its own applies either way.
            if (own.defined) lv = own;
            if (own.startSet) lv.start = own.start;
        }
        start = lv.start;
        // An item numbers the levels below it anew, unless a level says it goes on.
        for (auto it = listIndex_.lower_bound({key1, level + 1});
             it != listIndex_.end() && it->first.first == key1;) {
            const int deeper = it->first.second;
            const bool goesOn = def && deeper >= 0 && deeper < int(def->levels.size()) &&
                                def->levels[size_t(deeper)].noRestart;
            it = goesOn ? std::next(it) : listIndex_.erase(it);
        }
        // The level text: its length, then literal characters and the places (codes 0-8) where the
        // numbers of the levels go.
        QString text = lv.text;
        // Example: \'02\'00.; is read as U+0002 U+0000 '.' ';'. The ';' is dropped, then the
        // length character, leaving U+0000 '.': level 0's number followed by '.'.
        if (text.endsWith(u';')) text.chop(1);
        if (!text.isEmpty()) text.remove(0, 1);
        const SymbolFonts::Font sym = symbolFont(lv.font);
        for (QChar& ch : text)
            if (ch.unicode() >= 0x20) ch = QChar(SymbolFonts::mapCharacter(sym, ch.unicode()));
        switch (lv.nfc) {
        case 1:
            style = QTextListFormat::ListUpperRoman;
            break;
        case 2:
            style = QTextListFormat::ListLowerRoman;
            break;
        case 3:
            style = QTextListFormat::ListUpperAlpha;
            break;
        case 4:
            style = QTextListFormat::ListLowerAlpha;
            break;
        case 23:
        case 255:
            numbered = false;
            break;
        default:
            style = QTextListFormat::ListDecimal;
            break;
        }
        if (numbered) {
            // The place of this level's own number: the code equal to the level.
            const qsizetype at = text.indexOf(QChar(char16_t(level)));
            if (at >= 0) {
                qsizetype from = at, to = at + 1;
                // The literal text around the number reaches out to the neighbouring number
                // places, which are codes below 9.
                while (from > 0 && text.at(from - 1).unicode() >= 9)
                    --from;
                while (to < text.size() && text.at(to).unicode() >= 9)
                    ++to;
                // Only a number that leads the text has a prefix of its own; one after the numbers of
                // higher levels would repeat their separators.
                if (from == 0) prefix = text.mid(0, at);
                // Example: level 1 with U+0000 '.' U+0001 ')' gives at 2 and from 1. The suffix is
                // ')', and there is no prefix, since the '.' follows level 0's number.
                suffix = text.mid(at + 1, to - at - 1);
            } else if (!text.isEmpty()) {
                suffix = QStringLiteral(".");
            }
        } else {
            // The bullet is the level text's visible characters. With none, U+2022 decides the
            // shape.
            for (QChar ch : text)
                if (ch.unicode() >= 9 && !ch.isSpace()) bullet.append(ch);
            // Qt draws three bullet shapes; the level's own character is kept for saving.
            const char16_t b = bullet.isEmpty() ? u'\x2022' : bullet.at(0).unicode();
            // A few round characters give Qt's circle, a few square ones its square, and
            // everything else the disc.
            if (b == u'o' || b == 0x25CB || b == 0x25E6 || b == 0x274D || b == 0x25CE)
                style = QTextListFormat::ListCircle;
            else if (b == 0x25AA || b == 0x25A0 || b == 0x25A1 || b == 0x25FB || b == 0x2751 || b == 0x2752 ||
                     b == 0x25C6 || b == 0x2756 || b == 0x2B27 || b == 0x29EB)
                style = QTextListFormat::ListSquare;
            else
                style = QTextListFormat::ListDisc;
            // nfc 255 with no level text stores no bullet text.
            if (lv.nfc == 255 && lv.text.isEmpty()) bullet.clear();
        }
    } else if (p.oldList != 0) {
        // Example: ListDecimal (-4) gives the key -996. Every such key is negative, so it never
        // meets an \ls number, which is 0 or more.
        key1 = -1000 - p.oldList;
        style = QTextListFormat::Style(p.oldList);
        prefix = p.oldBefore;
        suffix = p.oldAfterSet ? p.oldAfter : QStringLiteral(".");
        // Numbers with other texts around them ("1.", "1)", "(1)") are lists of their own.
        start = p.oldStart;
        // The same prefix, suffix and start reuse the position found; new ones are appended, so
        // key2 is their position.
        const auto texts = std::make_tuple(prefix, suffix, start);
        auto known = std::find(oldListTexts_.begin(), oldListTexts_.end(), texts);
        key2 = int(known - oldListTexts_.begin());
        if (known == oldListTexts_.end()) oldListTexts_.push_back(texts);
        numbered = style != QTextListFormat::ListDisc;
        // A bulleted \pn list keeps no prefix text.
        if (!numbered) prefix.clear();
    } else {
        return -1;
    }
    // A list once made is reused until the restart in listFor erases its key.
    auto it = listIndex_.find({key1, key2});
    if (it != listIndex_.end()) return it->second;
    QTextListFormat f;
    f.setStyle(style);
    f.setIndent(level + 1);
    if (!prefix.isEmpty()) f.setNumberPrefix(prefix);
    // "." is Qt's default suffix, so it is left unset.
    if (numbered && suffix != QLatin1String(".")) f.setNumberSuffix(suffix);
    // Only a bullet other than the standard U+2022 is stored.
    if (!bullet.isEmpty() && bullet != QStringLiteral("\u2022"))
        f.setProperty(TerProperty::ListBulletText, bullet);
    // Starts other than 1 are kept as the engine's ListStart.
    if (numbered && start != 1) f.setProperty(TerProperty::ListStart, start);
    const int idx = int(doc_.lists.size());
    doc_.lists.push_back(f);
    listIndex_[{key1, key2}] = idx;
    return idx;
}

// A table still being built is flushed first, so it stands before the new item in the flow.
void Parser::addItem(Item item) {
    if (!rows_.empty() || !rowCells_.empty() || !cellItems_.empty()) flushTable();
    flow_->push_back(std::move(item));
}

// Ends the paragraph with the current paragraph and character state. It goes into the cell when in
// a table; otherwise into the flow, into the frame just made, or into a new frame.
void Parser::endParagraph(bool pageBreak, bool endsCell) {
    flushText();
    // A symbol field whose character never came is forgotten at the paragraph end.
    pendingSymbol_.clear();
    Paragraph p = std::move(para_);
    para_ = Paragraph();
    runOpen_ = false;
    paraHasContent_ = false;
    // The state at the paragraph's end decides its whole format, as paragraph words may come
    // anywhere before \par.
    p.format = blockFormat(st_.para);
    p.charFormat = charFormat(st_.chr);
    // A paragraph end's tracked change is its own, kept with the paragraph; the paragraph's
    // character format keeps none.
    if (!endsCell) {
        if (st_.chr.revised)
            RevisionMarks::setEndInserted(&p.format, revAuthor(st_.chr.revauth), st_.chr.revdttm);
        if (st_.chr.deleted)
            RevisionMarks::setEndDeleted(&p.format, revAuthor(st_.chr.revauthdel), st_.chr.revdttmdel);
    }
    // The paragraph's own character format keeps only the look; marks, comments, links, fields and
    // note references belong to runs.
    RevisionMarks::clearAll(&p.charFormat);
    p.charFormat.clearProperty(TerProperty::CommentId);
    p.charFormat.clearProperty(QTextFormat::AnchorHref);
    p.charFormat.clearProperty(QTextFormat::IsAnchor);
    p.charFormat.clearProperty(TerProperty::LinkTarget);
    p.charFormat.clearProperty(TerProperty::FieldInstruction);
    p.charFormat.clearProperty(TerProperty::NoteReference);
    p.list = listFor(st_.para);
    Item item;
    item.paragraph = std::move(p);
    // Inside a table, paragraphs go to the current cell even without \cell, until \cell, \row or
    // the table ends.
    if (st_.para.intbl || endsCell) {
        cellItems_.push_back(std::move(item));
        return;
    }
    if (pageBreak) {
        // \page becomes a break after this paragraph, flagged with PageBreakParagraph.
        item.paragraph.format.setProperty(TerProperty::PageBreakParagraph, true);
        item.paragraph.format.setPageBreakPolicy(item.paragraph.format.pageBreakPolicy() |
                                                 QTextFormat::PageBreak_AlwaysAfter);
    }
    if (st_.para.framed) {
        // Paragraphs in one positioned frame follow each other with the same frame; the engine
        // shows the frame's text where it stands, as a text box.
        const ParaState& q = st_.para;
        const std::array<int, 4> key{q.posx, q.posy, q.absw, q.absh};
        // The paragraph joins only the frame just added, in the same flow and with the same place
        // and size, and only while no table waits to come first.
        if (frameFlow_ == flow_ && frameIndex_ + 1 == flow_->size() && key == frameKey_ &&
            flow_->back().kind == Item::FrameItem && rows_.empty() && rowCells_.empty() &&
            cellItems_.empty()) {
            flow_->back().frame.content.push_back(std::move(item));
            return;
        }
        Item frame;
        frame.kind = Item::FrameItem;
        QTextFrameFormat ff;
        ff.setProperty(TerProperty::TextBox, true);
        ff.setProperty(TerProperty::TextBoxLeft, q.posx);
        ff.setProperty(TerProperty::TextBoxTop, q.posy);
        ff.setProperty(TerProperty::TextBoxWidth, q.absw);
        ff.setProperty(TerProperty::TextBoxHeight, q.absh);
        ff.setProperty(TerProperty::TextBoxAcrossFrom, q.frameAcross);
        ff.setProperty(TerProperty::TextBoxDownFrom, q.frameDown);
        ff.setProperty(TerProperty::TextBoxParagraphFrame, true);
        ff.setProperty(TerProperty::TextBoxNoLine, true); // lines are the paragraphs' own borders
        // A positive \absh is a minimum, so the box may grow; a negative one is exact.
        if (!q.frameExact) ff.setProperty(TerProperty::TextBoxGrows, true);
        if (q.frameWrap) ff.setProperty(TerProperty::TextBoxWrap, q.frameWrap);
        if (q.frameAlignX) ff.setProperty(TerProperty::TextBoxAlignAcross, q.frameAlignX);
        if (q.frameAlignY) ff.setProperty(TerProperty::TextBoxAlignDown, q.frameAlignY);
        ff.setBorder(1);
        ff.setBorderBrush(QColor(0x80, 0x80, 0x80));
        ff.setPadding(4);
        frame.frame.format = ff;
        frame.frame.content.push_back(std::move(item));
        addItem(std::move(frame));
        frameFlow_ = flow_;
        frameIndex_ = flow_->size() - 1;
        frameKey_ = key;
        doc_.layoutSimplified = true;
        return;
    }
    addItem(std::move(item));
}

// Ends the cell's last paragraph, even an empty one, so every closed cell has at least one
// paragraph, then moves the cell into the row.
void Parser::endCell() {
    endParagraph(false, true);
    rowCells_.push_back(std::move(cellItems_));
    cellItems_.clear();
}

// \row: a paragraph with content that no \cell closed becomes a last cell. The row is kept with
// the row definition in force.
void Parser::endRow() {
    flushText();
    if (paraHasContent_) endCell();
    if (!cellItems_.empty()) {
        rowCells_.push_back(std::move(cellItems_));
        cellItems_.clear();
    }
    // A \row with no cells makes no row.
    if (rowCells_.empty()) return;
    rows_.push_back({std::move(rowCells_), rowDef_});
    rowCells_.clear();
}

// Turns the rows read into one Table item. Columns come from the distinct right edges of all rows;
// cells are placed by their edges; merges resolve through an owner grid; each cell gets its own
// borders and shading.
void Parser::flushTable() {
    // Cells that were never closed by \row belong to a last row.
    if (!cellItems_.empty() || !rowCells_.empty()) {
        if (!cellItems_.empty()) {
            rowCells_.push_back(std::move(cellItems_));
            cellItems_.clear();
        }
        rows_.push_back({std::move(rowCells_), rowDef_});
        rowCells_.clear();
    }
    if (rows_.empty()) return;
    std::vector<PendingRow> rows = std::move(rows_);
    rows_.clear();

    // Columns are the distinct right cell edges of all rows.
    std::vector<int> edges;
    size_t maxCells = 0;
    for (const PendingRow& r : rows) {
        maxCells = std::max(maxCells, r.cells.size());
        for (const CellDef& d : r.def.cells)
            edges.push_back(d.right);
    }
    std::sort(edges.begin(), edges.end());
    // Example: rows with \cellx 2000, 4000 and 2000, 3000, 4000 give the edges 2000, 3000, 4000,
    // so three columns.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Edges decide the columns only when there are some and not too many; otherwise the widest
    // row's cell count does.
    const bool byEdges = !edges.empty() && edges.size() <= size_t(kMaxTableColumns);
    int columns = byEdges ? int(edges.size()) : int(std::min<size_t>(maxCells, kMaxTableColumns));
    columns = std::max(columns, 1);
    // Rows with more cells than their definitions (or than the edges) widen the table.
    for (const PendingRow& r : rows) {
        if (r.cells.size() > r.def.cells.size())
            columns = std::max<int>(columns, std::min<int>(int(r.cells.size()), kMaxTableColumns));
    }
    // Example: 1000 columns by 1001 rows is 1001000 cells, above the cap, so the cells' paragraphs
    // follow one another in the flow.
    if (qint64(columns) * qint64(rows.size()) > kMaxTableCells) {
        // Too large to be a table: keep the text as paragraphs.
        for (PendingRow& r : rows)
            for (auto& cell : r.cells)
                for (Item& it : cell)
                    flow_->push_back(std::move(it));
        return;
    }

    Table t;
    t.rows = int(rows.size());
    t.columns = columns;
    QTextTableFormat tf;
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    bool anyBorder = false;
    const RowDef& first = rows.front().def;
    if (first.gap > 0) tf.setCellPadding(px(first.gap));
    if (first.left > 0) tf.setLeftMargin(px(first.left));
    if (first.align == 1) tf.setAlignment(Qt::AlignHCenter);
    if (first.align == 2) tf.setAlignment(Qt::AlignRight);
    // Widths come from consecutive edges, the first measured from the row's left: left 0 with
    // edges 1500, 3000 gives 100 px and 100 px.
    if (byEdges && int(edges.size()) == columns) {
        QList<QTextLength> widths;
        int prev = first.left;
        for (int e : edges) {
            widths.append(QTextLength(QTextLength::FixedLength, px(std::max(e - prev, 1))));
            prev = e;
        }
        tf.setColumnWidthConstraints(widths);
    }

    // owner[r][c] is the index in t.cells of the cell covering that grid place, -1 when none;
    // merges look left and up in it.
    std::vector<std::vector<int>> owner(size_t(t.rows), std::vector<int>(size_t(columns), -1));
    for (int r = 0; r < t.rows; ++r) {
        PendingRow& row = rows[size_t(r)];
        int col = 0;
        // Right edge of the previous cell in this row; a cell starts at the first edge after it.
        int prevRight = std::numeric_limits<int>::min();
        for (size_t k = 0; k < row.cells.size() && col < columns; ++k) {
            const CellDef def = k < row.def.cells.size() ? row.def.cells[k] : CellDef();
            int span = 1;
            if (byEdges && k < row.def.cells.size()) {
                // Example: with edges 2000, 3000, 4000, a cell after 2000 with right edge 4000
                // starts at column 1 and ends at column 2: span 2.
                const int start =
                    int(std::upper_bound(edges.begin(), edges.end(), prevRight) - edges.begin());
                const int end = int(std::lower_bound(edges.begin(), edges.end(), def.right) - edges.begin());
                col = std::max(col, std::min(start, columns - 1));
                span = std::max(1, std::min(end, columns - 1) - col + 1);
                prevRight = def.right;
            }
            // A span never reaches past the last column.
            span = std::min(span, columns - col);
            // A cell merged into its left or upper neighbour widens or lengthens that one.
            if (def.hmerge && col > 0 && owner[size_t(r)][size_t(col - 1)] >= 0) {
                Cell& left = t.cells[size_t(owner[size_t(r)][size_t(col - 1)])];
                // Only a left cell that starts in this row takes the merge; a cell reaching down
                // from above does not.
                if (left.row == r) {
                    left.columnSpan += span;
                    for (int x = col; x < col + span; ++x)
                        owner[size_t(r)][size_t(x)] = owner[size_t(r)][size_t(col - 1)];
                    col += span;
                    continue;
                }
            }
            if (def.vmerge && r > 0 && owner[size_t(r - 1)][size_t(col)] >= 0) {
                Cell& up = t.cells[size_t(owner[size_t(r - 1)][size_t(col)])];
                // Merges up only into a cell with the same columns whose rows end just above this
                // one.
                if (up.column == col && up.columnSpan == span && up.row + up.rowSpan == r) {
                    up.rowSpan += 1;
                    for (int x = col; x < col + span; ++x)
                        owner[size_t(r)][size_t(x)] = owner[size_t(r - 1)][size_t(col)];
                    col += span;
                    continue;
                }
            }
            // A cell that merged into a neighbour was skipped above, along with its own content;
            // any other cell is made here.
            Cell c;
            c.row = r;
            c.column = col;
            c.columnSpan = span;
            QTextTableCellFormat cf;
            if (const QColor bg = color(def.bg); bg.isValid()) cf.setBackground(bg);
            if (def.valign == 1) cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            if (def.valign == 2) cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
            for (int side = 0; side < 4; ++side) {
                const BorderSpec& b = def.border[side];
                if (!b.on) continue;
                anyBorder = true;
                // At least 1 px; the default 15 twips is exactly 1.
                const double w = std::max(1.0, px(b.width));
                const QBrush brush(color(b.color).isValid() ? color(b.color) : QColor(Qt::black));
                switch (side) {
                case 0:
                    cf.setTopBorder(w);
                    cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setTopBorderBrush(brush);
                    break;
                case 1:
                    cf.setBottomBorder(w);
                    cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setBottomBorderBrush(brush);
                    break;
                case 2:
                    cf.setLeftBorder(w);
                    cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setLeftBorderBrush(brush);
                    break;
                default:
                    cf.setRightBorder(w);
                    cf.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setRightBorderBrush(brush);
                    break;
                }
            }
            c.format = cf;
            c.content = std::move(row.cells[k]);
            for (int x = col; x < col + span; ++x)
                owner[size_t(r)][size_t(x)] = int(t.cells.size());
            t.cells.push_back(std::move(c));
            col += span;
        }
    }
    // The table frame gets a 1 px border only when some cell has a border.
    tf.setBorder(anyBorder ? 1 : 0);
    t.format = tf;
    Item item;
    item.kind = Item::TableItem;
    item.table = std::move(t);
    flow_->push_back(std::move(item));
}

// Stores the entry being read under its number, its name decoded in its own code page and trimmed,
// then resets for the next entry. Without a number only the reset happens.
void Parser::finishFontEntry() {
    if (fontNumber_ >= 0) {
        Font f;
        f.charset = fontCharset_;
        f.codepage = fontCp_;
        const int cp =
            fontCp_ ? fontCp_
                    : (codepageOfCharset(fontCharset_) ? codepageOfCharset(fontCharset_) : ansiCodepage_);
        f.name = decode(fontName_, cp).trimmed();
        // A known symbol font name routes the font's text through SymbolFonts.
        f.symbol = SymbolFonts::fontOf(f.name);
        fonts_.insert(fontNumber_, f);
    }
    fontName_.clear();
    fontNumber_ = -1;
    fontCharset_ = 0;
    fontCp_ = 0;
}

// Runs as a \pict group closes. It decodes PNG or JPEG within the budget, else makes a
// placeholder; it registers the image and any source bytes, and adds one U+FFFC run to the
// paragraph.
void Parser::finishPicture() {
    Picture p = std::move(pict_);
    pict_ = Picture();
    // pict_ is reset in every case; only a group that is still a picture destination makes an
    // image.
    if (st_.dest != Dest::Pict) return;
    // Where the picture shows: the goal size, else the picture's own size, scaled.
    auto sideTwips = [](int goal, int own, int scale) {
        // Twips for one side: the goal size if given, else own pixels × 15, then scaled and
        // clamped to 15..31680. Example: own 200 px, no goal, scale 50 gives 3000 × 50 / 100 =
        // 1500 twips.
        qint64 t = goal > 0 ? goal : own * kTwipsPerPixel;
        t = t * std::clamp(scale, 1, 1000) / 100;
        return int(std::clamp<qint64>(t, kTwipsPerPixel, 31680));
    };
    QImage img;
    QSize own;
    const bool readable = (p.kind == 1 || p.kind == 2) && !p.data.isEmpty();
    if (readable) {
        // Decoded at the size it is shown, which is known before the pixels are.
        QSize shown;
        QBuffer buf;
        buf.setData(p.data);
        if (buf.open(QIODevice::ReadOnly)) {
            // Only the header is read here, so that decode can aim at the shown size before any
            // pixels exist.
            const QSize header = QImageReader(&buf).size();
            if (header.isValid())
                shown = QSize(sideTwips(p.goalw, header.width(), p.scalex) / kTwipsPerPixel,
                              sideTwips(p.goalh, header.height(), p.scaley) / kTwipsPerPixel);
        }
        // Decoded only as PNG or JPEG, whatever the control word said; own receives the header's
        // size even when decoding is refused.
        img = PictureData::decode(p.data, shown, &pictureBudget_, {"png", "jpeg"}, &own);
        // Counts pictures that were readable in kind but could not be shown.
        if (img.isNull()) ++doc_.picturesReplaced;
    }
    int wTwips, hTwips;
    if (!img.isNull()) {
        wTwips = sideTwips(p.goalw, own.width(), p.scalex);
        hTwips = sideTwips(p.goalh, own.height(), p.scaley);
    } else if (own.isValid() && !own.isEmpty()) {
        // Too large to show: a placeholder of the size the picture would have.
        wTwips = sideTwips(p.goalw, own.width(), p.scalex);
        hTwips = sideTwips(p.goalh, own.height(), p.scaley);
        img = PictureData::placeholder(
            QSize(std::max(1, wTwips / kTwipsPerPixel), std::max(1, hTwips / kTwipsPerPixel)));
    } else {
        // Pictures we cannot show keep their place as a framed grey box of their size.
        wTwips = sideTwips(p.goalw, p.picw > 0 ? std::min(p.picw, 2000) : 32, p.scalex);
        hTwips = sideTwips(p.goalh, p.pich > 0 ? std::min(p.pich, 2000) : 32, p.scaley);
        img = PictureData::placeholder(
            QSize(std::max(1, wTwips / kTwipsPerPixel), std::max(1, hTwips / kTwipsPerPixel)));
    }
    const QString name = QStringLiteral("tdimage:%1").arg(++imageCount_);
    doc_.images.emplace_back(name, img);
    // Only PNG and JPEG keep their bytes, so that saving can write them back unchanged.
    if (readable) doc_.imageSources.emplace_back(name, p.data);
    QTextImageFormat f;
    // The picture takes the character format around it (links, hidden text) besides its size.
    static_cast<QTextCharFormat&>(f) = charFormat(stack_.empty() ? st_.chr : stack_.back().chr);
    f.setObjectType(QTextFormat::ImageObject);
    f.setName(name);
    f.setWidth(px(wTwips));
    f.setHeight(px(hTwips));
    // Insert into the paragraph of the enclosing (normal) destination.
    if (stack_.empty() || stack_.back().dest != Dest::Normal) return;
    para_.runs.push_back({QString(QChar::ObjectReplacementCharacter), f});
    // Text after the picture starts a new run.
    runOpen_ = false;
    paraHasContent_ = true;
}

// Opens a field with an empty instruction and nothing shown yet; popGroup closes it with the group
// that began it.
void Parser::startField() {
    fieldInst_.emplace_back();
    fieldShown_.push_back(0);
}

// At \fldrslt: SYMBOL shows its named character and skips the result group; HYPERLINK sets a link
// for the result text; every other field ties its result to its instruction.
void Parser::fieldResult() {
    if (fieldInst_.empty()) return;
    const QString inst = fieldInst_.back().trimmed();
    const QString name = inst.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
    if (name == QLatin1String("SYMBOL")) {
        // The instruction names the character; the result is only a picture of it in some font.
        fieldShown_.back() = 1;
        const QString ch = symbolFieldText(inst);
        if (!ch.isEmpty()) {
            const CharState keep = st_.chr;
            st_.chr.field = fieldIndex(inst);
            // appendText writes only in body text, so the destination is switched for this one
            // call.
            st_.dest = Dest::Normal;
            appendText(ch);
            st_.chr = keep;
        }
        // The rest of the result group is skipped.
        st_.dest = Dest::Skip;
        return;
    }
    if (name != QLatin1String("HYPERLINK")) {
        // The result stays tied to its instruction, so that saving writes the field again.
        if (!inst.isEmpty()) st_.chr.field = fieldIndex(inst);
        return;
    }
    // HYPERLINK "target" [\l "anchor"] [\o "tip"] ...; the target may also come unquoted.
    QStringList args;
    QString cur;
    bool quoted = false, any = false;
    // Reading starts after "HYPERLINK", which is 9 characters. Quotes group words together and
    // spaces split unquoted ones.
    for (qsizetype i = 9; i < inst.size(); ++i) {
        const QChar c = inst.at(i);
        if (c == u'"') {
            if (quoted) {
                args.append(cur);
                cur.clear();
                any = false;
            }
            quoted = !quoted;
        } else if (!quoted && c.isSpace()) {
            if (any) args.append(cur);
            cur.clear();
            any = false;
        } else {
            cur.append(c);
            any = true;
        }
    }
    if (any) args.append(cur);
    QString target, anchor;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a.startsWith(u'\\')) {
            if (a == QLatin1String("\\l") && i + 1 < args.size())
                anchor = args.at(++i);
            else if (i + 1 < args.size() && (a == QLatin1String("\\o") || a == QLatin1String("\\t")))
                ++i;
        } else if (target.isEmpty()) {
            target = a;
        }
    }
    // Example: HYPERLINK "x" \l "y" gives the target x#y.
    if (!anchor.isEmpty()) target += u'#' + anchor;
    // Without a target the result stays plain text.
    if (target.isEmpty()) return;
    auto it = linkIndex_.find(target);
    int idx;
    if (it == linkIndex_.end()) {
        idx = int(links_.size());
        links_.push_back(target);
        linkIndex_.insert(target, idx);
    } else {
        idx = it.value();
    }
    // Set on the result group's state, so the link ends with that group.
    st_.chr.link = idx;
}

// Equal instructions share one index.
int Parser::fieldIndex(const QString& inst) {
    auto it = fieldIndex_.find(inst);
    if (it != fieldIndex_.end()) return it.value();
    const int idx = int(fieldTexts_.size());
    fieldTexts_.push_back(inst);
    fieldIndex_.insert(inst, idx);
    return idx;
}

// The character a SYMBOL instruction names. Empty when the code is missing, zero, above 0xFFFF, or
// a character body text never carries.
QString Parser::symbolFieldText(const QString& inst) const {
    // SYMBOL code [\f "font"] [\u | \a | \j] [\s size] [\h]
    const QStringList args = inst.split(u' ', Qt::SkipEmptyParts);
    if (args.size() < 2) return QString();
    bool ok = false;
    const QString num = args.at(1);
    // Decimal or 0x hex: "0x41" and "65" name the same code.
    const uint code = num.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? num.mid(2).toUInt(&ok, 16)
                                                                               : num.toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0xFFFF) return QString();
    bool unicode = false;
    QString font;
    // The font name is the first quoted text after \f.
    const qsizetype fq = inst.indexOf(QLatin1String("\\f"), 0, Qt::CaseInsensitive);
    if (fq >= 0) {
        const qsizetype q1 = inst.indexOf(u'"', fq);
        const qsizetype q2 = q1 >= 0 ? inst.indexOf(u'"', q1 + 1) : -1;
        if (q2 > q1) font = inst.mid(q1 + 1, q2 - q1 - 1);
    }
    for (const QString& a : args)
        if (a.compare(QLatin1String("\\u"), Qt::CaseInsensitive) == 0) unicode = true;
    const SymbolFonts::Font sym = SymbolFonts::fontOf(font);
    char16_t c = char16_t(code);
    if (sym != SymbolFonts::NoSymbolFont) {
        c = SymbolFonts::mapCharacter(sym, c);
    } else if (!unicode && code < 0x100) {
        const QByteArray b(1, char(code));
        const QString d = Cp1252::decode(b);
        if (!d.isEmpty()) c = d.at(0).unicode();
    }
    // The same exclusions as appendText, so the result passes through it unchanged.
    if (c < 0x20 || QChar(c).isSurrogate() || c == 0xFDD0 || c == 0xFDD1 ||
        c == QChar::ObjectReplacementCharacter)
        return QString();
    return QString(QChar(c));
}

// Shows text for a field that had no result: a SYMBOL's character, "1" for the page-count fields,
// nothing for the rest. The text is tied to the field's instruction.
void Parser::fieldWithoutResult(const QString& raw) {
    const QString inst = raw.trimmed();
    const QString name = inst.section(u' ', 0, 0, QString::SectionSkipEmpty).toUpper();
    QString text;
    if (name == QLatin1String("SYMBOL"))
        text = symbolFieldText(inst);
    else if (name == QLatin1String("PAGE") || name == QLatin1String("NUMPAGES") ||
             name == QLatin1String("SECTIONPAGES"))
        // Page numbers are filled in where the page is known (headers and footers); the body
        // shows the first page's.
        text = QStringLiteral("1");
    // Only in body text.
    if (text.isEmpty() || st_.dest != Dest::Normal) return;
    const CharState keep = st_.chr;
    st_.chr.field = fieldIndex(inst);
    appendText(text);
    st_.chr = keep;
}

// Begins a part: saves the enclosing paragraph, run and table state in a new SubFlow, starts with
// empty ones, and points flow_ at the part's items.
void Parser::startSubFlow(SubFlow::Kind kind, int target) {
    flushText();
    auto f = std::make_unique<SubFlow>();
    f->kind = kind;
    f->target = target;
    // The part ends when the group holding this word closes (see popGroup).
    f->depth = stack_.size();
    f->outerFlow = flow_;
    f->para = std::move(para_);
    f->paraHasContent = paraHasContent_;
    f->runOpen = runOpen_;
    f->runState = runState_;
    f->rowDef = rowDef_;
    f->cellDef = cellDef_;
    f->cellBorderSide = cellBorderSide_;
    f->rows = std::move(rows_);
    f->rowCells = std::move(rowCells_);
    f->cellItems = std::move(cellItems_);
    para_ = Paragraph();
    paraHasContent_ = runOpen_ = false;
    rowDef_ = RowDef();
    cellDef_ = CellDef();
    cellBorderSide_ = -1;
    rows_.clear();
    rowCells_.clear();
    cellItems_.clear();
    flow_ = &f->items;
    subFlows_.push_back(std::move(f));
    // The part's paragraphs start from the defaults, not from the table cell around a note.
    st_.para = ParaState();
    // The part's group is body text from here on.
    st_.dest = Dest::Normal;
}

// Finishes the innermost part: ends its last paragraph and table, restores the enclosing state,
// and hands the items to the model by kind.
void Parser::endSubFlow() {
    flushText();
    // Only a last paragraph with content is kept; an empty unfinished one is replaced by the
    // restored paragraph below.
    if (paraHasContent_) endParagraph(false, false);
    if (!rows_.empty() || !rowCells_.empty() || !cellItems_.empty()) flushTable();
    std::unique_ptr<SubFlow> f = std::move(subFlows_.back());
    subFlows_.pop_back();
    flow_ = f->outerFlow;
    para_ = std::move(f->para);
    paraHasContent_ = f->paraHasContent;
    // The restored paragraph's next text opens a new run, as the part may have changed the
    // character state.
    runOpen_ = false;
    runState_ = f->runState;
    rowDef_ = f->rowDef;
    cellDef_ = f->cellDef;
    cellBorderSide_ = f->cellBorderSide;
    rows_ = std::move(f->rows);
    rowCells_ = std::move(f->rowCells);
    cellItems_ = std::move(f->cellItems);
    switch (f->kind) {
    case SubFlow::Story: {
        // A later section's header of the same kind: its text joins the first one's, so that
        // nothing of it is lost.
        for (FormatModel::Story& st : doc_.parts) {
            if (st.kind != f->target) continue;
            for (Item& it : f->items)
                st.flow.push_back(std::move(it));
            return;
        }
        doc_.parts.push_back({f->target, std::move(f->items)});
        return;
    }
    case SubFlow::NoteText:
        // Notes are stored in the order their text ends.
        doc_.notes.push_back({f->target, f->endnote, std::move(f->items)});
        return;
    case SubFlow::TextBox: {
        // The engine does not place boxes beside the text: their text stands at the anchor.
        Item item;
        item.kind = Item::FrameItem;
        item.frame.format = f->frame;
        item.frame.content = std::move(f->items);
        // An empty box still gets one empty paragraph, in the anchor's character format.
        if (item.frame.content.empty()) {
            item.frame.content.emplace_back();
            item.frame.content.back().paragraph.charFormat = charFormat(st_.chr);
        }
        doc_.layoutSimplified = true;
        // The stack still holds the state of the group that ends: the anchor's is one below.
        const bool inTable = stack_.size() >= 2 ? stack_[stack_.size() - 1].para.intbl : st_.para.intbl;
        if (inTable)
            cellItems_.push_back(std::move(item));
        else
            addItem(std::move(item));
        // Remembered so that place words read after the box's text, as old drawing objects write
        // them, can still place it.
        shape_.boxFlow = inTable ? &cellItems_ : flow_;
        shape_.boxIndex = shape_.boxFlow->size() - 1;
        return;
    }
    }
}

// Writes the shape's place into a box format. Left, top, width and height are in twips, with
// negative sizes as 0; the origins are always set, and wrap, growth, line and alignment only when
// given.
void Parser::setBoxPlace(QTextFrameFormat* ff) const {
    ff->setProperty(TerProperty::TextBoxLeft, shape_.left);
    ff->setProperty(TerProperty::TextBoxTop, shape_.top);
    ff->setProperty(TerProperty::TextBoxWidth, std::max(0, shape_.right - shape_.left));
    ff->setProperty(TerProperty::TextBoxHeight, std::max(0, shape_.bottom - shape_.top));
    ff->setProperty(TerProperty::TextBoxAcrossFrom, shape_.across);
    ff->setProperty(TerProperty::TextBoxDownFrom, shape_.down);
    if (shape_.wrap > 0) ff->setProperty(TerProperty::TextBoxWrap, shape_.wrap);
    if (shape_.wrapSide >= 0) ff->setProperty(TerProperty::TextBoxWrapSide, shape_.wrapSide);
    if (shape_.grows) ff->setProperty(TerProperty::TextBoxGrows, true);
    if (shape_.noLine) ff->setProperty(TerProperty::TextBoxNoLine, true);
    if (shape_.alignX) ff->setProperty(TerProperty::TextBoxAlignAcross, shape_.alignX);
    if (shape_.alignY) ff->setProperty(TerProperty::TextBoxAlignDown, shape_.alignY);
}

// Acts on one \sp once its value group closes: position references, line, fit to text, alignment,
// group coordinates, and the place of shapes inside groups. It then applies the place again to a
// box already read.
void Parser::shapeProperty() {
    const QByteArray name = shapePropName_.trimmed();
    bool ok = false;
    // The value is clamped into int; a name with a value that is no number is dropped.
    const int v = clampInt(shapePropValue_.trimmed().toLongLong(&ok), INT_MIN, INT_MAX);
    shapePropName_.clear();
    shapePropValue_.clear();
    if (!ok) return;
    // posrelh: 0 margin, 1 page, 2 column, 3 character; posrelv: 0 margin, 1 page, 2 paragraph,
    // 3 line. The box keeps them in its own order (column or paragraph, margin, page, character
    // or line).
    static const int fromRel[] = {1, 2, 0, 3};
    if (name == "posrelh" && v >= 0 && v <= 3) {
        // Example: posrelh 2 (column) gives across 0.
        shape_.across = fromRel[v];
        shape_.relAcross = true;
    } else if (name == "posrelv" && v >= 0 && v <= 3) {
        shape_.down = fromRel[v];
        shape_.relDown = true;
    } else if (name == "fLine") {
        shape_.noLine = v == 0;
    } else if (name == "fFitShapeToText") {
        shape_.grows = v != 0;
    } else if (name == "posh" && v >= 0 && v <= 5) {
        shape_.alignX = v;
    } else if (name == "posv" && v >= 0 && v <= 5) {
        shape_.alignY = v;
    } else if (name.startsWith("group") && !shapeGroups_.empty() && !shapeGroups_.back().placed) {
        ShapeGroup& g = shapeGroups_.back();
        const int c = clampInt(v, -kMaxLength, kMaxLength);
        if (name == "groupLeft") g.left = c;
        if (name == "groupTop") g.top = c;
        if (name == "groupRight") g.right = c;
        if (name == "groupBottom") g.bottom = c;
        return;
    } else if (name.startsWith("rel") && shape_.inGroup && !shapeGroups_.empty() &&
               shapeGroups_.back().placed) {
        // The group's coordinates stretched onto its place on the page.
        const ShapeGroup& g = shapeGroups_.back();
        // Linear mapping; for example, group 0..20000 onto outer 1000..3000 with value 10000 gives
        // 1000 + 10000 × 2000 / 20000 = 2000. An empty range maps to its start.
        auto map = [](long long value, long long from, long long to, long long outerFrom, long long outerTo) {
            if (to == from) return int(outerFrom);
            return clampInt(outerFrom + (value - from) * (outerTo - outerFrom) / (to - from), -kMaxLength,
                            kMaxLength);
        };
        if (name == "relLeft")
            shape_.left = map(v, g.left, g.right, g.outer.left, g.outer.right);
        else if (name == "relRight")
            shape_.right = map(v, g.left, g.right, g.outer.left, g.outer.right);
        else if (name == "relTop")
            shape_.top = map(v, g.top, g.bottom, g.outer.top, g.outer.bottom);
        else if (name == "relBottom")
            shape_.bottom = map(v, g.top, g.bottom, g.outer.top, g.outer.bottom);
        else
            return;
    } else {
        return;
    }
    // The place may come after the box's text, so the box is updated as well.
    placeShapeBox();
}

// Updates the box made from the current shape, while the shape's group lasts and the box's item
// still exists.
void Parser::placeShapeBox() {
    if (!shape_.boxFlow || shape_.depth > stack_.size() || shape_.boxIndex >= shape_.boxFlow->size()) return;
    Item& box = (*shape_.boxFlow)[shape_.boxIndex];
    if (box.kind == Item::FrameItem) setBoxPlace(&box.frame.format);
}

// Files a finished value group by its word: initials, author, reference tag, time, or a range's
// start or end.
void Parser::endCommentValue() {
    const QString v = commentValue_.trimmed();
    if (commentWord_ == "atnid") {
        comment_.initials = v;
    } else if (commentWord_ == "atnauthor") {
        comment_.author = v;
    } else if (commentWord_ == "atnref") {
        commentRef_ = v;
    } else if (commentWord_ == "atndate") {
        // The number as written, or 0 when it is no number.
        comment_.time = int(v.toLongLong());
    } else if (commentWord_ == "atrfstart") {
        // A range starts: the text from here is commented on, until its end or another one starts.
        if (commentCount_ < 100000 && openComments_.size() < 64) {
            const int id = ++commentCount_;
            commentTags_[v] = id;
            openComments_.emplace_back(v, id);
        }
    } else if (commentWord_ == "atrfend") {
        // Closes the first open range with that tag; other ranges stay open.
        for (auto it = openComments_.begin(); it != openComments_.end(); ++it)
            if (it->first == v) {
                openComments_.erase(it);
                break;
            }
    }
    commentWord_.clear();
    commentValue_.clear();
}

// Files a comment under the id of its range. A comment with no known range becomes a one-character
// range on the character just before it, if that character ends the paragraph and is in no range.
// With neither, the comment is dropped and the model flagged.
void Parser::endComment() {
    Comment c = std::exchange(comment_, Comment());
    c.text = c.text.trimmed();
    int id = 0;
    if (auto it = commentTags_.find(commentRef_); !commentRef_.isEmpty() && it != commentTags_.end()) {
        id = it->second;
        commentTags_.erase(it);
    } else if (commentCount_ < 100000) {
        // A comment without a range is on the character before its mark.
        Run* last = nullptr;
        // The last run with text that is not a picture.
        for (auto it = para_.runs.rbegin(); it != para_.runs.rend() && !last; ++it)
            if (!it->text.isEmpty() && !it->format.isImageFormat()) last = &*it;
        if (last && last == &para_.runs.back() && !last->format.hasProperty(TerProperty::CommentId)) {
            id = ++commentCount_;
            qsizetype n = 1;
            // A surrogate pair moves whole, as two code units.
            if (last->text.size() >= 2 && last->text.back().isLowSurrogate()) n = 2;
            Run mark{last->text.right(n), last->format};
            last->text.chop(n);
            if (last->text.isEmpty()) para_.runs.pop_back();
            mark.format.setProperty(TerProperty::CommentId, id);
            para_.runs.push_back(std::move(mark));
            runOpen_ = false;
        }
    }
    commentRef_.clear();
    if (id == 0) {
        doc_.commentsDropped = true;
        return;
    }
    // Replaces anything filed under that id before.
    comments_[id] = std::move(c);
}

// After reading, copies each comment's text, author, initials and time into the runs carrying its
// id, through tables and frames.
void Parser::fillComments(std::vector<Item>* items) {
    for (Item& it : *items) {
        switch (it.kind) {
        case Item::ParagraphItem:
            for (Run& r : it.paragraph.runs) {
                const int id = r.format.intProperty(TerProperty::CommentId);
                if (id <= 0) continue;
                auto c = comments_.find(id);
                // A range whose comment never came is no comment.
                if (c == comments_.end()) {
                    r.format.clearProperty(TerProperty::CommentId);
                    continue;
                }
                r.format.setProperty(TerProperty::CommentText, c->second.text);
                r.format.setProperty(TerProperty::CommentAuthor, c->second.author);
                if (!c->second.initials.isEmpty())
                    r.format.setProperty(TerProperty::CommentInitials, c->second.initials);
                if (c->second.time != 0) r.format.setProperty(TerProperty::CommentTime, c->second.time);
            }
            break;
        case Item::TableItem:
            for (Cell& c : it.table.cells)
                fillComments(&c.content);
            break;
        case Item::FrameItem:
            fillComments(&it.frame.content);
            break;
        }
    }
}

// Writes a note reference run. In the body it gives out a new id and keeps it in pendingNote_ for
// startNote.
void Parser::noteReference() {
    // \chftn: the number of the note being referred to, in the body; in the note's own text the
    // same number again.
    flushText();
    if (!subFlows_.empty() && subFlows_.back()->kind == SubFlow::NoteText) {
        // Marked like the reference, so it is written back as the automatic number it was and
        // other readers do not show the number twice.
        const int target = subFlows_.back()->target;
        QTextCharFormat f = charFormat(st_.chr);
        f.setProperty(TerProperty::NoteReference, target);
        // operator[] gives an empty mark for an id never seen.
        para_.runs.push_back({noteMarks_[target], f});
        runOpen_ = false;
        paraHasContent_ = true;
        return;
    }
    const int id = ++noteCount_;
    const QString mark = QString::number(id);
    noteMarks_[id] = mark;
    QTextCharFormat f = charFormat(st_.chr);
    f.setProperty(TerProperty::NoteReference, id);
    para_.runs.push_back({mark, f});
    runOpen_ = false;
    paraHasContent_ = true;
    pendingNote_ = id;
}

void Parser::startNote() {
    // The note belongs to the reference mark just before it: the one \chftn wrote, else the last
    // character, which then becomes the mark; with nothing before it, its number is the mark.
    flushText();
    int id = 0;
    // Inside a note's text the number just read was taken for the note's own; with a note right
    // after it, it is the reference mark of that note.
    if (!subFlows_.empty() && subFlows_.back()->kind == SubFlow::NoteText && !para_.runs.empty() &&
        para_.runs.back().format.intProperty(TerProperty::NoteReference) == subFlows_.back()->target) {
        // That run becomes the reference mark of the note that follows, with a fresh id and its
        // number as the text.
        Run& mark = para_.runs.back();
        pendingNote_ = ++noteCount_;
        mark.text = QString::number(pendingNote_);
        mark.format.setProperty(TerProperty::NoteReference, pendingNote_);
        noteMarks_[pendingNote_] = mark.text;
    }
    // The mark \chftn just wrote is still last in the paragraph.
    if (pendingNote_ > 0 && !para_.runs.empty() &&
        para_.runs.back().format.intProperty(TerProperty::NoteReference) == pendingNote_) {
        id = pendingNote_;
    } else {
        id = ++noteCount_;
        Run* last = nullptr;
        for (auto it = para_.runs.rbegin(); it != para_.runs.rend() && !last; ++it)
            if (!it->text.isEmpty() && !it->format.isImageFormat() &&
                !it->format.hasProperty(TerProperty::NoteReference))
                last = &*it;
        // The character is taken as the mark only when it is in the very last run.
        if (last && last == &para_.runs.back()) {
            // Split off the last character (both halves of a surrogate pair).
            qsizetype n = 1;
            if (last->text.size() >= 2 && last->text.back().isLowSurrogate()) n = 2;
            Run mark{last->text.right(n), last->format};
            last->text.chop(n);
            if (last->text.isEmpty()) para_.runs.pop_back();
            mark.format.setProperty(TerProperty::NoteReference, id);
            noteMarks_[id] = mark.text;
            para_.runs.push_back(std::move(mark));
        } else {
            // With nothing to take, the note's number is the mark, raised as superscript.
            QTextCharFormat f = charFormat(st_.chr);
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            f.setProperty(TerProperty::NoteReference, id);
            noteMarks_[id] = QString::number(id);
            para_.runs.push_back({noteMarks_[id], f});
        }
        paraHasContent_ = true;
    }
    pendingNote_ = 0;
    runOpen_ = false;
    // The note's group now feeds the note's flow.
    startSubFlow(SubFlow::NoteText, id);
}

// ---------------------------------------------------------------------------------------------

void Parser::controlSymbol(char c) {
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // Through textByte, so the character decodes with the text around it.
        textByte(c);
        return;
    case '~':
        flushText();
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        appendText(QString(QChar(0x00A0)));
        return;
    case '-':
        flushText();
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        appendText(QString(QChar(0x00AD)));
        return;
    case '_':
        flushText();
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        appendText(QString(QChar(0x2011)));
        return;
    case '\r':
    case '\n':
        controlWord("par", false, 0);
        return;
    case '\t':
        controlWord("tab", false, 0);
        return;
    default:
        return;
    }
}

// Handles one control word. Destination words come first, as they decide where later words go, and
// in a skipped group nothing after the table words acts. Then come the words of the current
// destination, and in body text the document, break, character, paragraph, border and table words
// in turn.
void Parser::controlWord(const QByteArray& w, bool hasParam, int param) {
    // n is the parameter, or 1 without one; on is false only for an explicit 0, as in \b0.
    const int n = hasParam ? param : 1;
    const bool on = !hasParam || param != 0;
    CharState& c = st_.chr;
    ParaState& p = st_.para;

    // Destinations
    if (w == "revtbl") {
        flushText();
        st_.dest = Dest::RevTable;
        revName_.clear();
        return;
    }
    // Comments: the range markers, author and initials before the mark, the comment's text and the
    // values inside it.
    static const std::set<QByteArray> commentValues = {"atnid",   "atnauthor", "atnref",
                                                       "atndate", "atrfstart", "atrfend"};
    if (commentValues.count(w)) {
        flushText();
        // Only in the text or in a comment; anywhere else the group is left out.
        if (st_.dest == Dest::Normal || st_.dest == Dest::CommentText) {
            commentWord_ = w;
            commentValue_.clear();
            st_.dest = Dest::CommentValue;
        } else {
            st_.dest = Dest::Skip;
        }
        return;
    }
    if (w == "annotation") {
        flushText();
        if (st_.dest == Dest::Normal) {
            comment_.text.clear();
            commentRef_.clear();
            st_.dest = Dest::CommentText;
        } else {
            st_.dest = Dest::Skip;
        }
        return;
    }
    if (st_.dest == Dest::CommentText) {
        // A comment keeps its text, line by line; what would lead elsewhere is left out.
        if (w == "par" || w == "line" || w == "sect" || w == "page" || w == "cell" || w == "row") {
            flushText();
            if (comment_.text.size() < 65536) comment_.text += u'\n';
            return;
        }
        static const std::set<QByteArray> marks = {"chftn", "chatn", "intbl", "trowd", "nestcell", "nestrow"};
        // These words inside a comment have no effect and add no text.
        if (marks.count(w)) return;
        static const std::set<QByteArray> elsewhere = {
            "field",   "fldinst",   "footnote",          "header",       "headerl", "headerr",
            "headerf", "footer",    "footerl",           "footerr",      "footerf", "pict",
            "object",  "shp",       "shpinst",           "do",           "fldrslt", "result",
            "shprslt", "listtable", "listoverridetable", "tdsymbolfield"};
        if (elsewhere.count(w)) {
            flushText();
            st_.dest = Dest::Skip;
            return;
        }
    }
    if (w == "oldcprops") {
        flushText();
        // \oldcprops only counts in body text; the words in its group then describe the replaced
        // formatting.
        st_.dest = st_.dest == Dest::Normal ? Dest::OldCharProps : Dest::Skip;
        return;
    }
    // Destinations whose content is skipped whole.
    static const std::set<QByteArray> skipDests = {
        "info",         "stylesheet", "pntext",    "listtext",      "nonshppict",
        "xmlnstbl",     "rsidtbl",    "generator", "themedata",     "colorschememapping",
        "latentstyles", "datastore",  "filetbl",   "revtbl",        "userprops",
        "fldrslt_skip", "author",     "operator",  "title",         "subject",
        "keywords",     "comment",    "doccomm",   "levelnumbers",  "listname",
        "objdata",      "objclass",   "objname",   "bkmkstart",     "bkmkend",
        "txe",          "xe",         "tc",        "private",       "mmathPr",
        "pgdsctbl",     "defchp",     "defpap",    "wgrffmtfilter", "pnseclvl",
        "picprop",      "blipuid",    "fontemb",   "fontfile"};
    if (w == "fonttbl") {
        flushText();
        st_.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        st_.dest = Dest::ColorTable;
        // Reset so that an entry with no components reads as automatic.
        red_ = green_ = blue_ = -1;
        return;
    }
    if (st_.dest == Dest::Skip) return; // nothing inside a skipped group matters

    // Document parts beside the body
    static const std::map<QByteArray, int> stories = {
        {"header", DocumentParts::Header},       {"headerl", DocumentParts::HeaderLeft},
        {"headerr", DocumentParts::HeaderRight}, {"headerf", DocumentParts::HeaderFirst},
        {"footer", DocumentParts::Footer},       {"footerl", DocumentParts::FooterLeft},
        {"footerr", DocumentParts::FooterRight}, {"footerf", DocumentParts::FooterFirst}};
    // Parts nest only from body text, outside overflowed groups and below kMaxSubFlows; otherwise
    // their group is skipped.
    const bool canNest = st_.dest == Dest::Normal && overflow_ == 0 && subFlows_.size() < kMaxSubFlows;
    if (auto it = stories.find(w); it != stories.end()) {
        if (canNest)
            startSubFlow(SubFlow::Story, it->second);
        else
            st_.dest = Dest::Skip;
        return;
    }
    if (w == "footnote") {
        if (canNest)
            startNote();
        else
            st_.dest = Dest::Skip;
        return;
    }
    if (w == "ftnalt") {
        // \ftnalt at the note's own group level makes it an endnote.
        if (!subFlows_.empty() && subFlows_.back()->kind == SubFlow::NoteText &&
            subFlows_.back()->depth == stack_.size())
            subFlows_.back()->endnote = true;
        return;
    }
    if (w == "chftn") {
        if (st_.dest == Dest::Normal) noteReference();
        return;
    }
    if (w == "chatn") {
        // The comment's mark: the comment itself follows.
        flushText();
        return;
    }
    if (w == "shp" || w == "shpgrp") {
        // A shape of a group is placed in the group's coordinates and measured from what the
        // group is measured from.
        Shape inner;
        if (!shapeGroups_.empty()) {
            ShapeGroup& g = shapeGroups_.back();
            if (!g.placed) {
                // The group's own place is the shape state read before its first inner shape.
                g.outer = shape_;
                g.placed = true;
            }
            inner.inGroup = true;
            inner.across = g.outer.across;
            inner.down = g.outer.down;
            inner.relAcross = g.outer.relAcross;
            inner.relDown = g.outer.relDown;
            inner.wrap = g.outer.wrap;
            inner.wrapSide = g.outer.wrapSide;
        }
        shape_ = inner;
        // Beyond 16 open groups, \shpgrp opens no new group.
        if (w == "shpgrp" && shapeGroups_.size() < 16) {
            ShapeGroup g;
            g.depth = stack_.size();
            shapeGroups_.push_back(g);
        }
        return;
    }
    if (w == "shpinst" || w == "do") {
        flushText();
        // \do starts from a fresh shape; \shpinst keeps what \shp set, including what it inherited
        // from the group.
        if (w == "do") shape_ = Shape();
        // Place words after the box's text act on the box only while this group lasts.
        shape_.depth = stack_.size();
        shape_.boxFlow = nullptr;
        st_.dest = Dest::ShapeInst;
        return;
    }
    if (w == "shprslt") {
        // The result repeats, for older readers, a shape whose text was read already.
        if (shape_.hasText) st_.dest = Dest::Skip;
        return;
    }
    if (w == "leveltext") {
        levelText_.clear();
        levelTextOfOverride_ = st_.dest == Dest::ListOverrideTable;
        // Level text is read only inside the list or override table; elsewhere its group is
        // skipped.
        st_.dest = st_.dest == Dest::ListTable || levelTextOfOverride_ ? Dest::LevelText : Dest::Skip;
        return;
    }
    if (skipDests.count(w)) {
        flushText();
        st_.dest = Dest::Skip;
        return;
    }
    if (w == "listtable") {
        st_.dest = Dest::ListTable;
        return;
    }
    if (w == "listoverridetable") {
        st_.dest = Dest::ListOverrideTable;
        return;
    }
    if (w == "pict") {
        flushText();
        if (st_.dest == Dest::Normal) {
            pict_ = Picture();
            st_.pictGroup = true;
        }
        // Pictures outside body text are skipped.
        st_.dest = st_.dest == Dest::Normal ? Dest::Pict : Dest::Skip;
        return;
    }
    if (w == "object") {
        flushText();
        st_.dest = Dest::ObjectShell;
        return;
    }
    if (w == "result") {
        // Of an object only its \result shows, as body text.
        if (st_.dest == Dest::ObjectShell) st_.dest = Dest::Normal;
        return;
    }
    if (w == "shppict") return;
    if (w == "field") {
        flushText();
        startField();
        return;
    }
    if (w == "fldinst") {
        flushText();
        st_.dest = Dest::FieldInst;
        return;
    }
    if (w == "tdsymbolfield") {
        flushText();
        symbolInst_.clear();
        st_.dest = st_.dest == Dest::Normal ? Dest::SymbolField : Dest::Skip;
        return;
    }
    if (w == "fldrslt") {
        flushText();
        // The result is body text.
        st_.dest = Dest::Normal;
        fieldResult();
        return;
    }
    if (w == "pn") {
        st_.dest = Dest::OldList;
        // \pn starts old-style numbering, decimal from 1 unless its words say otherwise.
        p.oldList = QTextListFormat::ListDecimal;
        p.oldStart = 1;
        p.oldBefore.clear();
        p.oldAfter.clear();
        p.oldAfterSet = false;
        return;
    }
    if ((w == "pntxta" || w == "pntxtb") && st_.dest == Dest::OldList) {
        st_.dest = Dest::OldListText;
        p.oldTextAfter = w == "pntxta";
        QString& text = p.oldTextAfter ? p.oldAfter : p.oldBefore;
        text.clear();
        if (p.oldTextAfter) p.oldAfterSet = true;
        return;
    }

    switch (st_.dest) {
    case Dest::FontTable:
        if (w == "f") {
            // A new \f in the table closes an entry left without its ';'.
            if (fontNumber_ >= 0 && !fontName_.isEmpty()) finishFontEntry();
            fontNumber_ = n;
            fontName_.clear();
            fontCharset_ = 0;
            fontCp_ = 0;
        } else if (w == "fcharset") {
            flushText();
            fontCharset_ = n;
        } else if (w == "cpg") {
            fontCp_ = n;
        }
        return;
    case Dest::ColorTable:
        if (w == "red")
            red_ = clampInt(n, 0, 255);
        else if (w == "green")
            green_ = clampInt(n, 0, 255);
        else if (w == "blue")
            blue_ = clampInt(n, 0, 255);
        return;
    case Dest::ListTable:
        if (w == "list") {
            inList_ = true;
            listDef_ = ListDef();
            listId_ = 0;
        } else if (w == "listlevel") {
            // Each \listlevel appends one level, up to 9.
            if (listDef_.levels.size() < 9) listDef_.levels.emplace_back().defined = true;
        } else if ((w == "levelnfc" || w == "levelnfcn") && !listDef_.levels.empty())
            listDef_.levels.back().nfc = n;
        else if (w == "f" && !listDef_.levels.empty())
            listDef_.levels.back().font = n;
        else if (w == "levelnorestart" && !listDef_.levels.empty())
            listDef_.levels.back().noRestart = on;
        else if (w == "levelstartat" && !listDef_.levels.empty())
            listDef_.levels.back().start = clampInt(param, 0, kMaxListStart);
        else if (w == "listid" && inList_) {
            listId_ = n;
            // The list is copied when \listid comes, so levels read after that word do not reach
            // lists_.
            lists_[listId_] = listDef_;
        }
        return;
    case Dest::LevelText:
        if (w == "u") {
            const int v = clampInt(param, -32768, 65535);
            if (levelText_.size() < 64) levelText_.append(QChar(char16_t(v < 0 ? v + 65536 : v)));
            skipChars_ = st_.uc;
        }
        return;
    case Dest::ShapeInst:
        if (w == "shptxt" || w == "dptxbxtext") {
            // Text boxes obey the same nesting limits as parts.
            if (overflow_ > 0 || subFlows_.size() >= kMaxSubFlows) {
                st_.dest = Dest::Skip;
                return;
            }
            shape_.hasText = true;
            startSubFlow(SubFlow::TextBox, 0);
            QTextFrameFormat ff;
            ff.setProperty(TerProperty::TextBox, true);
            setBoxPlace(&ff);
            ff.setBorder(1);
            ff.setBorderBrush(QColor(0x80, 0x80, 0x80));
            ff.setPadding(4);
            subFlows_.back()->frame = ff;
        } else if (w == "shpleft" || w == "dpx") {
            // \dpx moves the shape and keeps its width; \shpleft sets only the left edge.
            const int right = shape_.right - shape_.left;
            shape_.left = clampInt(param, -kMaxLength, kMaxLength);
            if (w == "dpx") shape_.right = shape_.left + right;
        } else if (w == "shptop" || w == "dpy") {
            const int bottom = shape_.bottom - shape_.top;
            shape_.top = clampInt(param, -kMaxLength, kMaxLength);
            if (w == "dpy") shape_.bottom = shape_.top + bottom;
        } else if (w == "shpright") {
            shape_.right = clampInt(param, -kMaxLength, kMaxLength);
        } else if (w == "shpbottom") {
            shape_.bottom = clampInt(param, -kMaxLength, kMaxLength);
        } else if (w == "dpxsize") {
            shape_.right = shape_.left + clampInt(param, 0, kMaxLength);
        } else if (w == "dpysize") {
            shape_.bottom = shape_.top + clampInt(param, 0, kMaxLength);
        } else if (w == "shpbxcolumn" || w == "dobxcolumn" || w == "shpbxmargin" || w == "dobxmargin" ||
                   w == "shpbxpage" || w == "dobxpage") {
            // posrelh, once given, decides over these words.
            if (!shape_.relAcross) shape_.across = w.endsWith("column") ? 0 : w.endsWith("margin") ? 1 : 2;
        } else if (w == "shpbypara" || w == "dobypara" || w == "shpbymargin" || w == "dobymargin" ||
                   w == "shpbypage" || w == "dobypage") {
            if (!shape_.relDown) shape_.down = w.endsWith("para") ? 0 : w.endsWith("margin") ? 1 : 2;
        } else if (w == "shpwr") {
            shape_.wrap = clampInt(param, 1, 5);
        } else if (w == "shpwrk") {
            shape_.wrapSide = clampInt(param, 0, 3);
        } else if (w == "dplinehollow") {
            shape_.noLine = on;
        } else if (w == "sp") {
            shapePropName_.clear();
            shapePropValue_.clear();
            return;
        } else if (w == "sn" || w == "sv") {
            st_.dest = w == "sn" ? Dest::ShapePropName : Dest::ShapePropValue;
            return;
        }
        // Place words may follow the box's text, so the box is updated.
        placeShapeBox();
        return;
    case Dest::ListOverrideTable: {
        ListLevel* lv = overrideDef_.levels.empty() ? nullptr : &overrideDef_.levels.back();
        if (w == "listoverride") {
            overrideDef_ = ListDef();
            overrideListId_ = 0;
        } else if (w == "lfolevel") {
            // Each \lfolevel appends a level slot; a \listlevel inside it redefines that level.
            if (overrideDef_.levels.size() < 9) overrideDef_.levels.emplace_back();
        } else if (w == "listlevel" && lv) {
            *lv = ListLevel();
            lv->defined = true;
        } else if ((w == "levelnfc" || w == "levelnfcn") && lv)
            lv->nfc = n;
        else if (w == "f" && lv)
            lv->font = n;
        else if (w == "levelnorestart" && lv)
            lv->noRestart = on;
        else if (w == "levelstartat" && lv) {
            lv->start = clampInt(param, 0, kMaxListStart);
            lv->startSet = true;
        } else if (w == "listid")
            overrideListId_ = n;
        else if (w == "ls") {
            // \ls binds this override's number to its \listid and to the levels it redefines.
            overrides_[n] = overrideListId_;
            overrideDefs_[n] = overrideDef_;
        }
        return;
    }
    case Dest::OldList:
        if (w == "pnlvlblt")
            p.oldList = QTextListFormat::ListDisc;
        else if (w == "pndec")
            p.oldList = QTextListFormat::ListDecimal;
        else if (w == "pnlcltr")
            p.oldList = QTextListFormat::ListLowerAlpha;
        else if (w == "pnucltr")
            p.oldList = QTextListFormat::ListUpperAlpha;
        else if (w == "pnlcrm")
            p.oldList = QTextListFormat::ListLowerRoman;
        else if (w == "pnucrm")
            p.oldList = QTextListFormat::ListUpperRoman;
        else if (w == "pnstart")
            p.oldStart = clampInt(param, 0, kMaxListStart);
        return;
    case Dest::ShapePropName:
    case Dest::ShapePropValue:
        return;
    case Dest::Pict:
        // \pngblip and \jpegblip mark pictures that can be decoded; kind 3 gets only a
        // placeholder.
        if (w == "pngblip")
            pict_.kind = 1;
        else if (w == "jpegblip")
            pict_.kind = 2;
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap" ||
                 w == "pmmetafile")
            pict_.kind = 3;
        else if (w == "picw")
            pict_.picw = clampInt(n, 0, 100000);
        else if (w == "pich")
            pict_.pich = clampInt(n, 0, 100000);
        else if (w == "picwgoal")
            pict_.goalw = clampInt(n, 0, kMaxLength);
        else if (w == "pichgoal")
            pict_.goalh = clampInt(n, 0, kMaxLength);
        else if (w == "picscalex")
            pict_.scalex = clampInt(n, 1, 1000);
        else if (w == "picscaley")
            pict_.scaley = clampInt(n, 1, 1000);
        return;
    default:
        break;
    }

    // Document and page
    if (w == "ansicpg") {
        flushText();
        // An unlisted code page falls back to 1252.
        ansiCodepage_ = (codecName(n) || n == 1252) ? n : 1252;
        return;
    }
    if (w == "ansi") {
        ansiCodepage_ = 1252;
        return;
    }
    if (w == "mac") {
        ansiCodepage_ = 10000;
        return;
    }
    if (w == "pc") {
        ansiCodepage_ = 437;
        return;
    }
    if (w == "pca") {
        ansiCodepage_ = 850;
        return;
    }
    if (w == "deff") {
        defaultFont_ = n;
        // Only in the document's top-level group does \deff also set the current font.
        if (stack_.size() <= 1) c.font = n;
        return;
    }
    if (w == "paperw" || w == "pgwsxn") {
        // Page sizes are in twips and at least 1440; section words overwrite document words in
        // reading order.
        page_[TerProperty::PageWidth] = clampInt(n, 1440, kMaxLength);
        return;
    }
    if (w == "paperh" || w == "pghsxn") {
        page_[TerProperty::PageHeight] = clampInt(n, 1440, kMaxLength);
        return;
    }
    if (w == "margl" || w == "marglsxn") {
        page_[TerProperty::PageMarginLeft] = clampInt(n, 0, kMaxLength);
        return;
    }
    if (w == "margr" || w == "margrsxn") {
        page_[TerProperty::PageMarginRight] = clampInt(n, 0, kMaxLength);
        return;
    }
    if (w == "margt" || w == "margtsxn") {
        page_[TerProperty::PageMarginTop] = clampInt(n, 0, kMaxLength);
        return;
    }
    if (w == "margb" || w == "margbsxn") {
        page_[TerProperty::PageMarginBottom] = clampInt(n, 0, kMaxLength);
        return;
    }
    if (w == "titlepg") {
        titlePage_ = on;
        return;
    }
    if (w == "facingp") {
        facingPages_ = on;
        return;
    }
    if (w == "landscape" || w == "lndscpsxn") {
        landscape_ = true;
        return;
    }

    // Special characters and breaks
    if (w == "par") {
        endParagraph(false, false);
        return;
    }
    if (w == "sect" || w == "column") {
        // Section and column breaks only end the paragraph.
        endParagraph(false, false);
        return;
    }
    if (w == "page") {
        // Inside a table a page break only ends the paragraph.
        endParagraph(!p.intbl, false);
        return;
    }
    if (w == "cell" || w == "nestcell") {
        // \nestcell ends a paragraph in the current cell without closing the cell, so a nested
        // table's text flattens into the outer cell.
        if (w == "nestcell")
            endParagraph(false, true);
        else
            endCell();
        return;
    }
    if (w == "row") {
        endRow();
        return;
    }
    // \nestrow is ignored, which keeps nested rows' text in the outer cell.
    if (w == "nestrow") return;
    if (w == "u") {
        flushText();
        const int v = clampInt(param, -32768, 65535);
        const char16_t ch = char16_t(v < 0 ? v + 65536 : v);
        if (st_.dest == Dest::FontTable) {
            // In the font table the character is encoded in 1252, to join the raw name bytes.
            fontName_ += Cp1252::encode(QString(QChar(ch)));
        } else if (st_.dest == Dest::RevTable) {
            if (revName_.size() < 256 && ch >= 0x20) revName_ += QChar(ch);
        } else
            // In a symbol font only the private-use characters stand for the font's bytes.
            appendText(QString(QChar(ch >= 0xF020 && ch <= 0xF0FF
                                         ? SymbolFonts::mapCharacter(symbolFont(st_.chr.font), ch)
                                         : ch)));
        // The next uc characters are the fallback and are skipped.
        skipChars_ = st_.uc;
        return;
    }
    if (w == "uc") {
        // At most 10.
        st_.uc = clampInt(n, 0, 10);
        return;
    }

    // A control word counts as one of the characters that \uN skips.
    static const QHash<QByteArray, char16_t> specials = {
        {"tab", u'\t'},      {"line", 0x2028},    {"emdash", 0x2014},    {"endash", 0x2013},
        {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"bullet", 0x2022},  {"emspace", 0x2003}, {"enspace", 0x2002},   {"qmspace", 0x2005},
        {"zwj", 0x200D},     {"zwnj", 0x200C},    {"zwbo", 0x200B},      {"ltrmark", 0x200E},
        {"rtlmark", 0x200F},
    };
    if (auto it = specials.find(w); it != specials.end()) {
        flushText();
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        appendText(QString(QChar(it.value())));
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }

    // Character formatting
    if (w == "plain") {
        // \plain resets to the defaults and the document's default font, but keeps the link of the
        // field being shown.
        const int link = c.link;
        c = CharState();
        c.font = defaultFont_;
        c.link = link;
        return;
    }
    if (w == "f") {
        flushText();
        c.font = n;
        return;
    }
    if (w == "fs") {
        // 2 to 3276 half points: 1 to 1638 points.
        c.size = clampInt(n, 2, 3276);
        return;
    }
    if (w == "b") {
        c.bold = on;
        return;
    }
    if (w == "revised" || w == "deleted") {
        (w == "revised" ? c.revised : c.deleted) = on;
        return;
    }
    if (w == "revauth" || w == "revauthdel") {
        (w == "revauth" ? c.revauth : c.revauthdel) = clampInt(n, 0, 65535);
        return;
    }
    if (w == "crauth") {
        // \crauth alone marks a format change.
        c.formatChanged = true;
        c.crauth = clampInt(n, 0, 65535);
        return;
    }
    if (w == "crdate") {
        // A packed time; without a parameter 0, which means no time.
        c.crdate = hasParam ? param : 0;
        return;
    }
    if (w == "revdttm" || w == "revdttmdel") {
        (w == "revdttm" ? c.revdttm : c.revdttmdel) = hasParam ? param : 0;
        return;
    }
    if (w == "i") {
        c.italic = on;
        return;
    }
    if (w == "strike" || w == "striked") {
        c.strike = on;
        return;
    }
    if (w == "ul" || w == "ulw" || w == "ulth") {
        c.underline = on ? UlSingle : UlNone;
        return;
    }
    if (w == "uldb") {
        c.underline = on ? UlDouble : UlNone;
        return;
    }
    if (w == "uld" || w == "ulthd") {
        c.underline = on ? UlDotted : UlNone;
        return;
    }
    if (w == "uldash" || w == "ulthdash" || w == "ulldash") {
        c.underline = on ? UlDash : UlNone;
        return;
    }
    if (w == "uldashd" || w == "uldashdd") {
        c.underline = on ? UlDashDot : UlNone;
        return;
    }
    if (w == "ulwave" || w == "ulhwave" || w == "ululdbwave") {
        c.underline = on ? UlWave : UlNone;
        return;
    }
    if (w == "ulnone") {
        c.underline = UlNone;
        return;
    }
    if (w == "ulc") {
        c.ulc = n;
        return;
    }
    if (w == "super") {
        c.valign = 1;
        return;
    }
    if (w == "sub") {
        c.valign = 2;
        return;
    }
    if (w == "nosupersub") {
        c.valign = 0;
        return;
    }
    if (w == "up") {
        c.valign = n > 0 ? 1 : 0;
        return;
    }
    if (w == "dn") {
        c.valign = n > 0 ? 2 : 0;
        return;
    }
    if (w == "cf") {
        c.fg = n;
        return;
    }
    // \highlight and \chcbpat also count as the background colour.
    if (w == "cb" || w == "highlight" || w == "chcbpat") {
        c.bg = n;
        return;
    }
    if (w == "v") {
        c.hidden = on;
        return;
    }
    if (w == "chbrdr") {
        c.boxed = true;
        return;
    }
    if (w == "caps") {
        c.caps = on;
        if (on) c.scaps = false;
        return;
    }
    if (w == "scaps") {
        c.scaps = on;
        if (on) c.caps = false;
        return;
    }
    if (w == "protect") {
        c.protect = on;
        return;
    }
    if (w == "expndtw") {
        // \expndtw is in twips and \expnd in quarter points (5 twips each); both are clamped to
        // ±2000 twips.
        c.expand = clampInt(param, -2000, 2000);
        return;
    }
    if (w == "expnd") {
        c.expand = clampInt(qint64(param) * 5, -2000, 2000);
        return;
    }
    if (w == "charscalex") {
        c.scale = clampInt(n, 1, 600);
        return;
    }

    // Paragraph formatting
    if (w == "pard") {
        // Also ends table, list and frame membership.
        p = ParaState();
        return;
    }
    if (w == "posx" || w == "posy" || w == "absw" || w == "absh") {
        // The size is kept as an absolute value; \absh's sign goes to frameExact.
        const int v = clampInt(w == "absh" ? std::abs(qint64(param)) : param, -kMaxLength, kMaxLength);
        (w == "posx" ? p.posx : w == "posy" ? p.posy : w == "absw" ? p.absw : p.absh) = v;
        // An explicit offset replaces an alignment word given before it.
        if (w == "posx") p.frameAlignX = 0;
        if (w == "posy") p.frameAlignY = 0;
        if (w == "absh") p.frameExact = param < 0;
        p.framed = true;
        return;
    }
    if (w == "nowrap" || w == "wraparound" || w == "wraptight" || w == "wrapthrough" || w == "wrapdefault") {
        p.frameWrap = w == "nowrap"        ? 1
                      : w == "wraparound"  ? 2
                      : w == "wraptight"   ? 4
                      : w == "wrapthrough" ? 5
                                           : 0;
        return;
    }
    if (w == "phcol" || w == "phmrg" || w == "phpg") {
        p.frameAcross = w == "phcol" ? 0 : w == "phmrg" ? 1 : 2;
        return;
    }
    if (w == "pvpara" || w == "pvmrg" || w == "pvpg") {
        p.frameDown = w == "pvpara" ? 0 : w == "pvmrg" ? 1 : 2;
        return;
    }
    if (w == "posxc" || w == "posxr" || w == "posxi" || w == "posxo" || w == "posxl" || w == "posyt" ||
        w == "posyc" || w == "posyb" || w == "posyil" || w == "posyin" || w == "posyout") {
        static const std::map<QByteArray, int> align = {
            {"posxl", 1}, {"posxc", 2}, {"posxr", 3},  {"posxi", 4},   {"posxo", 5}, {"posyt", 1},
            {"posyc", 2}, {"posyb", 3}, {"posyin", 4}, {"posyout", 5}, {"posyil", 0}};
        (w.startsWith("posx") ? p.frameAlignX : p.frameAlignY) = align.at(w);
        p.framed = true;
        return;
    }
    if (w == "ql") {
        p.align = 0;
        return;
    }
    if (w == "qc") {
        p.align = 1;
        return;
    }
    if (w == "qr") {
        p.align = 2;
        return;
    }
    if (w == "qj" || w == "qd") {
        p.align = 3;
        return;
    }
    if (w == "li") {
        p.li = clampInt(param, -kMaxLength, kMaxLength);
        return;
    }
    if (w == "ri") {
        p.ri = clampInt(param, -kMaxLength, kMaxLength);
        return;
    }
    if (w == "fi") {
        p.fi = clampInt(param, -kMaxLength, kMaxLength);
        return;
    }
    if (w == "sb") {
        p.sb = clampInt(param, 0, kMaxLength);
        return;
    }
    if (w == "sa") {
        p.sa = clampInt(param, 0, kMaxLength);
        return;
    }
    if (w == "sl") {
        p.sl = clampInt(param, -kMaxLength, kMaxLength);
        return;
    }
    if (w == "slmult") {
        p.slmult = on;
        return;
    }
    if (w == "tqr") {
        p.tabType = 2;
        return;
    }
    if (w == "tqc") {
        p.tabType = 1;
        return;
    }
    if (w == "tqdec") {
        p.tabType = 3;
        return;
    }
    if (w == "tx" || w == "tb") {
        // \tb bar tabs become left tabs, while \tx takes the kind set before it; at most 64 stops.
        if (p.tabs.size() < 64) p.tabs.push_back({clampInt(param, 0, kMaxLength), w == "tb" ? 0 : p.tabType});
        p.tabType = 0;
        return;
    }
    if (w == "keep") {
        p.keep = on;
        return;
    }
    if (w == "keepn") {
        p.keepn = on;
        return;
    }
    if (w == "widctlpar") {
        p.widow = true;
        return;
    }
    if (w == "nowidctlpar") {
        p.widow = false;
        return;
    }
    if (w == "pagebb") {
        p.pagebb = on;
        return;
    }
    if (w == "intbl") {
        p.intbl = true;
        return;
    }
    if (w == "itap") {
        // \itap 0 leaves the table; any level above 0 is in it.
        p.intbl = param > 0;
        return;
    }
    if (w == "ls") {
        p.ls = clampInt(n, 0, 100000);
        return;
    }
    if (w == "ilvl") {
        p.ilvl = clampInt(n, 0, 8);
        return;
    }
    if (w == "cbpat") {
        p.cbpat = n;
        return;
    }
    if (w == "cfpat") {
        p.cfpat = n;
        return;
    }
    if (w == "shading") {
        p.shading = clampInt(n, 0, 10000);
        return;
    }

    // Borders: the side words choose what the following \brdr... words describe.
    if (w == "brdrt") {
        // The side word also selects which bits a later \brdrnone clears.
        p.borderSide = 0x10;
        cellBorderSide_ = -1;
        p.borders |= 0x10;
        return;
    }
    if (w == "brdrb") {
        p.borderSide = 0x20;
        cellBorderSide_ = -1;
        p.borders |= 0x20;
        return;
    }
    if (w == "brdrl") {
        p.borderSide = 0x40;
        cellBorderSide_ = -1;
        p.borders |= 0x40;
        return;
    }
    if (w == "brdrr") {
        p.borderSide = 0x80;
        cellBorderSide_ = -1;
        p.borders |= 0x80;
        return;
    }
    if (w == "brdrbtw") {
        p.borderSide = 0x10000;
        cellBorderSide_ = -1;
        p.borders |= 0x10000;
        return;
    }
    if (w == "box") {
        p.borderSide = 0xF0;
        cellBorderSide_ = -1;
        p.borders |= 0xF0;
        return;
    }
    if (w == "clbrdrt" || w == "clbrdrb" || w == "clbrdrl" || w == "clbrdrr") {
        cellBorderSide_ = w == "clbrdrt" ? 0 : w == "clbrdrb" ? 1 : w == "clbrdrl" ? 2 : 3;
        // Naming a cell side turns it on at 15 twips; \brdrw may change that width.
        cellDef_.border[cellBorderSide_].on = true;
        cellDef_.border[cellBorderSide_].width = 15;
        p.borderSide = 0;
        return;
    }
    if (w == "trbrdrt" || w == "trbrdrb" || w == "trbrdrl" || w == "trbrdrr" || w == "trbrdrh" ||
        w == "trbrdrv") {
        // These end the choice of side, so that later \brdr... words change neither the paragraph
        // nor a cell.
        cellBorderSide_ = -1;
        p.borderSide = 0;
        return;
    }
    if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl") {
        // Clears the chosen cell side, else the paragraph sides chosen last.
        if (cellBorderSide_ >= 0)
            cellDef_.border[cellBorderSide_].on = false;
        else if (p.borderSide)
            p.borders &= ~p.borderSide;
        return;
    }
    if (w == "brdrw") {
        if (cellBorderSide_ >= 0) cellDef_.border[cellBorderSide_].width = clampInt(n, 1, 1000);
        return;
    }
    if (w == "brdrcf") {
        if (cellBorderSide_ >= 0) cellDef_.border[cellBorderSide_].color = n;
        return;
    }

    // Tables
    if (w == "trowd") {
        // A new row definition; the cells read afterwards still go into the current table.
        rowDef_ = RowDef();
        cellDef_ = CellDef();
        cellBorderSide_ = -1;
        return;
    }
    if (w == "trgaph") {
        rowDef_.gap = clampInt(param, 0, kMaxLength);
        return;
    }
    if (w == "trleft") {
        rowDef_.left = clampInt(param, -kMaxLength, kMaxLength);
        return;
    }
    if (w == "trqc") {
        rowDef_.align = 1;
        return;
    }
    if (w == "trqr") {
        rowDef_.align = 2;
        return;
    }
    if (w == "trql") {
        rowDef_.align = 0;
        return;
    }
    if (w == "clcbpat") {
        cellDef_.bg = n;
        return;
    }
    if (w == "clvertalt") {
        cellDef_.valign = 0;
        return;
    }
    if (w == "clvertalc") {
        cellDef_.valign = 1;
        return;
    }
    if (w == "clvertalb") {
        cellDef_.valign = 2;
        return;
    }
    if (w == "clmgf") {
        cellDef_.hmergeFirst = true;
        return;
    }
    if (w == "clmrg") {
        cellDef_.hmerge = true;
        return;
    }
    if (w == "clvmgf") {
        cellDef_.vmergeFirst = true;
        return;
    }
    if (w == "clvmrg") {
        cellDef_.vmerge = true;
        return;
    }
    if (w == "cellx") {
        // Cells past 1000 per row get no definition; each \cellx resets cellDef_ for the next
        // cell.
        if (rowDef_.cells.size() < size_t(kMaxTableColumns)) {
            cellDef_.right = clampInt(param, -kMaxLength, kMaxLength);
            rowDef_.cells.push_back(cellDef_);
        }
        cellDef_ = CellDef();
        cellBorderSide_ = -1;
        return;
    }
    // Everything else is not ours to show.
}

// Splits the bytes into tokens. Braces push and pop groups. A backslash begins a control word
// (letters, an optional signed number, an optional space), a control symbol, a hex byte or \*.
// Other bytes are text. The loop stops at the document group's closing brace or at the end of the
// bytes.
Document Parser::run() {
    const char* d = in_.constData();
    const qsizetype n = in_.size();
    // Skip what looksLikeRtf allowed before the first brace.
    while (pos_ < n && d[pos_] != '{')
        ++pos_;
    bool started = false;
    while (pos_ < n) {
        const char ch = d[pos_];
        if (ch == '{') {
            ++pos_;
            if (!started) {
                started = true;
                stack_.clear();
                stack_.push_back(st_); // the document group's parent: never popped into
                continue;
            }
            pushGroup();
            continue;
        }
        if (ch == '}') {
            ++pos_;
            if (overflow_ == 0 && stack_.size() <= 1) break; // end of the document group
            popGroup();
            continue;
        }
        if (ch == '\\') {
            ++pos_;
            if (pos_ >= n) break;
            const char c2 = d[pos_];
            if ((c2 >= 'a' && c2 <= 'z') || (c2 >= 'A' && c2 <= 'Z')) {
                const qsizetype start = pos_;
                // Letters past 32 are not part of the word and are read as text afterwards.
                while (pos_ < n && pos_ - start < 32 &&
                       ((d[pos_] >= 'a' && d[pos_] <= 'z') || (d[pos_] >= 'A' && d[pos_] <= 'Z')))
                    ++pos_;
                const QByteArray word(d + start, pos_ - start);
                bool hasParam = false;
                bool neg = false;
                qint64 v = 0;
                if (pos_ < n && d[pos_] == '-' && pos_ + 1 < n && d[pos_ + 1] >= '0' && d[pos_ + 1] <= '9') {
                    neg = true;
                    ++pos_;
                }
                int digits = 0;
                while (pos_ < n && d[pos_] >= '0' && d[pos_] <= '9') {
                    // Only the first 10 digits count, so the value fits qint64 and clamps to int:
                    // \fs99999999999 reads 9999999999, which gives INT_MAX.
                    if (digits < 10) v = v * 10 + (d[pos_] - '0');
                    ++digits;
                    ++pos_;
                    hasParam = true;
                }
                if (pos_ < n && d[pos_] == ' ') ++pos_; // the delimiter belongs to the word
                if (neg) v = -v;
                const int param = int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
                // \binN: the next N raw bytes are binary data. They are kept only for a picture
                // and otherwise jumped over; N is capped at the bytes left.
                if (word == "bin") {
                    flushText();
                    const qint64 len = std::clamp<qint64>(hasParam ? v : 0, 0, n - pos_);
                    // Kept only when the whole block fits within the picture cap.
                    if (st_.dest == Dest::Pict && pict_.data.size() + len <= kMaxPictureBytes)
                        pict_.data.append(d + pos_, qsizetype(len));
                    pos_ += qsizetype(len);
                    continue;
                }
                controlWord(word, hasParam, param);
                continue;
            }
            ++pos_;
            if (c2 == '\'') {
                auto hex = [](char h) {
                    if (h >= '0' && h <= '9') return h - '0';
                    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                    return -1;
                };
                const int hi = pos_ < n ? hex(d[pos_]) : -1;
                const int lo = pos_ + 1 < n ? hex(d[pos_ + 1]) : -1;
                // A broken escape is dropped with its one digit; what follows is text again.
                if (hi < 0) continue;
                if (lo < 0) {
                    ++pos_;
                    continue;
                }
                pos_ += 2;
                textByte(char((hi << 4) | lo));
                continue;
            }
            if (c2 == '*') {
                // An ignorable destination we do not know is skipped whole; known ones follow.
                qsizetype k = pos_;
                while (k < n && (d[k] == ' ' || d[k] == '\r' || d[k] == '\n'))
                    ++k;
                if (k < n && d[k] == '\\') {
                    qsizetype e = k + 1;
                    while (e < n && ((d[e] >= 'a' && d[e] <= 'z') || (d[e] >= 'A' && d[e] <= 'Z')))
                        ++e;
                    const QByteArray word(d + k + 1, e - k - 1);
                    static const std::set<QByteArray> known = {
                        "fldinst",    "shppict",       "listtable", "listoverridetable",
                        "pn",         "shpinst",       "do",        "footnote",
                        "header",     "footer",        "headerl",   "headerr",
                        "headerf",    "footerl",       "footerr",   "footerf",
                        "annotation", "tdsymbolfield", "oldcprops", "atnid",
                        "atnauthor",  "atnref",        "atndate",   "atrfstart",
                        "atrfend"};
                    // The word itself is read as usual in the next iteration; \* only decides
                    // whether the group is skipped.
                    if (!known.count(word)) st_.dest = Dest::Skip;
                }
                continue;
            }
            controlSymbol(c2);
            continue;
        }
        ++pos_;
        // Raw line ends and NUL bytes are not content; a raw tab counts as \tab.
        if (ch == '\r' || ch == '\n') continue;
        if (ch == '\0') continue;
        if (ch == '\t') {
            controlWord("tab", false, 0);
            continue;
        }
        textByte(ch);
    }
    // Bytes still waiting to be decoded end up in the open paragraph.
    flushText();
    // Close what the bytes left open: parts, a paragraph with text, cells and rows, the table.
    while (!subFlows_.empty())
        endSubFlow();
    if (paraHasContent_) endParagraph(false, false);
    if (!rows_.empty() || !rowCells_.empty() || !cellItems_.empty()) flushTable();
    // Comments are filled in only now, as a comment's text may come after the range it marks.
    fillComments(&doc_.flow);
    for (FormatModel::Story& st : doc_.parts)
        fillComments(&st.flow);
    for (FormatModel::Note& n : doc_.notes)
        fillComments(&n.flow);

    // Page setup on the root frame.
    QTextFrameFormat root;
    for (const auto& [prop, value] : page_)
        root.setProperty(prop, value);
    // An orientation is set whenever any page word was read: 2 for landscape, 1 otherwise.
    if (landscape_)
        root.setProperty(TerProperty::PageOrientation, 2);
    else if (!page_.empty())
        root.setProperty(TerProperty::PageOrientation, 1);
    // Width and height are compared in either order, each within 20 twips of one of two sizes; any
    // other size gives code 0.
    if (page_.count(TerProperty::PageWidth) && page_.count(TerProperty::PageHeight)) {
        const int w = std::min(page_[TerProperty::PageWidth], page_[TerProperty::PageHeight]);
        const int h = std::max(page_[TerProperty::PageWidth], page_[TerProperty::PageHeight]);
        const int code = (std::abs(w - 11906) <= 20 && std::abs(h - 16838) <= 20)   ? 9
                         : (std::abs(w - 12240) <= 20 && std::abs(h - 15840) <= 20) ? 1
                                                                                    : 0;
        root.setProperty(TerProperty::PagePaperCode, code);
    }
    if (titlePage_) root.setProperty(TerProperty::TitlePage, true);
    if (facingPages_) root.setProperty(TerProperty::FacingPages, true);
    doc_.rootFormat = root;
    // doc_ is handed over by moving it out.
    return std::move(doc_);
}

} // namespace

// True for "{\rtf" after an optional UTF-8 byte order mark and white space; run() skips the same
// lead-in by looking for the first brace.
bool looksLikeRtf(const QByteArray& bytes) {
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

// Bytes that pass looksLikeRtf are never refused: damage inside them is tolerated, not reported.
bool parse(const QByteArray& bytes, FormatModel::Document* model, QString* error) {
    if (!looksLikeRtf(bytes)) {
        if (error) *error = QStringLiteral("keine RTF-Datei");
        return false;
    }
    Parser parser(bytes);
    *model = parser.run();
    return true;
}

// The document is rebuilt only when parsing succeeds.
bool read(QTextDocument* doc, const QByteArray& bytes, QString* error) {
    FormatModel::Document m;
    if (!parse(bytes, &m, error)) return false;
    FormatModel::build(m, doc);
    return true;
}

} // namespace RtfReader
