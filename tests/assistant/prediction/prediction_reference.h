// A plain implementation of the context prediction, step by step as the algorithm reads,
// with ordered maps, full sorts and the word bar's own ContainsWord. It is slow on purpose
// and serves only to check the document's fast implementation (tests) and to measure it
// against (benchmark). The two agreed rules for what the algorithm leaves open hold here
// too: candidate weights are summed in 64 bits and saturate at 0xFFFFFFFF, and candidates
// of equal weight rank by ascending word id. The boost works on a copy of the weights, so
// the cached sentence starts are never changed.
#pragma once

#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace prediction_reference {

// Maps a weight to a score as slope × ln(weight) + intercept; the default slope 0 and intercept 1
// give every weight the score 1.
struct Line {
    double slope = 0.0;
    double intercept = 1.0;
};

// Fits the line through (ln m, 0) and (ln M, 1), so the running minimum scores 0 and the maximum
// scores 1. For example, m 1 and M 512 give slope 1/ln 512 and intercept 0, and weight 64 scores
// 6/9. With equal bounds, a zero bound, or a minimum still at its start value 0xFFFFFFFF, the flat
// line stays and every weight scores 1.
inline Line MakeLine(std::uint32_t m, std::uint32_t M) {
    Line l;
    if (m != M && m != 0 && M != 0 && m != 0xFFFFFFFFu) {
        l.slope = 1.0 / (std::log(static_cast<double>(M)) - std::log(static_cast<double>(m)));
        l.intercept = 1.0 - l.slope * std::log(static_cast<double>(M));
    }
    return l;
}

// A weight of 0 takes the intercept directly, so log(0) is never evaluated.
inline double ScoreOf(std::uint32_t w, const Line& l) {
    if (w == 0) return l.intercept;
    return l.slope * std::log(static_cast<double>(w)) + l.intercept;
}

inline int Tenths(double s) {
    const double x = 10.0 * s + 0.5;
    return x >= 1.0 ? 1 : 0; // only "at least one" matters, and x is never huge
}

// compare clips w to its own length, so a word shorter than p never matches; an empty p matches
// every word.
inline bool StartsWith(const std::string& w, const std::string& p) {
    return w.compare(0, p.size(), p) == 0;
}

