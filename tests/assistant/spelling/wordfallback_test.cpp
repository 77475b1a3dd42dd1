/*
 * Tests the fallback spelling path of CTavrinAppState against the recording fake.
 * WordCheckSpelling creates the checker through m_fnCreateWordApplication on first use, gets a
 * document, reads the dictionary name of the language's item and checks the word, caching each
 * answer by word. The expected call lists are built from fixed pieces: kStart for startup, AskFull
 * for one check, and an exit list for the shutdown that runs in the destructor or in
 * ShutDownWordApplication. Each failure row states what the first check answers and logs, whether
 * the checker stays usable, and what a second check and the exit do. The ignore list, kept in the
 * same state object, is tested last.
 */
#include "spelling/wordfallback.h"
#include "tavrinappstate.h"
#include "wordfallback_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Concatenates the parts in the order given.
Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Startup: the documents collection is released as soon as the document has been added, so only
// the document stays held until exit.
const Calls kStart = {"Start", "Documents", "Add(documents)", "Release(documents)"};
// One full check: the language item is fetched by id and its name read, both objects are released
// before CheckSpelling, and the name is passed as the main dictionary. 1031 is the id LanguageIds
// expects for language 0.
Calls AskFull(const std::string& word, const std::string& dictionary = "Deutsch") {
    return {"Languages",         "Item(languages,1031)", "Name(language)",
            "Release(language)", "Release(languages)",   "CheckSpelling(" + word + "|" + dictionary + ")"};
}
// Exit with a document: close it, release it, then quit.
const Calls kExitFull = {"Close(document)", "Release(document)", "Quit"};
// Without a document, exit runs only Quit.
const Calls kExitNoDocument = {"Quit"};

struct FailureRow {
    const char* name;
    std::function<void(FakeWordScript&)> setup;
    // False leaves m_fnCreateWordApplication unset, so no checker can be made.
    bool bFactory;
    int nAnswer;       // first check of "Hauss"
    Calls firstCheck;  // calls made by it
    bool bUsableAfter; // m_bWordUsable afterwards
    bool bCached;      // the first word entered into the cache
    Calls secondCheck; // calls of a check of another word, "Zweit"
    Calls exitCalls;   // calls of the exit steps
};

