/*
 * Tests the word filter from two sides: which texts ContentFilter refuses, and how LearnedFilter
 * adds words at run time and keeps them in a JSON file. Both use state shared by the whole
 * process, so the fixture puts in its own block lists and data folder and restores the old ones
 * afterwards. A newly learned word reaches the set that lookups consult, the file and the
 * onLearned callback. After a reset that set is empty until a lookup reads the file again. Several
 * tests run learning on many threads to check that no word is lost.
 */
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/WordData.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Block lists of invented words and a data folder of the test's own.
class ContentFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        WordData& data = WordData::shared();
        savedWhole = data.wholeWordBlock;
        savedSubstring = data.substringBlock;
        data.wholeWordBlock = {"abc", "zork"};
        data.substringBlock = {"qzx"};
        // The process number keeps test runs going on at the same time apart, and the test's name
        // does the same for the tests of one run.
        folder =
            fs::temp_directory_path() / ("tarvelo-filter-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        savedOverride = Paths::overrideDataDir;
        Paths::overrideDataDir = folder.string();
        // Comes after the change of folder: the next lookup reads the file again and must find the
        // test's folder, not the real data.
        LearnedFilter::shared().reset();
        LearnedFilter::shared().setOnLearned(nullptr);
    }

    void TearDown() override {
        LearnedFilter::shared().reset();
        // The hooks outlive a test, while the lambdas set in them refer to local variables of its
        // body. Those are gone by now, so a later call would use dead objects.
        LearnedFilter::shared().setOnLearned(nullptr);
        LearnedFilter::shared().setBeforeWrite(nullptr);
        Paths::overrideDataDir = savedOverride;
        WordData::shared().wholeWordBlock = savedWhole;
        WordData::shared().substringBlock = savedSubstring;
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    static void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The last argument turns exceptions off: text that is not JSON gives a discarded value
    // instead of a throw.
    static nlohmann::json readFile(const fs::path& path) {
        return nlohmann::json::parse(std::ifstream(path), nullptr, false);
    }
    fs::path file() const { return folder / "learned_filter.json"; }

    fs::path folder;
    std::optional<std::string> savedOverride;
    std::set<std::string> savedWhole;
    std::vector<std::string> savedSubstring;
};

} // namespace

TEST_F(ContentFilterTest, WholeWordAndSubstringRules) {
    // Puts blorp in the learned set and not in a block list, to show that learned words follow the
    // whole-word rule: "you blorp" is refused and "blorpish" is not.
    ContentFilter::learnBlockedWords({"blorp"});
    struct Row {
        const char* text;
        bool blocked;
    };
    for (const Row& r : std::vector<Row>{
             {"abc", true},
             {"ABC", true},
             {"x abc y", true},
             {"abc-def", true}, // a piece of a compound
             {"def'abc", true},
             {"abcdef", false}, // a whole-word entry never matches inside a longer word
             {"woggle zorkish", false},
             {"xxqzxxx", true}, // a substring entry matches anywhere in a word
             {"QZX", true},
             {"blorp", true},
             {"Blorp", true},
             {"you blorp", true},
             {"blorpish", false},
             {"abc1", true}, // a digit ends the word
             {"abcé", true}, // so does an accented letter
             {"a--abc", true},
             {"", false},
             {"   ", false},
             {"peacock", false},
         })
        EXPECT_EQ(ContentFilter::isInappropriate(r.text), r.blocked) << "'" << r.text << "'";
    // An item is dropped whole if any word in it is refused, and the others keep their order.
    EXPECT_EQ(ContentFilter::cleanItems({"fine", "an abc word", "also fine", "xqzx"}),
              (std::vector<std::string>{"fine", "also fine"}));
    EXPECT_EQ(ContentFilter::gameRefusal, "That word is not allowed in Tarvelo. Try another word.");
}

// Every text contains the empty string, so an empty entry taken literally would refuse everything.
TEST_F(ContentFilterTest, EmptySubstringEntryDoesNotRefuseEverything) {
    WordData::shared().substringBlock = {"", "qzx"};
    EXPECT_FALSE(ContentFilter::containsProfanity("hello"));
    EXPECT_TRUE(ContentFilter::containsProfanity("qzx"));
}

TEST_F(ContentFilterTest, LearnedSetTakesSingleWordsOnly) {
    // Returns how many words were new. " Blorp\n" is trimmed and put in small letters, which makes
    // the next entry a duplicate; a space, a digit or an empty text rules an entry out. With
    // snark-y that leaves 2.
    EXPECT_EQ(ContentFilter::learnBlockedWords({" Blorp\n", "blorp", "two words", "abc1", "", "snark-y"}), 2);
    EXPECT_EQ(ContentFilter::learned(), (std::set<std::string>{"blorp", "snark-y"}));
    ContentFilter::forgetLearnedWords();
    EXPECT_TRUE(ContentFilter::learned().empty());
}

