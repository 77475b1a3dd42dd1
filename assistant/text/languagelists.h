// Readers of the two language-list formats (zero-terminated code page 1252 text).
#pragma once

#include "text/charclass.h"

#include <map>
#include <set>
#include <string>

// Abbreviations: tokens of word characters, continued by a '.' or ':' before another word
// character, lower-cased; lines are not looked at.
void ParseAbbreviationList(const char* pText, std::set<std::string, DictLessCmp>& abbreviations);

// Substitutions: per line a key up to a TAB or the line end, after one TAB the value up
// to the line end; both lower-cased. Empty keys add nothing, a repeated key keeps its
// first value, and a last line of only a key without a line end is not read.
void ParseSubstitutionList(const char* pText, std::map<std::string, std::string>& substitutions);
