// Page count and the caret's page as the document would be printed, without laying out a copy
// of the whole document at every change: each paragraph's line heights at the printed width are
// kept and measured again only when the paragraph changed, and the pages are counted from them.
// Where each paragraph starts (page and height on it) is kept as well: after an edit the count
// starts again at the first changed paragraph and stops as soon as a paragraph after the changed
// ones starts where it started before, since everything after it is then as it was.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QVector>
#include <unordered_map>

class QTextBlock;
class QTextDocument;

class TerPageCounter {
public:
    struct Page {
        double width = 0, height = 0; // page size in layout pixels
        double left = 0, right = 0, top = 0, bottom = 0;
        bool operator==(const Page&) const = default;
    };
    // Counts the pages of the document; current receives the 0-based page of the position.
    // With hideHidden, hidden text takes no room, as on the screen while it is not shown.
    void count(const QTextDocument* doc, const Page& page, int position, int* pages, int* current,
               bool hideHidden = false);
    // The page of a position from the last count (the document unchanged since).
    int pageOf(const QTextDocument* doc, int position);
    // A change of the document's text or formats, as its contentsChange tells it: the next count
    // starts at the paragraph of from.
    void noteChange(int from, int removed, int added);
    void clear() {
        m_lines.clear();
        m_starts.clear();
        m_dirtyFrom = -1;
    }

private:
    struct Measured {
        int revision = -1;
        double width = -1;
        bool hideHidden = false;
        QVector<double> heights;
        QVector<int> starts; // first text position of each line, relative to the block
    };
    // Where a paragraph starts: its page and the height used on that page before it.
    struct Start {
        int page = 0;
        double y = 0;
        bool operator==(const Start&) const = default;
    };
    const Measured& measure(const QTextBlock& block, double width, bool hideHidden);
    // Takes the paragraph from where it starts to where the next one starts; line receives the
    // page of each of its lines with the line's first position (relative to the paragraph).
    template <typename Line>
    Start advance(const QTextBlock& block, Start at, const Line& line, bool hideHidden);
    void countFrom(const QTextDocument* doc, int firstBlock, bool hideHidden);

    std::unordered_map<int, Measured> m_lines;
    // From the last count: where each paragraph starts, and after the last one where the text
    // ends (one more entry than paragraphs); empty when nothing was counted yet.
    QVector<Start> m_starts;
    // What the last count was made for; another page, font or hidden text counts all again.
    Page m_page;
    QFont m_font;
    bool m_hideHidden = false;
    bool m_tables = false;
    double m_body = 0, m_width = 0;
    // The changed positions since the last count, [from, to] in the text as it is now; -1: none.
    int m_dirtyFrom = -1;
    int m_dirtyTo = -1;
    int m_pages = 1;
};