TEST_F(ContentFilterTest, LearnedSetKeepsEveryAdditionFromManyThreads) {
    std::atomic<std::int64_t> added{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &added] {
            // The words are made of letters alone, since a digit would rule them out. In thread 0,
            // i = 27 gives "wordabb", which no other pass makes, and "sharedb", which the other
            // threads add too.
            for (int i = 0; i < 50; ++i) {
                // Every thread also adds a word another thread adds.
                added += ContentFilter::learnBlockedWords({"word" + std::string(1, char('a' + t)) +
                                                               std::string(1, char('a' + i % 26)) +
                                                               std::string(1, char('a' + i / 26)),
                                                           "shared" + std::string(1, char('a' + i % 26))});
                ContentFilter::containsProfanity("some text to test");
            }
        });
    for (auto& thread : threads)
        thread.join();
    // 8 * 50 = 400 words of the threads' own and 26 shared ones. The returned counts add up to the
    // same 426, so a shared word was counted as new by one thread only.
    EXPECT_EQ(ContentFilter::learned().size(), 8u * 50u + 26u);
    EXPECT_EQ(added.load(), 8 * 50 + 26);
}

TEST_F(ContentFilterTest, LearningAWordWritesTheFile) {
    std::vector<std::string> told;
    LearnedFilter::shared().setOnLearned([&](const std::string& w) { told.push_back(w); });
    // The file must hold the labels sorted, once each, without the empty one and no more than
    // eight. These thirteen come out as a, b and z0 to z5.
    std::vector<std::string> labels = {"b", "a", "a", ""};
    for (int i = 0; i < 9; ++i)
        labels.push_back("z" + std::to_string(i));
    EXPECT_TRUE(LearnedFilter::shared().learn(" Blorp ", labels));
    EXPECT_TRUE(ContentFilter::isInappropriate("blorp"));
    EXPECT_FALSE(ContentFilter::isInappropriate("blorpish"));
    EXPECT_EQ(told, (std::vector<std::string>{"blorp"}));

    const auto json = readFile(file());
    EXPECT_EQ(json["format"], "tarvelo-learned-filter");
    EXPECT_EQ(json["version"], 1);
    const auto& entry = json["words"]["blorp"];
    EXPECT_EQ(entry["labels"], (nlohmann::json{"a", "b", "z0", "z1", "z2", "z3", "z4", "z5"}));
    // The source recorded when the caller names none.
    EXPECT_EQ(entry["source"], "wiktionary");
    const std::string stamp = entry["learned_at"];
    // Twenty characters ending in Z fit a UTC time in the form YYYY-MM-DDThh:mm:ssZ.
    EXPECT_EQ(stamp.size(), 20u);
    EXPECT_EQ(stamp.back(), 'Z');

    // A second learn of the same word changes nothing, not even the file.
    fs::remove(file());
    EXPECT_FALSE(LearnedFilter::shared().learn("BLORP", {"vulgar"}));
    EXPECT_FALSE(LearnedFilter::shared().learn("  ", {"vulgar"}));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(told.size(), 1u);
}

// A phrase goes into the file with its source but not into the words that block, so neither the
// phrase nor a word from it is refused.
TEST_F(ContentFilterTest, PhrasesAreKeptButBlockNothing) {
    EXPECT_TRUE(LearnedFilter::shared().learn("rude phrase", {"offensive"}, "freedictionary"));
    EXPECT_FALSE(ContentFilter::isInappropriate("rude phrase"));
    EXPECT_FALSE(ContentFilter::isInappropriate("rude"));
    EXPECT_EQ(readFile(file())["words"]["rude phrase"]["source"], "freedictionary");
}