TEST(WordFallback, CallSequenceOfEveryFailurePath) {
    // The rows show the rules. A null languages collection or item, or an empty name, still checks
    // the word with an empty dictionary name. Any thrown call during the check makes the checker
    // unusable, answers 0 and makes the second check silent. A null document keeps the checker
    // usable and only drops Close at exit. A failed start leaves nothing to shut down. An
    // exception from Close or Quit at exit does not change the exit calls.
    const FailureRow rows[] = {
        {"every call answers, word accepted", [](FakeWordScript&) {}, true, 1,
         Join({kStart, AskFull("Hauss")}), true, true, AskFull("Zweit"), kExitFull},
        {"word rejected", [](FakeWordScript& s) { s.accepted.clear(); }, true, 0,
         Join({kStart, AskFull("Hauss")}), true, true, AskFull("Zweit"), kExitFull},
        {"no checker at all", [](FakeWordScript&) {}, false, 0, {}, false, false, {}, {}},
        {"start fails",
         [](FakeWordScript& s) { s.bStartSucceeds = false; },
         true,
         0,
         {"Start"},
         false,
         false,
         {},
         {}},
        {"start throws",
         [](FakeWordScript& s) { s.bStartThrows = true; },
         true,
         0,
         {"Start"},
         false,
         false,
         {},
         {}},
        {"documents yields nothing",
         [](FakeWordScript& s) { s.documents = FakeOutcome::Nothing; },
         true,
         0,
         {"Start", "Documents"},
         false,
         false,
         {},
         kExitNoDocument},
        {"documents fails",
         [](FakeWordScript& s) { s.documents = FakeOutcome::Fail; },
         true,
         0,
         {"Start", "Documents"},
         false,
         false,
         {},
         kExitNoDocument},
        {"add yields nothing", [](FakeWordScript& s) { s.add = FakeOutcome::Nothing; }, true, 1,
         Join({kStart, AskFull("Hauss")}), true, true, AskFull("Zweit"), kExitNoDocument},
        {"add fails",
         [](FakeWordScript& s) { s.add = FakeOutcome::Fail; },
         true,
         0,
         kStart,
         false,
         false,
         {},
         kExitNoDocument},
        {"languages yields nothing",
         [](FakeWordScript& s) { s.languages = FakeOutcome::Nothing; },
         true,
         1,
         Join({kStart, {"Languages", "CheckSpelling(Hauss|)"}}),
         true,
         true,
         {"Languages", "CheckSpelling(Zweit|)"},
         kExitFull},
        {"languages fails",
         [](FakeWordScript& s) { s.languages = FakeOutcome::Fail; },
         true,
         0,
         Join({kStart, {"Languages"}}),
         false,
         false,
         {},
         kExitFull},
        {"item yields nothing",
         [](FakeWordScript& s) { s.item = FakeOutcome::Nothing; },
         true,
         1,
         Join({kStart, {"Languages", "Item(languages,1031)", "Release(languages)", "CheckSpelling(Hauss|)"}}),
         true,
         true,
         {"Languages", "Item(languages,1031)", "Release(languages)", "CheckSpelling(Zweit|)"},
         kExitFull},
        {"item fails",
         [](FakeWordScript& s) { s.item = FakeOutcome::Fail; },
         true,
         0,
         Join({kStart, {"Languages", "Item(languages,1031)", "Release(languages)"}}),
         false,
         false,
         {},
         kExitFull},
        {"name is empty", [](FakeWordScript& s) { s.name = FakeOutcome::Nothing; }, true, 1,
         Join({kStart, AskFull("Hauss", "")}), true, true, AskFull("Zweit", ""), kExitFull},
        {"name fails",
         [](FakeWordScript& s) { s.name = FakeOutcome::Fail; },
         true,
         0,
         Join({kStart,
               {"Languages", "Item(languages,1031)", "Name(language)", "Release(language)",
                "Release(languages)"}}),
         false,
         false,
         {},
         kExitFull},
        {"check spelling fails",
         [](FakeWordScript& s) { s.bCheckThrows = true; },
         true,
         0,
         Join({kStart, AskFull("Hauss")}),
         false,
         false,
         {},
         kExitFull},
        {"close fails at exit", [](FakeWordScript& s) { s.bCloseThrows = true; }, true, 1,
         Join({kStart, AskFull("Hauss")}), true, true, AskFull("Zweit"), kExitFull},
        {"quit fails at exit", [](FakeWordScript& s) { s.bQuitThrows = true; }, true, 1,
         Join({kStart, AskFull("Hauss")}), true, true, AskFull("Zweit"), kExitFull},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeWordRecord record;
        // Hauss is accepted unless setup clears the set, so an answer of 1 shows the check really
        // ran, while 0 comes either from rejection or from a failure.
        record.script.accepted = {"Hauss"};
        row.setup(record.script);
        {
            // Scoped to the block so that its destructor, which runs the exit steps, has finished
            // before the record is checked.
            CTavrinAppState app;
            if (row.bFactory) app.m_fnCreateWordApplication = MakeFakeWordFactory(record);

            EXPECT_EQ(app.WordCheckSpelling("Hauss", 0), row.nAnswer);
            EXPECT_EQ(record.calls, row.firstCheck);
            EXPECT_EQ(app.m_bWordUsable, row.bUsableAfter);
            // Across the rows, the word is cached exactly when the checker stays usable; an answer
            // from a failed check is not cached.
            EXPECT_EQ(app.m_mapWordSpellCache.count("Hauss"), row.bCached ? 1u : 0u);
            if (row.bCached) {
                EXPECT_EQ(app.m_mapWordSpellCache.at("Hauss"), row.nAnswer);
            }

            // A second, different word shows whether the checker is still asked; in rows where the
            // checker failed, the expected list is empty.
            record.calls.clear();
            app.WordCheckSpelling("Zweit", 0);
            EXPECT_EQ(record.calls, row.secondCheck);
            // The checker is never started twice in a run.
            EXPECT_LE(record.nCreated, 1);

            record.calls.clear();
        } // the exit steps run in the destructor
        EXPECT_EQ(record.calls, row.exitCalls);
        EXPECT_TRUE(record.held.empty()) << "objects left unreleased";
        // The fake is destroyed exactly when one was created, so the app owns it and frees it at
        // exit.
        EXPECT_EQ(record.bDestroyed, record.nCreated == 1);
    }
}

TEST(WordFallback, EachWordIsAskedOnceUntilTheCacheIsCleared) {
    FakeWordRecord record;
    record.script.accepted = {"Haus"};
    CTavrinAppState app;
    app.m_fnCreateWordApplication = MakeFakeWordFactory(record);

    const struct {
        const char* word;
        int nAnswer;
        bool bAsked;
    } steps[] = {
        {"Haus", 1, true},   {"Haus", 1, false}, {"Hauss", 0, true},
        {"Hauss", 0, false}, {"haus", 0, true}, // the cache keeps the word as the caller passed it
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.word);
        record.calls.clear();
        EXPECT_EQ(app.WordCheckSpelling(step.word, 0), step.nAnswer);
        EXPECT_EQ(!record.calls.empty(), step.bAsked);
    }

    // Only the cache is emptied; the started checker and its document stay, so the next ask begins
    // at Languages without a new Start.
    app.ClearWordSpellCache();
    EXPECT_TRUE(app.m_mapWordSpellCache.empty());
    record.calls.clear();
    EXPECT_EQ(app.WordCheckSpelling("Haus", 1), 1);
    // Asked again, now for the other language; the checker is not started again.
    const Calls expected = {"Languages",         "Item(languages,1033)", "Name(language)",
                            "Release(language)", "Release(languages)",   "CheckSpelling(Haus|Deutsch)"};
    // The name stays Deutsch because the fake returns strName whatever item was asked for; only
    // the Item id shows the language.
    EXPECT_EQ(record.calls, expected);
    EXPECT_EQ(record.nCreated, 1);
}

