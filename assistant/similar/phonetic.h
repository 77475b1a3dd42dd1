// The phonetic key of a lower-case word: the similar-words search compares these keys,
// so words that sound alike end up a small edit distance apart.
#pragma once

#include <string>

// Replaces the lower-case word by its phonetic key.
void MakePhoneticKey(std::string& word);
