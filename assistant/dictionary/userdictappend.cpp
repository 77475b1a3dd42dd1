#include "dictionary/userdictappend.h"

#include "dictionary/userdicttext.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Engine codes inside line texts.
constexpr unsigned char kOptionalHyphen = 6;
constexpr unsigned char kNonBreakingHyphen = 23;

// Line feed, form feed, paragraph end and the engine's cell, row and section codes: the text
// breaks there, so a sentence cannot run on across them.
bool IsLayoutCode(unsigned char c) {
    return c == 10 || c == 12 || c == 13 || (c >= 15 && c <= 22);
}

// The last word of the sentence so far: its trailing run of word characters, where a '.', ':'
// or apostrophe between two word characters belongs to the word.
std::string LastWord(const std::string& s) {
    std::size_t i = s.size();
    while (i > 0) {
        const auto c = static_cast<unsigned char>(s[i - 1]);
        if (IsWordChar(c)) {
            --i;
        } else if (IsWordJoinChar(c) && i >= 2 && i < s.size() &&
                   IsWordChar(static_cast<unsigned char>(s[i - 2])) &&
                   IsWordChar(static_cast<unsigned char>(s[i]))) {
            --i;
        } else {
            break;
        }
    }
    return s.substr(i);
}

// Trailing blanks would make a line differ from its copy in a file that an editor tidied.
void TrimTrailingBlanks(std::string& s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
}

// Reads the lines one at a time and keeps the position of the walk.
class LineCursor {
public:
    LineCursor(IUserDictTextSource& source, int nLines) : m_source(source), m_nLines(nLines) { Load(0); }

    bool AtLineEnd() const { return m_k >= m_text.size(); }
    // Moves to the start of the next line; false after the last one.
    bool NextLine() {
        if (m_j + 1 >= m_nLines) return false;
        Load(m_j + 1);
        return true;
    }
    unsigned char Byte() const { return static_cast<unsigned char>(m_text[m_k]); }
    bool Hidden() const { return m_k < m_hidden.size() && m_hidden[m_k]; }
    // Whether the byte after the current one, in this line, is a word character.
    bool WordCharFollows() const {
        return m_k + 1 < m_text.size() && IsWordChar(static_cast<unsigned char>(m_text[m_k + 1]));
    }
    void Advance() { ++m_k; }

private:
    void Load(int nLine) {
        m_j = nLine;
        m_k = 0;
        m_text.clear();
        m_hidden.clear();
        if (!m_source.GetLine(nLine, m_text, m_hidden)) {
            m_text.clear();
            m_hidden.clear();
        }
    }

    IUserDictTextSource& m_source;
    int m_nLines;
    int m_j = 0;
    std::size_t m_k = 0;
    std::string m_text;
    std::vector<bool> m_hidden;
};

// Reads the whole file from its start; false on a read error.
bool ReadAll(int fd, std::string& out) {
    out.clear();
    char buf[1 << 16];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        offset += n;
    }
}

// Writes all bytes at the end of the file; false when any write fails.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The walk over nLines lines of the source.
std::vector<std::string> CollectSentences(IUserDictTextSource& source, int nLines,
                                          const AbbreviationSet* pAbbreviations) {
    std::vector<std::string> sentences;
    if (nLines <= 0) return sentences;
    LineCursor at(source, nLines);
    std::string sentence;
    sentence.reserve(1000);
    for (;;) {
        // A sentence starts at the next visible word character.
        for (;;) {
            while (!at.AtLineEnd() && (!IsWordChar(at.Byte()) || at.Hidden()))
                at.Advance();
            if (!at.AtLineEnd()) break;
            if (!at.NextLine()) return sentences;
        }

        sentence.clear();
        bool bLetter = false;
        bool bInWord = false;
        int nWords = 0;
        for (bool bEnd = false; !bEnd;) {
            if (at.AtLineEnd()) {
                // A line without a terminator runs on into the next one; the text's end ends
                // the sentence.
                if (!at.NextLine()) break;
                continue;
            }
            const unsigned char b = at.Byte();
            if (at.Hidden() || b == kOptionalHyphen) {
                at.Advance();
                continue;
            }
            if (b == kNonBreakingHyphen) {
                sentence.push_back('-');
                at.Advance();
                continue;
            }
            bool bOrdinary = false;
            if ((b == '.' || b == ':') && at.WordCharFollows()) {
                bOrdinary = true; // "z.B", "3:1", "www.example.org"
            } else if (b == '.') {
                std::string word = LastWord(sentence);
                MakeLowerWord(word);
                if (!word.empty() && pAbbreviations && pAbbreviations->count(word) != 0) {
                    bOrdinary = true;
                } else {
                    sentence.push_back('.');
                    bEnd = true;
                }
            } else if (b == ';' || b == ':' || b == '!' || b == '?') {
                sentence.push_back(static_cast<char>(b));
                bEnd = true;
            } else if (IsLayoutCode(b)) {
                bEnd = true;
            } else {
                bOrdinary = true;
            }
            if (bOrdinary) {
                if (b < 32) {
                    // A tab or another control code separates what stands on either side.
                    sentence.push_back(' ');
                    bInWord = false;
                } else {
                    sentence.push_back(static_cast<char>(b));
                    if (IsLetter(b)) bLetter = true;
                    const bool bWordChar = IsWordChar(b);
                    if (bWordChar && !bInWord) ++nWords;
                    bInWord = bWordChar;
                }
            }
            at.Advance();
        }

        TrimTrailingBlanks(sentence);
        if (bLetter && nWords >= 1 && !sentence.empty()) sentences.push_back(sentence);
    }
}

} // namespace

