// The dictionary's own verdict on a word, shared by the engine's spelling callback and the
// program's error scan so that both accept exactly the same words.
#pragma once

#include <string_view>

class CTavrinDoc;

// True when the lower-case word is a word of the list or an entry of the language's
// abbreviation list, with or without its closing '.': the program keeps the dot of "e.g." with
// the word, so the word with its dot must be correct as well.
bool IsKnownWord(const CTavrinDoc& doc, std::string_view strLower);

// IsKnownWord for the word as written (strWord, its lower-case form strLower): outside German a
// word whose display form begins with a capital, a name or an acronym of the list ("Herat",
// "LSAT"), is correct only with a capital first letter, as Hunspell judges it: written in lower
// case it is a slip of another word ("herat" for "heart"). German writes its nouns with a
// capital and accepts them in lower case too, as every word whose display form is in lower
// case is accepted in any case.
bool IsKnownWordAsWritten(const CTavrinDoc& doc, std::string_view strLower, std::string_view strWord);

// True when the lower-case word, unknown as a whole, is made of known words: a truncated
// compound with a leading or trailing hyphen ("sommer-"), words joined by slashes ("und/oder"),
// an elided article or pronoun of the language before a word ("d'archive", "dell'archivio"), a
// compound whose parts between the hyphens are all words of the list, or in German nouns of
// the list written as one word, with or without a linking letter ("Umgebungstyp").
bool IsMadeOfKnownWords(const CTavrinDoc& doc, std::string_view strLower);

// True when the word holds a letter or a digit; a token of signs only ("--", "/") is no word.
bool HasLetterOrDigit(std::string_view strWord);
