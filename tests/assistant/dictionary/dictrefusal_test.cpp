// Files that are not a dictionary of this format, or not a file at all, are refused with the
// reason and the loaded model stays; nothing the user names can make the load wait forever.
#include "assistant/dictfixture.h"
#include "dictionary/dictformat.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a refused load must leave as it was.
struct ModelState {
    std::vector<std::string> words, display;
    std::vector<std::int32_t> corpus;
    std::int32_t corpusLength, language;
    std::string title, path;
    const void* hyphenator;

    explicit ModelState(const CTavrinDoc& d)
        : words(d.m_pWords->m_words), display(d.m_pDisplayWords->m_words),
          corpus(d.m_pCorpus->data(), d.m_pCorpus->data() + d.m_pCorpus->size()),
          corpusLength(d.m_nDictionaryCorpusLength), language(d.m_nLanguage), title(d.m_strDictionaryTitle),
          path(d.m_strDictionaryPath), hyphenator(d.m_pHyphenator.get()) {}
    bool operator==(const ModelState&) const = default;
};

// Runs the call on a thread of its own; a call still waiting after some seconds is a hang.
// The waiting reader of a pipe is then released by a writer that closes at once, so the test
// ends with a failure rather than never.
template <class F> bool FinishesWithoutWaitingOn(const std::string& fifo, F call) {
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    for (int i = 0; i < 50 && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
         ++i) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    done.wait();
    return false;
}

std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

class DictRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        SetTavrinApp(&m_app);
        TestDict good;
        good.words = {"alt", "Wort"};
        good.sentences = {"alt Wort alt."};
        good.patterns = {"a1l"};
        good.title = "Gut";
        m_strGood = m_folder.WriteDict(good, "good.dic");
        ASSERT_TRUE(m_doc.SelectDictionary(m_strGood, false));
        EXPECT_EQ(m_doc.m_nLoadError, DictLoadError::None);
        EXPECT_TRUE(m_doc.m_strLoadError.empty());

        TestDict spec;
        spec.words = {"Haus", "geht", "er"};
        spec.sentences = {"Er geht ins Haus."};
        m_strSound = MakeTestWriter(spec).Serialize();
    }
    void TearDown() override { SetTavrinApp(nullptr); }

    CTavrinAppState m_app;
    CTestFolder m_folder;
    CTavrinDoc m_doc;
    std::string m_strGood, m_strSound;
};

TEST_F(DictRefusal, RefusedWithReasonAndModelKept) {
    ASSERT_EQ(m_strSound.substr(0, 8), U32(kDictMagic) + U32(kDictFormatVersion));
    const std::string fifo = m_folder.Path("pipe.dic");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_folder.Path("folder.dic");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    const struct {
        const char* name;
        std::string path; // empty: bytes written to a file of that name
        std::string bytes;
        DictLoadError reason;
    } cases[] = {
        {"zero bytes", "", "", DictLoadError::NotADictionary},
        {"52 zero bytes", "", std::string(52, '\0'), DictLoadError::NotADictionary},
        {"wrong magic", "", U32(kDictMagic ^ 1) + m_strSound.substr(4), DictLoadError::NotADictionary},
        {"another format version", "", U32(kDictMagic) + U32(kDictFormatVersion + 1) + m_strSound.substr(8),
         DictLoadError::WrongVersion},
        {"version 0", "", U32(kDictMagic) + U32(0) + m_strSound.substr(8), DictLoadError::WrongVersion},
        {"magic only", "", U32(kDictMagic), DictLoadError::Damaged},
        {"one byte of junk after the end", "", m_strSound + "x", DictLoadError::TrailingData},
        {"a second file after the end", "", m_strSound + m_strSound, DictLoadError::TrailingData},
        {"a named pipe", fifo, "", DictLoadError::NotRegularFile},
        {"a folder", folder, "", DictLoadError::NotRegularFile},
        {"a device", "/dev/zero", "", DictLoadError::NotRegularFile},
        {"missing", m_folder.Path("missing.dic"), "", DictLoadError::CannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            c.path.empty() ? m_folder.WriteText(std::string(c.name) + ".dic", c.bytes) : c.path;
        const ModelState before(m_doc);
        bool bLoaded = true;
        ASSERT_TRUE(FinishesWithoutWaitingOn(fifo, [&] { bLoaded = m_doc.SelectDictionary(path, false); }));
        EXPECT_FALSE(bLoaded);
        EXPECT_EQ(m_doc.m_nLoadError, c.reason);
        EXPECT_TRUE(ModelState(m_doc) == before);
        EXPECT_EQ(m_doc.m_strDictionaryPath, m_strGood);
        // The message names the file; a reason follows the colon.
        const std::string& msg = m_doc.m_strLoadError;
        EXPECT_NE(msg.find("\"" + path + "\""), std::string::npos) << msg;
        EXPECT_GT(msg.size(), msg.find(": ") + 10) << msg;
    }

    // The sound file itself loads, and a success clears the reason.
    ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteText("sound.dic", m_strSound)));
    EXPECT_EQ(m_doc.m_nLoadError, DictLoadError::None);
    EXPECT_TRUE(m_doc.m_strLoadError.empty());
}

TEST_F(DictRefusal, ReasonsHaveTheirOwnTexts) {
    const std::pair<std::string, std::string> files[] = {
        {"a.dic", std::string(52, '\0')},
        {"b.dic", U32(kDictMagic) + U32(kDictFormatVersion + 1) + m_strSound.substr(8)},
        {"c.dic", m_strSound + "x"},
        {"d.dic", m_strSound.substr(0, m_strSound.size() - 1)},
    };
    std::set<std::string> reasons;
    for (const auto& [name, bytes] : files) {
        ASSERT_FALSE(m_doc.LoadDictionary(m_folder.WriteText(name, bytes)));
        const std::string& msg = m_doc.m_strLoadError;
        reasons.insert(msg.substr(msg.find(": ")));
    }
    EXPECT_EQ(reasons.size(), std::size(files));
}

TEST_F(DictRefusal, UserDictionaryPipeOrFolderIsPassedOver) {
    const std::string fifo = m_folder.Path("user-pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_folder.Path("user-folder.txt");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string sound = m_folder.WriteText("sound.dic", m_strSound);
    for (const std::string& user : {fifo, folder}) {
        SCOPED_TRACE(user);
        m_app.m_strUserWordsFileNameGer = user;
        bool bLoaded = false;
        ASSERT_TRUE(FinishesWithoutWaitingOn(fifo, [&] { bLoaded = m_doc.SelectDictionary(sound, true); }));
        EXPECT_TRUE(bLoaded);
        EXPECT_EQ(m_doc.m_pWords->size(), 6u); // er, geht, haus, ins, '.', boundary: no user words
        EXPECT_EQ(m_doc.m_nDictionaryCorpusLength, m_doc.m_pCorpus->size());
    }
}

} // namespace
