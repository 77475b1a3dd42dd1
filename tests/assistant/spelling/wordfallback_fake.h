// A second spelling checker for tests: it answers as its script says and records every
// call, so that tests can compare the conversation with the expected one.
#pragma once

#include "spelling/wordfallback.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Object makes a call hand out its fixed handle and add it to the record's held set; Nothing makes
// it return the null handle 0 and hold nothing; Fail makes it throw CWordAutomationError. For
// name, Object returns strName and Nothing returns an empty string.
enum class FakeOutcome { Object, Nothing, Fail };

// With the defaults every call succeeds and the name is strName, but accepted starts empty, so
// every word is rejected until a test fills it.
struct FakeWordScript {
    bool bStartSucceeds = true;
    bool bStartThrows = false;
    FakeOutcome documents = FakeOutcome::Object;
    FakeOutcome add = FakeOutcome::Object;
    FakeOutcome languages = FakeOutcome::Object;
    FakeOutcome item = FakeOutcome::Object;
    FakeOutcome name = FakeOutcome::Object; // Nothing: an empty name
    std::string strName = "Deutsch";
    bool bCheckThrows = false;
    std::set<std::string> accepted; // words CheckSpelling accepts
    bool bCloseThrows = false;
    bool bQuitThrows = false;
};

// Lives in the test; the fake that the application state owns writes to it, so the
// record survives the fake.
struct FakeWordRecord {
    FakeWordScript script;
    std::vector<std::string> calls;
    std::multiset<WordDispatch> held; // objects handed out and not yet released
    // Incremented by each RecordingWordApp constructor, so tests can check that the checker was
    // created at most once.
    int nCreated = 0;
    // Set by the destructor and still readable after the fake is gone.
    bool bDestroyed = false;
};

class RecordingWordApp : public CWordApplication {
public:
    // One fixed handle per kind of object, so Name can turn a handle passed back into a readable
    // word in the log; 0 stays the null handle.
    static constexpr WordDispatch kDocuments = 11;
    static constexpr WordDispatch kDocument = 12;
    static constexpr WordDispatch kLanguages = 13;
    static constexpr WordDispatch kLanguage = 14;

    explicit RecordingWordApp(FakeWordRecord& record) : m_r(record) { ++m_r.nCreated; }
    ~RecordingWordApp() override { m_r.bDestroyed = true; }

    // Logs before throwing or answering, so a failed start still appears as "Start" in the call
    // list.
    bool CreateDispatch() override {
        Log("Start");
        if (m_r.script.bStartThrows) throw CWordAutomationError("start");
        return m_r.script.bStartSucceeds;
    }
    WordDispatch GetDocuments() override {
        Log("Documents");
        return HandOut(m_r.script.documents, kDocuments);
    }
    // The argument is logged by name only; the handle returned does not depend on it.
    WordDispatch AddDocument(WordDispatch hDocuments) override {
        Log("Add(" + Name(hDocuments) + ")");
        return HandOut(m_r.script.add, kDocument);
    }
    WordDispatch GetLanguages() override {
        Log("Languages");
        return HandOut(m_r.script.languages, kLanguages);
    }
    WordDispatch GetItem(WordDispatch hCollection, std::int32_t nIndex) override {
        Log("Item(" + Name(hCollection) + "," + std::to_string(nIndex) + ")");
        return HandOut(m_r.script.item, kLanguage);
    }
    std::string GetDefaultString(WordDispatch hObject) override {
        Log("Name(" + Name(hObject) + ")");
        if (m_r.script.name == FakeOutcome::Fail) throw CWordAutomationError("name");
        return m_r.script.name == FakeOutcome::Object ? m_r.script.strName : std::string();
    }
    // The answer depends only on whether strWord is in accepted; strMainDictionary is only logged,
    // so tests can see which name was passed, including an empty one.
    bool CheckSpelling(const std::string& strWord, const std::string& strMainDictionary) override {
        Log("CheckSpelling(" + strWord + "|" + strMainDictionary + ")");
        if (m_r.script.bCheckThrows) throw CWordAutomationError("check");
        return m_r.script.accepted.count(strWord) != 0;
    }
    void CloseDocument(WordDispatch hDocument) override {
        Log("Close(" + Name(hDocument) + ")");
        if (m_r.script.bCloseThrows) throw CWordAutomationError("close");
    }
    void Quit() override {
        Log("Quit");
        if (m_r.script.bQuitThrows) throw CWordAutomationError("quit");
    }
    // Removes one copy of the handle from held. Releasing a handle that is not held, 0 included,
    // logs a marker call, so the expected call list no longer matches.
    void Release(WordDispatch hObject) noexcept override {
        Log("Release(" + Name(hObject) + ")");
        const auto it = m_r.held.find(hObject);
        if (it != m_r.held.end())
            m_r.held.erase(it);
        else
            m_r.calls.push_back("!released an object not held");
    }

private:
    void Log(const std::string& call) { m_r.calls.push_back(call); }
    // Throws before inserting, so a failed call holds nothing. Only real handles enter held, so an
    // empty held set at the end means every object handed out was released.
    WordDispatch HandOut(FakeOutcome outcome, WordDispatch hObject) {
        if (outcome == FakeOutcome::Fail) throw CWordAutomationError("call failed");
        if (outcome == FakeOutcome::Nothing) return 0;
        m_r.held.insert(hObject);
        return hObject;
    }
    static std::string Name(WordDispatch h) {
        switch (h) {
        case kDocuments:
            return "documents";
        case kDocument:
            return "document";
        case kLanguages:
            return "languages";
        case kLanguage:
            return "language";
        case 0:
            return "null";
        default:
            return "?";
        }
    }

    // A reference, so every write lands in the test's record, which outlives this fake.
    FakeWordRecord& m_r;
};

// A factory for CTavrinAppState::m_fnCreateWordApplication that makes fakes writing to record.
inline auto MakeFakeWordFactory(FakeWordRecord& record) {
    // Captures record by reference, so the record must outlive the factory and every fake it
    // makes; each call makes a new fake and raises nCreated.
    return [&record]() -> std::unique_ptr<CWordApplication> {
        return std::make_unique<RecordingWordApp>(record);
    };
}
