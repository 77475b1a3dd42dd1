// Tokens of about 100 KB, each one word for the tokenizer: the chains and runs a pasted or
// damaged file can hold. The spelling check, the suggestions, the error scan and the
// correction list must answer them like any other word, without a deep call stack and without
// building anything for each of the token's letters in turn. The words each row needs are in
// LongTokenWords(); a row is checked with a dictionary of its language.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LongToken {
    const char* name;
    int language; // the dictionary's language: 0 German, 2 French, 3 Italian
    std::string token;
    bool correct; // what the spelling check says
};

inline constexpr std::size_t kLongTokenBytes = 100 * 1024;

// The fixture dictionaries' words, every language's in one list.
inline std::vector<std::string> LongTokenWords() {
    return {"Haus", "T\xFCr", "und", "oder", "archive", "archivio", "mot", "la"};
}

// The rows with tokens of about nBytes (at least one link each).
inline std::vector<LongToken> LongTokens(std::size_t nBytes = kLongTokenBytes) {
    auto repeat = [nBytes](const std::string& link, const std::string& end) {
        std::string s = link;
        while (s.size() + link.size() + end.size() <= nBytes)
            s += link;
        return s + end;
    };
    return {
        {"French elision chain", 2, repeat("l'", "archive"), true},
        {"French elision chain with an unknown end", 2, repeat("l'", "archiv"), false},
        {"French elisions behind hyphens", 2, repeat("l'-", "archive"), true},
        {"Italian elision chain", 3, repeat("dell'", "archivio"), true},
        {"Italian elisions and a compound at the end", 3, repeat("l'", "la-archivio-x"), false},
        {"slash chain", 0, repeat("und/", "oder"), true},
        {"slash chain with an unknown end", 0, repeat("und/", "odr"), false},
        {"hyphen chain", 0, repeat("Haus-", "T\xFCr"), true},
        {"hyphen chain with an unknown end", 0, repeat("Haus-", "Tor"), false},
        // Varied letters: a run of one letter would shrink to a key of one byte.
        {"run of letters", 0, repeat("qwertzuiopasdfghjkl", "x"), false},
        {"run of digits", 0, repeat("0123456789", "0"), true},
    };
}
