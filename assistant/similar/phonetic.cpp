#include "similar/phonetic.h"

namespace {

constexpr int kSkip = -2;   // contributes nothing
constexpr int kVowelE = -1; // dropped after a, i, o or u, else written as 'e'

// What a byte of the word contributes to the key: one of the two markers or the byte to write.
int FoldPhonetic(unsigned char c) {
    switch (c) {
    case '-':
    case '.':
        return kSkip;
    case 'e':
    case 0xE8:
    case 0xE9:
    case 0xEA:
        return kVowelE;
    case 'j':
    case 'y':
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xFD:
        return 'i';
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE4:
        return 'a';
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF6:
        return 'o';
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
        return 'u';
    case 0xDF:
        return 's';
    default:
        return c;
    }
}

} // namespace

void MakePhoneticKey(std::string& word) {
    std::string key;
    key.reserve(word.size());
    int last = -1; // nothing written yet
    for (unsigned char c : word) {
        int f = FoldPhonetic(c);
        if (f == kSkip) continue;
        if (f == kVowelE) {
            if (last == 'a' || last == 'i' || last == 'o' || last == 'u') continue;
            f = 'e';
        }
        if (f == last) continue;
        key.push_back(static_cast<char>(f));
        last = f;
    }
    word = std::move(key);
}
