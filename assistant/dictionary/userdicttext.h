// The text of a user dictionary as the word model reads it. The file is the user's own plain
// text, written by any editor: UTF-8 or UTF-16 with a byte order mark, UTF-8 without one, or
// Windows-1252. The merge works on code page 1252 with one byte per character.
#pragma once

#include <string>
#include <string_view>

// The byte a character without a code page 1252 byte becomes, as everywhere in the program.
inline constexpr char kCp1252Placeholder = '?';

// Decodes the file's bytes and converts them to code page 1252. A NUL character becomes a
// line end, so the zero-terminated merge reads the whole text.
std::string UserDictionaryTextToCp1252(std::string_view bytes);

// The encoding a user dictionary file is read in, and so the one its new lines are written in:
// a file must stay readable as a whole after the program appended to it.
enum class UserDictEncoding {
    Cp1252,       // no mark and not valid UTF-8
    Utf8,         // no mark and valid UTF-8; also an empty file (new files are UTF-8)
    Utf8WithMark, // starts with EF BB BF
    Utf16LE,      // starts with FF FE
    Utf16BE,      // starts with FE FF
};

UserDictEncoding DetectUserDictEncoding(std::string_view bytes);

// Code page 1252 text in the encoding of a file, without a mark: what is appended to it.
std::string Cp1252ToUserDictEncoding(std::string_view cp1252, UserDictEncoding encoding);
