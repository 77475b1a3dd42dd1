// The routines the editor engine calls while it checks spelling as the user types: it
// splits its lines into words with StParseLine and asks SpellWord about each word. The
// others it may call have nothing to do here and answer 0.
#pragma once

#include "tercallbacks.h"

#include <cstdint>

std::int32_t StParseLine(const unsigned char* pLine, unsigned char* pWord, std::int32_t* pStart,
                         std::int32_t* pPos, std::int32_t nEnd);
std::int32_t SpellWord(const unsigned char* pWord, std::uint32_t nLength, void* hWnd, StrStResult* pResult);
std::int32_t StClearHist();
std::int32_t StResetUserDict(const char* pFirst, const char* pSecond);
std::int32_t StSetDictName(const char* pName);
std::int32_t ToSpellHist(const char* pWord, char cAction, const char* pReplacement);
std::int32_t ToUserDict(const char* pWord);
DASHES_RESULT DashesSetLanguage(std::int16_t nLanguage);
