// Hyphenation callbacks of the editor engine: break points of single-byte text from the
// loaded dictionary's patterns; 16-bit text is never broken.
#pragma once

#include "tercallbacks.h"

// Fills nLength + 1 records; DASHES_RESULT_UNAVAILABLE (records untouched) while no
// editor view with a loaded dictionary exists. A negative length writes nothing.
DASHES_RESULT HyphenateNative(const unsigned char* pText, std::int32_t nLength, DASHES_HP* pResult);
// Marks no break at any of the nLength + 1 records; a negative length writes nothing.
DASHES_RESULT HyphenateUnicode(const char16_t* pText, std::int32_t nLength, DASHES_HP* pResult);
