// Searching and replacing in the engine's byte view of the document: the text is searched as the
// line texts show it (one byte per position, paragraph ends as their codes), so a found position
// is a document position and a search text may reach across paragraphs.
#pragma once

#include <QObject>
#include <string>
#include <string_view>

class TerEditor;

// The start of the match of needle in haystack that a search from start finds, or -1.
// Forward: the first match starting at or after start. Backward: the last match starting at or
// before start, so that a search from r - |needle| after a match at r never overlaps it.
// Without matchCase both sides are compared in lower case; wholeWords wants no letter, digit or
// optional hyphen right before and right after the match.
int TerFindBytes(std::string_view haystack, std::string_view needle, int start, bool backward, bool matchCase,
                 bool wholeWords);

class TerSearch : public QObject {
    Q_OBJECT
public:
    // The search state of a window, made on first use and owned by the window.
    static TerSearch* of(TerEditor* editor);

    void setSearchText(std::string text, bool matchCase);
    const std::string& searchText() const { return m_searchText; }
    bool matchCase() const { return m_matchCase; }
    // The text the replace dialog last replaced with, offered again the next time.
    void setReplaceText(std::string text) { m_replaceText = std::move(text); }
    const std::string& replaceText() const { return m_replaceText; }

    // Position of the next match from start (clamped to the text), -1 when there is none.
    int find(std::string_view what, int start, bool backward, bool matchCase, bool wholeWords);
    // Bytes of start..endInclusive (the end clamped to the text); false for a start outside it.
    bool copy(int start, int endInclusive, std::string* out);
    // Replaces start..endInclusive as one undo step; false (nothing changed) outside the text.
    bool replace(int start, int endInclusive, const std::string& replacement);

    // The find-next and find-previous commands: from the selection or the caret, wrapping around
    // the text once; a match is selected and scrolled into view. False when nothing was found.
    // With tellWrap a match found only after going round the end (or start) says so.
    bool findNext(bool backward, bool tellWrap = false);

private:
    // An information box that does not hold up the command; one of each name at a time.
    void tell(const QString& name, const QString& text);
    explicit TerSearch(TerEditor* editor);
    const std::string& documentBytes(bool folded);

    TerEditor* m_editor;
    std::string m_searchText;
    std::string m_replaceText;
    bool m_matchCase = false;
    // The document's bytes and their lower-case form, valid for one model revision.
    std::string m_bytes;
    std::string m_folded;
    quint64 m_revision = ~0ull;
    bool m_foldedValid = false;
};
