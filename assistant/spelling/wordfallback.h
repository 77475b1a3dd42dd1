// The second spelling checker that is asked about words the dictionary does not know.
//
// The program drives it like an automation server: start it once, make one empty
// document, then ask per word for the language's main dictionary and the verdict, and at
// the end close the document without saving and quit. Every call of that conversation may
// fail; the application state turns the fallback off at the first failure. The real
// checker (platform layer, on Hunspell) and the recording fake of the tests implement the
// calls below one to one, so the order of calls and every failure path stay the same
// whichever checker answers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A handle to one object of the checker (a collection, a document, a language);
// 0 stands for "no object".
using WordDispatch = std::uintptr_t;

// Thrown by any call of the checker that fails.
class CWordAutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CWordApplication {
public:
    virtual ~CWordApplication() = default;

    // Starts the checker. False (or a thrown error) when it cannot be started.
    virtual bool CreateDispatch() = 0;
    // The Documents collection of the application, or 0.
    virtual WordDispatch GetDocuments() = 0;
    // Documents.Add with all four optional arguments left out: the new document, or 0.
    virtual WordDispatch AddDocument(WordDispatch hDocuments) = 0;
    // The Languages collection of the application, or 0.
    virtual WordDispatch GetLanguages() = 0;
    // Item of a collection by a 32-bit integer index (a language id): the item, or 0.
    virtual WordDispatch GetItem(WordDispatch hCollection, std::int32_t nIndex) = 0;
    // The default property of an object as text (code page 1252); may be empty.
    virtual std::string GetDefaultString(WordDispatch hObject) = 0;
    // Application.CheckSpelling of a word (code page 1252, case as in the text). An empty
    // main dictionary name leaves that argument out, like every other optional argument.
    virtual bool CheckSpelling(const std::string& strWord, const std::string& strMainDictionary) = 0;
    // Document.Close without saving the changes.
    virtual void CloseDocument(WordDispatch hDocument) = 0;
    // Application.Quit.
    virtual void Quit() = 0;
    // Gives up one reference to an object handed out above; never fails.
    virtual void Release(WordDispatch hObject) noexcept = 0;
};

// The checker's language id for a dictionary language; German for every value outside 1..4.
std::int32_t WordLanguageId(int nLanguage);
