// The second spelling checker on Hunspell and the system's Hunspell dictionaries.
//
// It plays the automation server that the fallback talks to: starting it looks for the
// dictionaries, its languages are the five dictionary languages of the program, a
// language's name is the name of its Hunspell dictionary, and checking a word loads that
// dictionary on first use. A dictionary that is not installed makes the call that needs
// it fail, which switches the fallback off and touches nothing else.
#pragma once

#include "spelling/wordfallback.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Hunspell;

class HunspellChecker : public CWordApplication {
public:
    explicit HunspellChecker(std::string dictionaryFolder = defaultDictionaryFolder());
    ~HunspellChecker() override;
    HunspellChecker(const HunspellChecker&) = delete;
    HunspellChecker& operator=(const HunspellChecker&) = delete;

    static std::string defaultDictionaryFolder();
    // The Hunspell dictionary of a language id ("de_DE" for 1031), empty for other ids.
    static std::string dictionaryForLanguage(std::int32_t languageId);
    // Whether the .aff and .dic files of a dictionary are in the folder.
    bool hasDictionary(const std::string& name) const;

    bool CreateDispatch() override;
    WordDispatch GetDocuments() override;
    WordDispatch AddDocument(WordDispatch hDocuments) override;
    WordDispatch GetLanguages() override;
    WordDispatch GetItem(WordDispatch hCollection, std::int32_t nIndex) override;
    std::string GetDefaultString(WordDispatch hObject) override;
    bool CheckSpelling(const std::string& strWord, const std::string& strMainDictionary) override;
    void CloseDocument(WordDispatch hDocument) override;
    void Quit() override;
    void Release(WordDispatch hObject) noexcept override;

private:
    struct Speller {
        std::unique_ptr<Hunspell> hunspell;
        std::string encoding;
    };
    void requireStarted() const;
    Speller& speller(const std::string& name);

    std::string m_folder;
    bool m_started = false;
    bool m_documentOpen = false;
    std::map<std::string, Speller> m_spellers;
};
