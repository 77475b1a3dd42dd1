// Liang hyphenation patterns from the public pattern sets, re-encoded to code page 1252
// for the dictionary's pattern block.
//
// Two text formats are read:
// - hyph-utf8 pattern lists (hyph-<lang>.pat.txt): UTF-8, patterns separated by white space;
// - libhyphen files (hyph_<lang>.dic): the charset on the first line, then one pattern a line;
//   keyword lines are skipped. A two-level file (NEXTLEVEL between two non-empty levels)
//   cannot be expressed in one level and is refused; a file whose first level is empty
//   uses its second level.
// A plain list in code page 1252 (one pattern a line) is read as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Patterns of a file in Liang's notation (".ab1c", "a2b"), re-encoded to code page 1252.
struct LiangPatternFile {
    std::vector<std::string> patterns;
    std::size_t nDropped = 0; // patterns with characters outside code page 1252, or non-standard rules
};

// Converts UTF-8 to code page 1252; false when a character has no cp1252 byte or the UTF-8 is invalid.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);

// Reads a pattern file of any of the three formats (by its name and first line).
// False with a message in error when the file cannot be read or does not fit.
bool ReadLiangPatternFile(const std::string& path, LiangPatternFile& file, std::string& error);
