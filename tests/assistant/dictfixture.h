// Small dictionary files for tests, written through the project's own writer.
//
//   CTestFolder folder;                                  // a fresh temp folder, removed at the end
//   TestDict spec;
//   spec.words = {"Haus", "gehen", "er"};                // display forms, any order
//   spec.sentences = {"Er geht ins Haus.", "Das Haus ist gross."};
//   std::string path = folder.WriteDict(spec);           // "<folder>/test.dic"
//   doc.LoadDictionary(path);
//
// Words of the sentences that the word list lacks join it, as the builder does; the
// sentence-boundary word is always in the list. folder.WriteText() writes any other file
// (a user dictionary, a damaged .dic) byte for byte.
#pragma once

#include "dictionary/dictwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TestDict {
    std::vector<std::string> words;     // display forms (code page 1252), any order
    std::vector<std::string> sentences; // one sentence or paragraph per entry
    std::vector<std::string> patterns;  // Liang notation, e.g. ".ab1c"
    int language = 0;
    std::string title = "Testw\xF6rterbuch";
    std::string version = "1.0";
};

// The writer with the fixture's content, for tests that need the bytes or the layout.
inline CDictWriter MakeTestWriter(const TestDict& spec) {
    CDictWriter w;
    w.m_strTitle = spec.title;
    w.m_strVersion = spec.version;
    w.m_nLanguage = spec.language;
    w.m_timeCreated.wYear = 2024;
    w.m_timeCreated.wMonth = 5;
    w.m_timeCreated.wDay = 17;
    w.m_timeCreated.wDayOfWeek = 5;
    w.SetWords(spec.words);
    w.AddCorpusLines(spec.sentences);
    for (const std::string& p : spec.patterns)
        EXPECT_TRUE(w.AddLiangPattern(p)) << p;
    return w;
}

class CTestFolder {
public:
    CTestFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tavrin-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "cannot create a temp folder";
        m_path = tmpl;
    }
    ~CTestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    std::string Path(const std::string& name) const { return (m_path / name).string(); }

    std::string WriteDict(const TestDict& spec, const std::string& name = "test.dic") const {
        const CDictWriter w = MakeTestWriter(spec);
        std::string err;
        const std::string path = Path(name);
        EXPECT_TRUE(w.WriteFile(path, err)) << err;
        return path;
    }

    std::string WriteText(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::filesystem::path m_path;
};
