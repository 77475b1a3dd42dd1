/*
 * Implements the automation-server interface the fallback talks to, on top of Hunspell. Handles
 * are small constants rather than objects, so GetDocuments, AddDocument, GetLanguages and GetItem
 * only check the handle they are given and hand back the next constant. CreateDispatch must
 * succeed first: every other call except Release throws CWordAutomationError until then, and again
 * after Quit. Spellers are loaded per dictionary name on first use and cached in m_spellers. Words
 * arrive as single-byte text and are re-encoded into each dictionary's own encoding before
 * Hunspell sees them.
 */
#include "hunspellchecker.h"

#include "text/cp1252table.h"

#include <hunspell.hxx>

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// Object handles handed out to the fallback.
constexpr WordDispatch kDocuments = 1;
constexpr WordDispatch kDocument = 2;
constexpr WordDispatch kLanguages = 3;
// A language handle is this base plus the language id. For example, 1033 gives 0x10000 + 1033 =
// 0x10409, which GetDefaultString turns back into "en_US".
constexpr WordDispatch kLanguageBase = 0x10000; // + language id

// The program's main dictionary when the caller names none.
constexpr std::int32_t kDefaultLanguageId = 1031;

struct LanguageDictionary {
    std::int32_t languageId;
    const char* name;
};
constexpr std::array<LanguageDictionary, 5> kLanguageTable = {{
    {1031, "de_DE"},
    {1033, "en_US"},
    {1036, "fr_FR"},
    {1040, "it_IT"},
    {1034, "es_ES"},
}};

QString fromCp1252(const std::string& bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the string is sized to the byte count up front
    // and filled in place.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(Cp1252Table::ToUnicode(b));
    }
    return text;
}

bool isUtf8Name(const std::string& encoding) {
    QByteArray name = QByteArray::fromStdString(encoding).toUpper();
    // Dashes are dropped and case is ignored, so "utf-8", "UTF8" and "Utf-8" all match. An empty
    // encoding name also counts as UTF-8.
    name.replace("-", "");
    return name.isEmpty() || name == "UTF8";
}

// The word in the dictionary's encoding; nothing when it holds a character the
// dictionary's encoding cannot represent.
std::optional<std::string> toDictionaryEncoding(const std::string& word, const std::string& encoding) {
    const QString text = fromCp1252(word);
    if (isUtf8Name(encoding)) return text.toUtf8().toStdString();
    QStringEncoder encoder(encoding.c_str());
    // An encoding name Qt does not know makes the word unencodable, and CheckSpelling then reports
    // it as misspelled.
    if (!encoder.isValid()) return std::nullopt;
    const QByteArray bytes = encoder.encode(text);
    // Set when a character has no representation in the target encoding, such as a Euro sign for
    // an ISO-8859-1 dictionary.
    if (encoder.hasError()) return std::nullopt;
    return bytes.toStdString();
}

