// The routines the editor engine calls back for spelling, word parsing and hyphenation,
// and the records they exchange. The engine takes them as plain function pointers,
// registered once per process before any editor window exists.
#pragma once

#include <cstdint>

// The engine's record of one spelling check; the program writes srStatus only.
struct StrStResult {
    std::int32_t srStatus = 0; // 0: checked against a loaded word model; 16: no view or word list reachable
};

// The engine's per-character hyphenation record (one per character plus one).
struct DASHES_HP {
    std::int32_t hpAllowBreak; // 1: the line may break after this character
    std::int16_t hpExtra1;
    std::int16_t hpExtra2;
    std::int32_t hpExtra3;
};
static_assert(sizeof(DASHES_HP) == 12, "the engine reads 12-byte records");

enum DASHES_RESULT : std::int32_t { DASHES_RESULT_OK = 0, DASHES_RESULT_UNAVAILABLE = 1 };

using StParseLineProc = std::int32_t (*)(const unsigned char* pLine, unsigned char* pWord, std::int32_t* pStart,
                                         std::int32_t* pPos, std::int32_t nEnd);
using StResetUserDictProc = std::int32_t (*)(const char*, const char*);
using StClearHistProc = std::int32_t (*)();
using SpellWordProc = std::int32_t (*)(const unsigned char* pWord, std::uint32_t nLength, void* hWnd,
                                       StrStResult* pResult);
using StSetDictNameProc = std::int32_t (*)(const char*);
using ToSpellHistProc = std::int32_t (*)(const char*, char, const char*);
using ToUserDictProc = std::int32_t (*)(const char*);
using DashesSetLanguageProc = DASHES_RESULT (*)(std::int16_t nLanguage);
using HyphenateUnicodeProc = DASHES_RESULT (*)(const char16_t* pText, std::int32_t nLength, DASHES_HP* pResult);
using HyphenateNativeProc = DASHES_RESULT (*)(const unsigned char* pText, std::int32_t nLength, DASHES_HP* pResult);
