// The spelling error scan behind the correction list. It reads the whole text through the
// engine, line by line, leaves out hidden text, cuts the text into words with the word
// model's character classes and checks each word against the loaded word list, the words
// the user ignored and, when switched on, the second spelling checker. Every occurrence of a
// rejected word becomes one row, in text order.
//
// The engine's own spelling marks are not used: the list must see exactly the words the
// assistant's dictionary rejects, with their positions, whatever the engine has checked yet.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class CTavrinDoc;
class TerEditor;

// One row of the correction list. Line, column and position are 1-based; the position and
// the character count locate the word in the text, hidden characters included, so that
// selecting or replacing that range covers exactly the word as the scan saw it.
struct CErrorRecord {
    std::string strWord; // as written, code page 1252 (see CScannedWord)
    int nLine = 0;
    int nColumn = 0;
    int nPosition = 0;
    int nChars = 0; // text positions from the first to the last character of the word
    int nCount = 0; // rows of the same scan whose word is this one in lower case
};

// A word as the scan cuts it out of the text, before any dictionary is asked.
struct CScannedWord {
    // Letter case as in the text; hidden characters and optional hyphens left out, a
    // non-breaking hyphen written as '-', the closing dot of a known abbreviation included.
    std::string strWord;
    std::string strLower; // strWord lowered with MakeLowerWord
    int nLine = 0;        // 0-based engine line and column of the first character
    int nColumn = 0;
    int nSpan = 0; // text positions covered
};

class CErrorScan {
public:
    // Receives each word; returning false ends the scan.
    using WordSink = std::function<bool(const CScannedWord&)>;

    CErrorScan(TerEditor* hWnd, const CTavrinDoc* pDoc);

    // Cuts the text into words from line nFirstLine on; the line must not continue a word of
    // the line before it. Only words with a letter or digit and at least two characters reach
    // the sink. No word that starts after line nLastLine is read (-1: up to the end). False
    // when the engine's state cannot be read. A caller that has read the number of lines gives
    // it as nLineCount, so that a scan in many small pieces reads the state once.
    bool ScanWords(int nFirstLine, int nLastLine, const WordSink& sink, int nLineCount = -1);

    // Whether the spelling check rejects the word: not a word with a digit, not ignored, not
    // in the word list, not accepted by the second checker and not a compound of known parts.
    bool IsMisspelled(const CScannedWord& word) const;

    // Whether the text positions nStart .. nStart + nSpan - 1 still hold strWord as a word of
    // its own, exactly as a scan now would cut it out. A correction asks this before it
    // replaces a range that an earlier scan found: the text may have changed since.
    bool IsWordAt(int nStart, int nSpan, const std::string& strWord);

    // Whether a word that is open at the end of the line could go on in the next line.
    bool MayEndInsideWord(int nLine);

private:
    // Reads a line into m_text and m_fontIds; its length, below 1 when it has no text.
    int ReadLine(int nLine);
    bool IsHiddenAt(int nColumn);

    TerEditor* m_hWnd;
    const CTavrinDoc* m_pDoc;
    std::string m_text;
    std::vector<int> m_fontIds;
    // The hidden state of each font id seen so far: -1 not asked yet, 0 visible, 1 hidden.
    std::vector<signed char> m_hiddenById;
};

// The rows of the correction list, scanned piece by piece so that a long text never holds the
// window: each step reads whole lines, ending where no word can go on into the next line, so the
// rows come out exactly as one scan of the whole text gives them.
class CErrorListFill {
public:
    CErrorListFill(TerEditor* hWnd, const CTavrinDoc* pDoc);
    // Scans on for about nBudgetMs (everything left when negative; at least one piece of lines
    // otherwise). True once the whole text is scanned or it cannot be read.
    bool Step(long long nBudgetMs);
    bool IsDone() const { return m_bDone; }
    // The first line not scanned yet.
    int GetNextLine() const { return m_nLine; }
    // The rows found so far, in text order, each with the count of its word among them.
    std::vector<CErrorRecord> GetRecords() const;
    std::size_t GetRecordCount() const { return m_records.size(); }

private:
    TerEditor* m_hWnd;
    CErrorScan m_scan;
    bool m_bDone = false;
    int m_nLine = 0;
    std::vector<CErrorRecord> m_records;
    std::unordered_map<std::string, int> m_counts;
};

// Appends a row for every rejected word of the editor's text and sets every appended row's
// count. Without a window, a document or a loaded (non-empty) word list nothing is appended:
// there is nothing to check against.
void FillErrorList(TerEditor* hWnd, const CTavrinDoc* pDoc, std::vector<CErrorRecord>& records);