// Languages 0 to 4 map to distinct ids. Every other value, including 5, -1 and an id itself, falls
// back to the id of language 0.
TEST(WordFallback, LanguageIds) {
    const struct {
        int nLanguage;
        std::int32_t nId;
    } rows[] = {{0, 1031}, {1, 1033}, {2, 1036}, {3, 1040}, {4, 1034}, {5, 1031}, {-1, 1031}, {1031, 1031}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nLanguage);
        EXPECT_EQ(WordLanguageId(row.nLanguage), row.nId);

        // A new record and app for each row, so each row starts its own checker and logs its own
        // Item call.
        FakeWordRecord record;
        CTavrinAppState app;
        app.m_fnCreateWordApplication = MakeFakeWordFactory(record);
        app.WordCheckSpelling("Wort", row.nLanguage);
        EXPECT_NE(std::find(record.calls.begin(), record.calls.end(),
                            "Item(languages," + std::to_string(row.nId) + ")"),
                  record.calls.end());
    }
}

// With m_bWordUsable already false, the check answers 0 and GetWordApplication returns null
// without calling the factory.
TEST(WordFallback, SwitchedOffFallbackNeverStartsTheChecker) {
    FakeWordRecord record;
    record.script.accepted = {"Haus"};
    CTavrinAppState app;
    app.m_fnCreateWordApplication = MakeFakeWordFactory(record);
    app.m_bWordUsable = false;
    EXPECT_EQ(app.WordCheckSpelling("Haus", 0), 0);
    EXPECT_EQ(app.GetWordApplication(), nullptr);
    EXPECT_EQ(record.nCreated, 0);
    EXPECT_TRUE(record.calls.empty());
}

// Shutdown before any start makes no calls. GetWordApplication starts the checker on first use and
// returns the owned m_pWordApp. Shutdown then closes and quits, clears the pointer and the
// document handle, and destroys the fake. A second shutdown makes no calls.
TEST(WordFallback, ExitStepsRunOnceAndOnlyForAStartedChecker) {
    FakeWordRecord record;
    CTavrinAppState app;
    app.m_fnCreateWordApplication = MakeFakeWordFactory(record);
    app.ShutDownWordApplication();
    EXPECT_TRUE(record.calls.empty());

    ASSERT_NE(app.GetWordApplication(), nullptr);
    EXPECT_EQ(record.calls, kStart);
    EXPECT_EQ(app.GetWordApplication(), app.m_pWordApp.get());
    EXPECT_EQ(record.nCreated, 1);

    record.calls.clear();
    app.ShutDownWordApplication();
    EXPECT_EQ(record.calls, kExitFull);
    EXPECT_EQ(app.m_pWordApp, nullptr);
    EXPECT_EQ(app.m_pWordDocument, 0u);
    EXPECT_TRUE(record.bDestroyed);

    record.calls.clear();
    app.ShutDownWordApplication();
    EXPECT_TRUE(record.calls.empty());
}

// AddToIgnoreList stores 1 only for a key that is not yet present, and IsIgnoredWord matches exact
// keys, so neither a prefix nor another case is found.
TEST(IgnoreList, AddFindClear) {
    CTavrinAppState app;
    EXPECT_FALSE(app.IsIgnoredWord("haus"));
    app.AddToIgnoreList("haus");
    app.AddToIgnoreList("t\xFCr");
    EXPECT_TRUE(app.IsIgnoredWord("haus"));
    EXPECT_TRUE(app.IsIgnoredWord("t\xFCr"));
    EXPECT_FALSE(app.IsIgnoredWord("Haus")); // exact bytes: callers lower-case first
    EXPECT_FALSE(app.IsIgnoredWord("hau"));

    app.m_mapIgnoredWords["alt"] = 7;
    app.AddToIgnoreList("alt"); // an existing key keeps its value
    EXPECT_EQ(app.m_mapIgnoredWords.at("alt"), 7);
    EXPECT_EQ(app.m_mapIgnoredWords.at("haus"), 1);

    app.ClearIgnoreList();
    EXPECT_TRUE(app.m_mapIgnoredWords.empty());
    EXPECT_FALSE(app.IsIgnoredWord("haus"));
}

} // namespace