// Each row gives a file and the words that may come out of it. The good one yields snark alone,
// trimmed and in small letters: its phrase blocks nothing and abc1 has a digit. Without the right
// format name, or with words in another shape, nothing is taken.
TEST_F(ContentFilterTest, ReadingTheFile) {
    struct Row {
        const char* name;
        std::string content;
        std::set<std::string> learned;
    };
    for (
        const Row& r : std::vector<Row>{
            {"good file",
             R"({"format":"tarvelo-learned-filter","version":1,"words":{" Snark\t":{"labels":["vulgar"]},"two words":{},"abc1":5}})",
             {"snark"}},
            {"other format", R"({"format":"something-else","words":{"snark":{}}})", {}},
            {"no format", R"({"words":{"snark":{}}})", {}},
            {"words not an object", R"({"format":"tarvelo-learned-filter","words":["snark"]})", {}},
            {"a list", R"(["snark"])", {}},
        }) {
        writeFile(file(), r.content);
        LearnedFilter::shared().reset();
        // Has to come before the next check: learned() shows the set as it stands, while the
        // lookup in isBlockedWord is what reads the file.
        EXPECT_TRUE(ContentFilter::learned().empty()) << r.name << ": reset empties the learned set";
        EXPECT_EQ(ContentFilter::isBlockedWord("snark"), !r.learned.empty()) << r.name;
        EXPECT_EQ(ContentFilter::learned(), r.learned) << r.name;
    }

    // Entries keep members of their own; the top level is written afresh.
    writeFile(
        file(),
        R"({"format":"tarvelo-learned-filter","version":7,"extra":true,"words":{"snark":{"labels":["x"],"note":"kept"}}})");
    LearnedFilter::shared().reset();
    // learn writes the whole file, so it must first take in what is there, or snark and its note
    // would be lost.
    EXPECT_TRUE(LearnedFilter::shared().learn("blorp", {"vulgar"}));
    const auto json = readFile(file());
    EXPECT_EQ(json["words"]["snark"]["note"], "kept");
    EXPECT_FALSE(json.contains("extra"));
    EXPECT_EQ(json["version"], 1);
}

TEST_F(ContentFilterTest, DamagedFileIsMovedAsideAndReplaced) {
    writeFile(file(), "{not json");
    EXPECT_TRUE(LearnedFilter::shared().learn("blorp", {"vulgar"}));
    // The unreadable text is kept under another name, so the new file does not destroy what the
    // user had.
    EXPECT_TRUE(fs::exists(folder / "learned_filter.json.corrupt-1"));
    EXPECT_TRUE(readFile(file())["words"].contains("blorp"));
}

TEST_F(ContentFilterTest, FileThatCannotBeOpenedIsNeverRewritten) {
    // A folder in the file's place cannot be read: the word blocks in memory only.
    fs::create_directories(file());
    // Something inside lets the test see that the folder was left as it was, neither emptied nor
    // moved aside as a damaged file would be.
    writeFile(file() / "inside", "user data");
    std::vector<std::string> told;
    LearnedFilter::shared().setOnLearned([&](const std::string& w) { told.push_back(w); });
    // The result is true and the callback comes although nothing could be saved: both say that the
    // word is new, not that it is on the disk.
    EXPECT_TRUE(LearnedFilter::shared().learn("blorp", {"vulgar"}));
    EXPECT_TRUE(ContentFilter::isInappropriate("blorp"));
    EXPECT_TRUE(fs::is_directory(file()));
    std::string kept;
    std::getline(std::ifstream(file() / "inside"), kept);
    EXPECT_EQ(kept, "user data");
    EXPECT_EQ(told, (std::vector<std::string>{"blorp"}));
}

TEST_F(ContentFilterTest, AnOlderSnapshotNeverOverwritesANewerOne) {
    std::promise<void> alphaBuilt, betaWritten;
    // Holds back the write for alpha alone. It signals that it has come this far, then waits until
    // beta is written; beta passes straight through.
    LearnedFilter::shared().setBeforeWrite([&](const std::string& word) {
        if (word != "alpha")
            return;
        alphaBuilt.set_value();
        betaWritten.get_future().wait();
    });
    std::thread first([] { LearnedFilter::shared().learn("alpha", {"vulgar"}); });
    alphaBuilt.get_future().wait();
    // Must finish while the first thread stands still in the hook. The hook therefore has to be
    // called without holding a lock that learn needs, or both threads would wait for ever.
    EXPECT_TRUE(LearnedFilter::shared().learn("beta", {"vulgar"}));
    // Lets alpha go on, now later than beta. If it wrote a snapshot taken before beta was learned,
    // beta would vanish from the file.
    betaWritten.set_value();
    first.join();
    LearnedFilter::shared().setBeforeWrite(nullptr);
    const auto words = readFile(file())["words"];
    EXPECT_TRUE(words.contains("alpha"));
    EXPECT_TRUE(words.contains("beta"));
}

TEST_F(ContentFilterTest, ConcurrentLearningNeverLosesAWordFromTheFile) {
    // Each write is a snapshot of every word so far; an older one must never land last.
    constexpr int threads = 8, each = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            // With i from 0 to 24 the last letter runs from a to y, so the 8 * 25 = 200 words are
            // all different and a lost one shows in the count.
            for (int i = 0; i < each; ++i)
                LearnedFilter::shared().learn(std::string{'w', char('a' + t), 'x', char('a' + i)},
                                              {"vulgar"});
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(readFile(file())["words"].size(), static_cast<std::size_t>(threads * each));

    // After a reset the file is read again, with every word.
    LearnedFilter::shared().reset();
    // wdxh is the word thread 3 adds at i = 7. The reset has emptied the set, so the word can only
    // have come from the file.
    EXPECT_TRUE(ContentFilter::isInappropriate("wdxh"));
}
