// The 200-page document the engine benchmarks type into.
#pragma once

#include <string>

// About 6,800 paragraphs of 150 characters make 200 A4 pages; each paragraph ends in its number.
inline std::string TwoHundredPagesOf(const std::string& paragraph, int paragraphs = 6800) {
    std::string text;
    text.reserve(static_cast<std::size_t>(paragraphs) * (paragraph.size() + 6));
    for (int i = 0; i < paragraphs; ++i)
        text += paragraph + std::to_string(i) + "\n";
    return text;
}

inline const std::string kBenchParagraph =
    "Der Assistent schlaegt beim Schreiben das naechste Wort vor und zeigt Woerter, "
    "die oft folgen, vorangehen oder dem Wort am Cursor aehneln, Absatz ";
