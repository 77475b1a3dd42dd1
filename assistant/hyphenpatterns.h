// Hyphenation patterns of the loaded dictionary.
#pragma once

class CHyphenPatterns {
public:
    virtual ~CHyphenPatterns() = default;
};
