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
