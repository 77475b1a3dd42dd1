// Adding the open document to the user dictionary: the editor's text is walked sentence by
// sentence, and every sentence that the file does not hold yet is appended to it as a line of
// its own (CR LF), in the encoding the file already has (a new or empty file gets UTF-8). The
// file only ever grows; an append that fails leaves it as it was.
#pragma once

#include "text/charclass.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The editor's text as the sentence walk reads it, one engine line at a time.
class IUserDictTextSource {
public:
    virtual ~IUserDictTextSource() = default;
    // The number of lines; below 0 when the editor cannot tell, and then nothing is added.
    virtual int GetLineCount() = 0;
    // The bytes of a line (code page 1252 with the engine's codes and the line's terminator)
    // and, per byte, whether it lies in hidden text; bytes without a flag count as visible.
    // False when the line cannot be read: the walk treats it as empty.
    virtual bool GetLine(int nLine, std::string& strText, std::vector<bool>& hidden) = 0;
};

using AbbreviationSet = std::set<std::string, DictLessCmp>;

// The sentences of the text in document order, each as it will be written (without its line
// end). Only sentences that hold a letter are kept; hidden text is left out, and a '.' after a
// known abbreviation (pAbbreviations, lower case, may be null) does not end a sentence.
std::vector<std::string> CollectUserDictSentences(IUserDictTextSource& source,
                                                  const AbbreviationSet* pAbbreviations);

// The hash of one line of the file, for the duplicate check.
std::uint32_t UserDictLineHash(std::string_view line);
// The hashes of the non-empty lines of a file's text (lines end at every CR or LF).
std::unordered_set<std::uint32_t> UserDictLineHashes(std::string_view text);

enum class UserDictAppendStatus {
    Appended, // the new sentences (perhaps none) are in the file
    NoText,   // the editor gave no text; the file was not touched beyond being created
    Failed,   // the file could not be opened or written; its old bytes are unchanged
};

struct UserDictAppendResult {
    UserDictAppendStatus status = UserDictAppendStatus::Failed;
    int nWritten = 0; // sentences appended
};

// Opens the file for appending (creating it when missing), reads the lines it already holds,
// walks the text and appends every sentence that is neither in the file nor written before in
// this walk. Lines are compared as the merge reads them; a file whose bytes cannot be read is
// not written. The path is a UTF-8 file name.
UserDictAppendResult AppendDocumentToUserDictionary(const std::string& strPath, IUserDictTextSource& source,
                                                    const AbbreviationSet* pAbbreviations);