bool isReadableFile(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload makes a missing file or folder yield false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

HunspellChecker::HunspellChecker(std::string dictionaryFolder) : m_folder(std::move(dictionaryFolder)) {}

HunspellChecker::~HunspellChecker() = default;

std::string HunspellChecker::defaultDictionaryFolder() {
    return "/usr/share/hunspell";
}

std::string HunspellChecker::dictionaryForLanguage(std::int32_t languageId) {
    for (const auto& language : kLanguageTable) {
        if (language.languageId == languageId) return language.name;
    }
    return {};
}

bool HunspellChecker::hasDictionary(const std::string& name) const {
    if (name.empty()) return false;
    const std::filesystem::path base = std::filesystem::path(m_folder) / name;
    return isReadableFile(base.string() + ".aff") && isReadableFile(base.string() + ".dic");
}

bool HunspellChecker::CreateDispatch() {
    // Without any of the program's dictionaries there is nothing to ask.
    m_started = false;
    for (const auto& language : kLanguageTable) {
        // The loop does not stop early; any one installed dictionary from the table is enough to
        // start.
        if (hasDictionary(language.name)) m_started = true;
    }
    return m_started;
}

void HunspellChecker::requireStarted() const {
    if (!m_started) throw CWordAutomationError("the spelling checker is not running");
}

WordDispatch HunspellChecker::GetDocuments() {
    requireStarted();
    return kDocuments;
}

WordDispatch HunspellChecker::AddDocument(WordDispatch hDocuments) {
    requireStarted();
    // Only the constant handed out by GetDocuments is accepted.
    if (hDocuments != kDocuments) throw CWordAutomationError("not a document collection");
    m_documentOpen = true;
    return kDocument;
}

WordDispatch HunspellChecker::GetLanguages() {
    requireStarted();
    return kLanguages;
}

WordDispatch HunspellChecker::GetItem(WordDispatch hCollection, std::int32_t nIndex) {
    requireStarted();
    if (hCollection != kLanguages) throw CWordAutomationError("not a language collection");
    const std::string name = dictionaryForLanguage(nIndex);
    if (name.empty()) throw CWordAutomationError("no such language");
    // The installation check happens here, so a missing dictionary fails at language lookup,
    // before any word is checked.
    if (!hasDictionary(name)) throw CWordAutomationError("dictionary " + name + " is not installed");
    return kLanguageBase + static_cast<WordDispatch>(nIndex);
}

std::string HunspellChecker::GetDefaultString(WordDispatch hObject) {
    requireStarted();
    // Handles at or below the base (documents, document, languages) have no name and fall through
    // to the throw.
    if (hObject > kLanguageBase) {
        const std::string name = dictionaryForLanguage(static_cast<std::int32_t>(hObject - kLanguageBase));
        if (!name.empty()) return name;
    }
    throw CWordAutomationError("object has no name");
}

HunspellChecker::Speller& HunspellChecker::speller(const std::string& name) {
    const auto found = m_spellers.find(name);
    if (found != m_spellers.end()) return found->second;
    bool known = false;
    for (const auto& language : kLanguageTable)
        known = known || name == language.name;
    // Only names from the language table are loaded, so a caller cannot make Hunspell open some
    // other file in the folder.
    if (!known) throw CWordAutomationError("unknown dictionary " + name);
    if (!hasDictionary(name)) throw CWordAutomationError("dictionary " + name + " is not installed");
    const std::string base = (std::filesystem::path(m_folder) / name).string();
    Speller loaded;
    loaded.hunspell = std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str());
    // The encoding is read once and kept with the speller, so each CheckSpelling call avoids
    // asking Hunspell again.
    loaded.encoding = loaded.hunspell->get_dict_encoding();
    // Returns the element just inserted. std::map nodes do not move on later inserts, so
    // references stay valid until Quit clears the map.
    return m_spellers.emplace(name, std::move(loaded)).first->second;
}

bool HunspellChecker::CheckSpelling(const std::string& strWord, const std::string& strMainDictionary) {
    requireStarted();
    const std::string name =
        strMainDictionary.empty() ? dictionaryForLanguage(kDefaultLanguageId) : strMainDictionary;
    Speller& s = speller(name);
    const std::optional<std::string> word = toDictionaryEncoding(strWord, s.encoding);
    // A word the dictionary cannot represent counts as misspelled rather than raising an error.
    if (!word) return false;
    return s.hunspell->spell(*word);
}

void HunspellChecker::CloseDocument(WordDispatch hDocument) {
    requireStarted();
    // Closing needs a prior AddDocument, so closing the same document twice throws.
    if (hDocument != kDocument || !m_documentOpen) throw CWordAutomationError("no such document");
    m_documentOpen = false;
}

void HunspellChecker::Quit() {
    requireStarted();
    // Loaded dictionaries are dropped; CreateDispatch must run again before any further call.
    m_spellers.clear();
    m_documentOpen = false;
    m_started = false;
}

// Handles are plain constants with nothing behind them, so there is nothing to free.
void HunspellChecker::Release(WordDispatch /*hObject*/) noexcept {}