std::vector<std::string> CollectUserDictSentences(IUserDictTextSource& source,
                                                  const AbbreviationSet* pAbbreviations) {
    return CollectSentences(source, source.GetLineCount(), pAbbreviations);
}

std::uint32_t UserDictLineHash(std::string_view line) {
    // FNV-1a: cheap, and well spread for short texts.
    std::uint32_t h = 2166136261u;
    for (const char c : line) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::unordered_set<std::uint32_t> UserDictLineHashes(std::string_view text) {
    std::unordered_set<std::uint32_t> hashes;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = p;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n')
            ++e;
        std::string_view line = text.substr(p, e - p);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        if (!line.empty()) hashes.insert(UserDictLineHash(line));
        p = e + 1;
    }
    return hashes;
}

UserDictAppendResult AppendDocumentToUserDictionary(const std::string& strPath, IUserDictTextSource& source,
                                                    const AbbreviationSet* pAbbreviations) {
    UserDictAppendResult result;
    // Append mode: whatever happens below, the bytes already in the file are never rewritten.
    // Never waits on a pipe or device; only a regular file is written (checked below).
    const int fd = open(strPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return result;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return result;
    }
    const off_t nOldSize = st.st_size;

    // The lines are compared as the merge reads them, whatever encoding the file has; the
    // new ones are written in that encoding, so the file stays readable as a whole.
    std::string existing;
    if (!ReadAll(fd, existing) || existing.size() != static_cast<std::size_t>(nOldSize)) {
        // Without its bytes the file's encoding is unknown, and a guess could spoil it.
        close(fd);
        return result;
    }
    const UserDictEncoding encoding = DetectUserDictEncoding(existing);
    const std::string oldText = UserDictionaryTextToCp1252(existing);
    std::unordered_set<std::uint32_t> hashes = UserDictLineHashes(oldText);

    const int nLines = source.GetLineCount();
    if (nLines < 0) {
        close(fd);
        result.status = UserDictAppendStatus::NoText;
        return result;
    }

    std::string text;
    for (const std::string& s : CollectSentences(source, nLines, pAbbreviations)) {
        if (!hashes.insert(UserDictLineHash(s)).second) continue;
        text += s;
        text += "\r\n";
        ++result.nWritten;
    }
    // A last line without its line end (an edited file) must not run into the first new one.
    if (!text.empty() && !oldText.empty() && oldText.back() != '\n' && oldText.back() != '\r')
        text.insert(0, "\r\n");
    std::string block = Cp1252ToUserDictEncoding(text, encoding);
    // Half a UTF-16 unit at the end would shift every new unit by a byte: it is completed first.
    if (!block.empty() && (encoding == UserDictEncoding::Utf16LE || encoding == UserDictEncoding::Utf16BE) &&
        existing.size() % 2 != 0)
        block.insert(0, 1, '\0');

    bool bOk = block.empty() || WriteAll(fd, block);
    if (!bOk) {
        // Take back what part of the block did reach the file.
        (void)!ftruncate(fd, nOldSize);
    }
    if (close(fd) != 0 && bOk) {
        bOk = false;
        (void)!truncate(strPath.c_str(), nOldSize);
    }
    if (!bOk) {
        result.nWritten = 0;
        return result;
    }
    result.status = UserDictAppendStatus::Appended;
    return result;
}
