// A document as the formats see it: paragraphs, tables and frames in reading order with their
// Qt formats, the lists the paragraphs belong to and the pictures they show. The readers fill one
// completely (and so can refuse bad input before the document is touched), the builder turns it
// into a QTextDocument; the writers take one extracted from a document.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTextFormat>

#include <utility>
#include <vector>

class QTextDocument;

namespace FormatModel {

// A run of text with one character format. A picture is a run of U+FFFC characters with an
// image format whose name is one of the document's images.
struct Run {
    QString text;
    QTextCharFormat format;
};

struct Item;

struct Paragraph {
    QTextBlockFormat format;    // without object index: list membership is `list`
    QTextCharFormat charFormat; // format of the paragraph mark
    std::vector<Run> runs;
    int list = -1; // index into Document::lists, or -1
};

struct Cell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QTextCharFormat format; // a table cell format, spans removed
    std::vector<Item> content;
};

struct Table {
    int rows = 0;
    int columns = 0;
    QTextTableFormat format;
    std::vector<Cell> cells; // one per cell origin; spans cover the rest
};

struct Frame {
    QTextFrameFormat format;
    std::vector<Item> content;
};

struct Item {
    enum Kind { ParagraphItem, TableItem, FrameItem };
    Kind kind = ParagraphItem;
    Paragraph paragraph;
    Table table;
    Frame frame;
};

// A header or footer (kind as DocumentParts::Kind numbers them) with its text.
struct Story {
    int kind = 0;
    std::vector<Item> flow;
};

// The text of a footnote or endnote; the body marks its reference with the id
// (TerProperty::NoteReference).
struct Note {
    int id = 0;
    bool endnote = false;
    std::vector<Item> flow;
};

struct Document {
    QTextFrameFormat rootFormat;
    std::vector<Item> flow;
    std::vector<Story> parts;
    std::vector<Note> notes;
    // The reader showed something in a simpler form than the file describes (text boxes as
    // paragraphs at their anchor); the text itself is all there.
    bool layoutSimplified = false;
    // The file holds comments, which the engine neither shows nor saves.
    bool commentsDropped = false;
    std::vector<QTextListFormat> lists;
    std::vector<std::pair<QString, QImage>> images; // name -> picture
    // name -> the PNG or JPEG bytes a picture came from, written back as they are
    std::vector<std::pair<QString, QByteArray>> imageSources;
    // Pictures shown as a placeholder: beyond the bounds on pictures, or damaged. What the file
    // held of them is in imageSources where it can be written back.
    int picturesReplaced = 0;
};

// How large each picture of the model is shown, in pixels: the largest of its uses.
QHash<QString, QSize> shownPictureSizes(const Document& model);

// Reads the whole structure of a document.
Document extract(const QTextDocument* doc);

// Replaces the document's contents with the model, headers, footers and notes included. Images
// are added as document resources.
void build(const Document& model, QTextDocument* doc);

// Removes the properties that only tie a format to one document's objects.
QTextFormat withoutObjectProperties(const QTextFormat& format);

// The format new text takes from the format beside it: a marker of the structure (a table's cell
// or its end) and a picture lend text their look, never their object. Text that kept the object
// would be no text to the formats: a file could not hold it.
QTextCharFormat textFormat(const QTextFormat& format);

// A fragment's text as the runs a file holds: a picture's format holds only the U+FFFC characters
// that stand for it, and text that carries an object's format is text in that look.
std::vector<Run> runsOf(const QString& text, const QTextCharFormat& format);

} // namespace FormatModel
