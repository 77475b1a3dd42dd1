// The language a dictionary file declares, read from its header alone, so that a choice
// among several files need not load each of them.
#pragma once

#include <cstdint>
#include <string>

// False when the file cannot be read or its header is not a dictionary's of this format.
bool ReadDictionaryLanguage(const std::string& strPath, std::int32_t& nLanguage);