// Fills the following-words bar (direction 1) or the preceding-words bar (any other direction).
// Context rows of kinds 0 to 2 come from the corpus places of the anchor word, and fill-up rows of
// kinds 3 to 5 come from plain word counts. Returns the byte length of the prefix. With direction
// 1 it writes a terminator into text, and it may store sentence starts in doc.
inline int ComputeContextWords(CTavrinDoc& doc, char* text, int caret, int direction, int* found) {
    using Map = std::map<std::int32_t, std::uint32_t>;
    // 1.
    if (doc.m_pWordCounts->size() == 0 || !text) return 0;
    // 2.
    IAssistantFrame* frame = GetAssistantFrame();
    // Any direction other than 1 selects the preceding-words bar.
    CCorrelationList* bar =
        frame ? frame->GetWordBar(direction == 1 ? WORDBAR_FOLLOWING : WORDBAR_PRECEDING) : nullptr;
    // Both early returns come before ResetItems, so the bar keeps its old rows and prefix, and the
    // text is not cut.
    if (!bar) return 0;
    const std::vector<std::string>& words = doc.m_pWords->m_words;
    const int W = static_cast<int>(words.size());
    // 3.
    bar->ResetItems(W);
    // 4.
    auto* t = reinterpret_cast<unsigned char*>(text);
    // The caret is clamped to [0, strlen]; for example, caret 99 on "aa bb" becomes 5.
    caret = std::max(0, std::min(caret, static_cast<int>(std::strlen(text))));
    std::string prefix;
    const char* context = text;
    if (direction == 1) {
        // Cutting at the caret drops everything after it from both the prefix and the context.
        t[caret] = 0;
        const int n = static_cast<int>(std::strlen(text));
        if (n > 0) {
            // A final punctuation character joins the prefix, and the scan starts before it; "gg
            // ," yields the prefix "," and leaves "gg ".
            int i = IsPunctuationToken(t[n - 1]) ? n - 2 : n - 1;
            while (i >= 0) {
                // A join character counts only after a word character, so "bb.c" stays one prefix,
                // while in "aa .bb" the dot ends the word.
                if (IsWordChar(t[i]) || (IsWordJoinChar(t[i]) && i > 0 && IsWordChar(t[i - 1])))
                    --i;
                else
                    break;
            }
            prefix = std::string(text + i + 1, text + n);
            // The terminator removes the prefix from the context: "aa b" becomes "aa " with the
            // prefix "b".
            t[i + 1] = 0;
        }
    } else {
        const unsigned char c = t[caret];
        int scan;
        // At a space the context begins at that space, so "aa bb" with caret 2 anchors on bb.
        if (c == ' ') {
            scan = caret + 1;
        } else if (IsPunctuationToken(c)) {
            scan = caret;
        } else if (caret > 0 && IsPunctuationToken(t[caret - 1])) {
            // A punctuation character just before the caret becomes the prefix, and the word at
            // the caret is skipped.
            prefix = std::string(1, static_cast<char>(t[caret - 1]));
            scan = caret + 1;
        } else {
            int i = caret - 1;
            while (i >= 0) {
                if (IsWordChar(t[i]) || (IsWordJoinChar(t[i]) && i > 0 && IsWordChar(t[i - 1])))
                    --i;
                else
                    break;
            }
            // Inside or at the end of a word, the part before the caret is the prefix; "cxx dd"
            // with caret 1 gives the prefix "c" and the context " dd".
            prefix = std::string(text + i + 1, text + caret);
            scan = caret;
        }
        // With scan 0 the context stays the whole text, as for "bb cc" with caret 0.
        if (scan > 0) {
            int i = scan - 1;
            // Moves forward past the rest of the word holding scan - 1, so the context starts
            // after that word.
            while (IsWordChar(t[i]) || (IsWordJoinChar(t[i]) && IsWordChar(t[i + 1])))
                ++i;
            context = text + i;
        }
    }
    // 5.
    const unsigned char punct =
        !prefix.empty() && IsPunctuationToken(static_cast<unsigned char>(prefix.back()))
            ? static_cast<unsigned char>(prefix.back())
            : 0;
    // 6.
    bar->m_strPrefix = prefix;
    // Matching uses the lower-cased prefix, while the bar shows the prefix as typed.
    std::string lower = prefix;
    MakeLowerWord(lower);
    // For "aa xx," the prefix "xx," lets "xx,y" pass by its start, and "," passes as the
    // punctuation word.
    auto passes = [&](int id) {
        return StartsWith(words[id], lower) ||
               (punct && words[id] == std::string(1, static_cast<char>(punct)));
    };
    // Kind 2 additionally needs a prefix match of at least two characters, so a one-character word
    // of low score appears only in the fill-up.
    auto passesKind2 = [&](int id) {
        return (StartsWith(words[id], lower) && words[id].size() >= 2) ||
               (punct && words[id] == std::string(1, static_cast<char>(punct)));
    };
    // 7.
    std::vector<std::int32_t> ids;
    doc.ParseTextToWordIds(context, ids, nullptr);
    const int k = static_cast<int>(ids.size());

    const CIntArray& corpus = *doc.m_pCorpus;
    const int N = corpus.size();
    const int dictLen = doc.m_nDictionaryCorpusLength;
    const int eos = doc.m_nEndOfSentenceId;
    // Reads the anchor's slice of the index: Count entries from its offset. An out-of-range id,
    // such as -1, gives no positions.
    auto positions = [&](int id) {
        std::vector<int> out;
        if (id < 0 || id >= W) return out;
        const int off = doc.m_pIndex->m_pOffsets[id];
        for (int i = 0; i < (*doc.m_pWordCounts)[id]; ++i)
            out.push_back(doc.m_pIndex->m_pPositions[off + i]);
        return out;
    };

    // 8.
    Map candidates;
    // The running bounds record each entry's value at every add, so the minimum can be a value an
    // entry later outgrew: aa entering with 1 and summing to 65 keeps the minimum at 1.
    std::uint32_t runMin = 0xFFFFFFFFu, runMax = 0;
    std::uint32_t boostLimit = 2097152u;
    bool eosAmongCandidates = false;
    // New entries take w unchanged; repeats add to the existing value in 64 bits and are held at
    // 0xFFFFFFFF.
    auto add = [&](Map& map, int id, std::uint32_t w) {
        auto it = map.find(id);
        if (it == map.end()) {
            it = map.emplace(id, w).first;
        } else {
            const std::uint64_t sum = std::uint64_t{it->second} + w;
            it->second = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
        }
        runMin = std::min(runMin, it->second);
        runMax = std::max(runMax, it->second);
    };
    if (k >= 1) {
        const int anchor = direction == 1 ? ids[k - 1] : ids[0];
        if (anchor != -1) {
            for (int h : positions(anchor)) {
                // Each earlier context word that matches the corpus in order multiplies the weight
                // by 8, and by 16 when the matched place is user text. Matching stops at the first
                // miss, after seven words, or at either end.
                std::uint32_t w = 1;
                int cand;
                if (direction == 1) {
                    // A place with no next word has no follower and adds nothing.
                    if (!(h + 1 < N)) continue;
                    for (int j = 1; j <= 7; ++j) {
                        if (k - 1 - j >= 0 && h - j >= 0 && corpus[h - j] == ids[k - 1 - j]) {
                            w *= 8;
                            if (h - j >= dictLen) w *= 2;
                        } else {
                            break;
                        }
                    }
                    cand = corpus[h + 1];
                } else {
                    if (!(h > 0)) continue;
                    for (int j = 1; j <= 7; ++j) {
                        if (j < k && h + j < N && corpus[h + j] == ids[j]) {
                            w *= 8;
                            if (h + j >= dictLen) w *= 2;
                        } else {
                            break;
                        }
                    }
                    cand = corpus[h - 1];
                }
                // An anchor place in user text doubles the weight: "xx yy zz c4" gives 64 × 2 × 2
                // × 2 = 512. It also raises the boost limit to five times that weight.
                if (h >= dictLen) {
                    w *= 2;
                    boostLimit = std::max(boostLimit, 5 * w);
                }
                add(candidates, cand, w);
                if (direction == 1 && cand == eos) eosAmongCandidates = true;
            }
        }
    }

    // 9.
    const Map* map = &candidates;
    // Sentence starts replace the candidates when the context is empty, or when the boundary was
    // the anchor's only follower.
    if (k == 0 || (direction == 1 && eosAmongCandidates)) {
        if (k != 0 && candidates.size() == 1) {
            candidates.clear();
            runMin = 0xFFFFFFFFu;
            runMax = 0;
        }
        // A cached map is used as it is, together with its stored bounds.
        if (candidates.empty() && doc.m_pSentenceStarts) {
            map = doc.m_pSentenceStarts.get();
            runMin = doc.m_nSentenceStartMin;
            runMax = doc.m_nSentenceStartMax;
        } else {
            const bool wasEmpty = candidates.empty();
            // Each boundary follower adds weight 1 to the map. Only a map that was empty is
            // cached, so a boundary among other followers adds its starts without caching them.
            for (int v : positions(eos)) {
                if (v + 1 < N) add(candidates, corpus[v + 1], 1);
            }
            if (wasEmpty) {
                doc.m_pSentenceStarts = std::make_unique<Map>(candidates);
                doc.m_nSentenceStartMin = runMin;
                doc.m_nSentenceStartMax = runMax;
                map = doc.m_pSentenceStarts.get();
            }
        }
    }

    // 10.
    const Line line = MakeLine(runMin, runMax);

    // 11. Weights for the rows: a copy, boosted.
    std::vector<std::pair<int, std::uint32_t>> sorted(map->begin(), map->end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Map rowWeights = *map;
    // Only the rows see the boost. The line and the threshold keep the original weights, so va and
    // vb copy xa's 4194304 and score 1.
    if (sorted.size() >= 2 && runMax > boostLimit) {
        rowWeights[sorted[1].first] = sorted[0].second;
        if (sorted.size() >= 3) rowWeights[sorted[2].first] = sorted[0].second;
    }

    // 12.
    const int top = GetTavrinApp().m_nTopLevelItems;
    std::uint32_t tWeight = 0;
    int counted = 0;
    for (const auto& [id, w] : sorted) {
        if (counted >= top) break;
        if (passes(id)) {
            ++counted;
            tWeight = w;
        }
    }
    const double threshold = std::max(ScoreOf(tWeight, line), 0.46);

    // 13.
    double lowest = 1.0;
    // Three passes in id order decide each row's kind. The boundary is never added, and lowest
    // stays 1 when no context row is added.
    for (int kind = 0; kind <= 2; ++kind) {
        for (const auto& [id, w] : rowWeights) {
            if (id == eos || !passes(id)) continue;
            const double s = ScoreOf(w, line);
            bool take;
            if (kind == 0)
                take = s >= threshold;
            else if (kind == 1)
                take = s < threshold && Tenths(s) >= 1;
            else
                take = s < threshold && Tenths(s) == 0 && passesKind2(id);
            if (take) {
                bar->AddItem(id, kind, s);
                lowest = std::min(lowest, s);
            }
        }
    }

    // 14.
    if (found) *found = bar->m_nItems >= 1 ? 1 : 0;

    // 15.
    if (bar->m_nItems < 15) {
        std::vector<std::pair<int, std::uint32_t>> collected;
        std::uint32_t cMin = 0xFFFFFFFFu, cMax = 0;
        // Every passing word not yet in the bar is a fill-up word, scored by its corpus count.
        for (int id = 0; id < W; ++id) {
            if (id == eos || !passes(id) || bar->ContainsWord(id)) continue;
            const auto c = static_cast<std::uint32_t>((*doc.m_pWordCounts)[id]);
            collected.emplace_back(id, c);
            cMin = std::min(cMin, c);
            cMax = std::max(cMax, c);
        }
        if (!collected.empty()) {
            std::stable_sort(collected.begin(), collected.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            // Words of count 0 among counted ones: counts are scored as count + 1, so that the
            // counted words keep their frequency order above them.
            const bool shifted = cMin == 0 && cMax > 0;
            // Example: hallo 3, hund 1 and hafen 0 give the line from 1 to 4, so hallo scores 1,
            // hund 0.5 and hafen 0.
            const Line fill = shifted ? MakeLine(1, cMax + 1) : MakeLine(cMin, cMax);
            auto fillScore = [&](std::uint32_t c) { return ScoreOf(shifted ? c + 1 : c, fill); };
            const std::size_t place = std::min(static_cast<std::size_t>(top), collected.size());
            // The fill threshold is the score of the count at rank top, or of the last count.
            const double fillThreshold = std::max(fillScore(collected[place - 1].second), 0.46);
            // The kind comes from the unscaled score, while the shown score is multiplied by the
            // weakest context score; xx scores 0.683 and is kind 3 but shows 0.34. ContainsWord
            // skips words already added by an earlier kind.
            for (int kind = 3; kind <= 5; ++kind) {
                for (int id = 0; id < W; ++id) {
                    if (id == eos || !passes(id) || bar->ContainsWord(id)) continue;
                    const double s = fillScore(static_cast<std::uint32_t>((*doc.m_pWordCounts)[id]));
                    bool take;
                    if (kind == 3)
                        take = s >= fillThreshold;
                    else if (kind == 4)
                        take = s < fillThreshold && Tenths(s) >= 1;
                    else
                        take = s < fillThreshold && Tenths(s) == 0;
                    if (take) bar->AddItem(id, kind, s * lowest);
                }
            }
        }
    }

    // 16., 17.
    bar->UpdateScrollBars(false);
    bar->SelectBestItem();
    bar->InvalidateAll();
    // The caller gets the prefix length in bytes.
    return static_cast<int>(prefix.size());
}

// Puts a word model into the document as a dictionary load leaves it: the lower-case
// words in DictLess order (the sentence-boundary word among them), the corpus as ids, the
// counts and the index over the whole corpus, and nothing cached from an earlier model. The first
// nDictionaryLength ids are the dictionary's sentences, the rest the user's text.
inline void BuildWordModelFromIds(CTavrinDoc& doc, const std::vector<std::string>& sortedWords,
                                  const std::vector<std::int32_t>& corpus, int nDictionaryLength) {
    auto lower = std::make_unique<CDictWordList>();
    auto display = std::make_unique<CDictWordList>();
    for (const std::string& w : sortedWords) {
        lower->m_words.push_back(w);
        std::string d = w;
        // Display words upper-case an ASCII first letter, since 0x20 separates the two cases.
        if (!d.empty() && d[0] >= 'a' && d[0] <= 'z') d[0] = static_cast<char>(d[0] - 0x20);
        display->m_words.push_back(d);
    }
    const auto W = static_cast<std::int32_t>(sortedWords.size());
    auto ids = std::make_unique<CIntArray>();
    ids->Allocate(static_cast<std::int32_t>(corpus.size()));
    std::copy(corpus.begin(), corpus.end(), ids->data());
    auto counts = std::make_unique<CIntArray>();
    counts->Allocate(W);
    // Every corpus id must lie in [0, W), because it indexes the counts directly.
    for (std::int32_t id : corpus)
        ++(*counts)[id];
    auto index = std::make_unique<CWordIndex>();
    index->Allocate(W, ids->size());
    std::int32_t offset = 0;
    for (std::int32_t w = 0; w < W; ++w) {
        // The offsets are running sums of the counts; counts 2 and 1 give offsets 0 and 2.
        index->m_pOffsets[w] = offset;
        offset += (*counts)[w];
    }
    for (std::int32_t j = 0; j < ids->size(); ++j) {
        const std::int32_t w = (*ids)[j];
        // m_pFill is each word's cursor into its slice, so positions are stored in ascending
        // order.
        index->m_pPositions[index->m_pOffsets[w] + index->m_pFill[w]++] = j;
    }
    index->m_pFill.reset();
    doc.m_pWords = std::move(lower);
    doc.m_pDisplayWords = std::move(display);
    doc.m_pCorpus = std::move(ids);
    doc.m_pWordCounts = std::move(counts);
    doc.m_pIndex = std::move(index);
    const std::size_t eos = FindDictWord(doc.m_pWords->m_words, kEndOfSentenceWord);
    // If FindDictWord returns an index at or past the list size, m_nEndOfSentenceId keeps its
    // previous value.
    if (eos < sortedWords.size()) doc.m_nEndOfSentenceId = static_cast<std::int32_t>(eos);
    doc.m_nDictionaryCorpusLength = nDictionaryLength;
    // The cached sentence starts and predictions belong to the old model, so they are cleared.
    doc.m_pSentenceStarts.reset();
    doc.m_nSentenceStartMin = doc.m_nSentenceStartMax = 0;
    doc.m_pPredictionCache.reset();
}

// The same from words: corpus tokens are words of the list or "<s>" for the sentence boundary.
inline void BuildWordModel(CTavrinDoc& doc, std::vector<std::string> words,
                           const std::vector<std::string>& corpus, int nDictionaryLength) {
    words.push_back(kEndOfSentenceWord);
    for (const std::string& t : corpus)
        if (t != "<s>") words.push_back(t);
    // Sorting with DictLess before unique puts equal words side by side, so duplicates from the
    // extra words and the corpus are removed.
    std::sort(words.begin(), words.end(), DictLess);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::vector<std::int32_t> ids;
    for (const std::string& t : corpus) {
        // "<s>" maps to the boundary word; every other token is looked up as written.
        const std::size_t id = FindDictWord(words, t == "<s>" ? std::string(kEndOfSentenceWord) : t);
        ids.push_back(static_cast<std::int32_t>(id));
    }
    BuildWordModelFromIds(doc, words, ids, nDictionaryLength);
}

} // namespace prediction_reference
