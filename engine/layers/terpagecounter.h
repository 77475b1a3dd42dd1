// Page count and the caret's page as the document would be printed, without laying out a copy
// of the whole document at every change: each paragraph's line heights at the printed width are
// kept and measured again only when the paragraph changed, and the pages are counted from them.
#pragma once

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
    };
    // Counts the pages of the document; current receives the 0-based page of the position.
    // With hideHidden, hidden text takes no room, as on the screen while it is not shown.
    void count(const QTextDocument* doc, const Page& page, int position, int* pages, int* current,
               bool hideHidden = false);
    // The page of a position from the last count (the document unchanged since).
    int pageOf(const QTextDocument* doc, int position) const;
    void clear() {
        m_lines.clear();
        m_blockFirstLine.clear();
    }

private:
    struct Measured {
        int revision = -1;
        double width = -1;
        bool hideHidden = false;
        QVector<double> heights;
        QVector<int> starts; // first text position of each line, relative to the block
    };
    const Measured& measure(const QTextBlock& block, double width, bool hideHidden);
    std::unordered_map<int, Measured> m_lines;
    // From the last count: per paragraph its first entry in the per-line lists.
    QVector<int> m_blockFirstLine;
    QVector<int> m_linePage;
    QVector<int> m_lineStart;
    int m_pages = 1;
};
