/*
 * Checks how WordData turns a folder of JSON files and a spelling list into lists, tables and
 * sentences about load problems, and how its queries answer from them. Cases that only read use
 * the shared fixture folder; those that damage files build a ScratchData copy first and point a
 * WordData at it. Loading comes in two parts: loadSmall or ensureLoaded for the JSON files, and a
 * separate spelling load that a query can also set off by itself. Several cases therefore depend
 * on call order, checking spellingReady or loadProblems before a later query changes them. The
 * query cases at the end sometimes skip loading and fill the public fields by hand.
 */
#include "TestPaths.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Read in place by many cases, so nothing may write below it; a case that needs to change a file
// takes a ScratchData instead. The missing-folder cases also rely on it having no entry called
// no-such-folder.
const fs::path fixtures = testpaths::fixturesDir() / "worddata";

// The order matters: the missing-folder case builds its expected sentences from this list and
// compares them in sequence with what loadSmall reported. The spelling list is left out because it
// is loaded separately and has its own wording, "is missing" rather than "is missing or damaged".
const std::vector<std::string> dataFiles = {
    "word_lists.json", "categories.json",      "offline_dictionary.json", "sentences.json",
    "messages.json",   "word_of_the_day.json", "achievements.json",       "typing_lessons.json",
    "keyboard.json",   "us_uk_spelling.json",  "content_filter.json",     "spell_checker_rules.json",
    "manifest.json"};

// A private copy of the full fixture that a case may damage.
class ScratchData {
public:
    // Each object gets its own folder, so cases cannot see each other's damage. The pattern is a
    // non-const string because mkdtemp overwrites the six X characters in place. Called without
    // options, fs::copy takes the files directly inside the folder but does not descend into
    // subfolders, so a nested fixture would need the recursive option.
    ScratchData() {
        std::string pattern = (fs::temp_directory_path() / "worddata-test-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::copy(fixtures / "full", dir_);
    }
    // The error_code overload keeps a failed removal from throwing, since an exception leaving a
    // destructor would end the whole test run. Cases declare their ScratchData before the WordData
    // that reads it, so the folder outlives its reader.
    ~ScratchData() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the caller opens the file through a WordData. Binary mode keeps deliberately broken
    // bytes as given, and an empty string leaves an empty file rather than none.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    void remove(const std::string& name) const { fs::remove(dir_ / name); }
    std::string dir() const { return dir_.string(); }

private:
    fs::path dir_;
};

// Builds a time point from calendar numbers in the local zone: 2026, 1, 1 becomes tm_year 126 and
// tm_mon 0, as mktime counts years from 1900 and months from zero. Noon keeps the date clear of
// midnight, and tm_isdst of -1 makes mktime work out daylight saving itself, so an hour's shift
// cannot move the result to a neighbouring day.
std::chrono::system_clock::time_point localNoon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Keeps the stored order, so one ElementsAre on the result checks both the sorting by id and the
// place of equal ids.
std::vector<std::int64_t> lessonIds(const WordData& d) {
    std::vector<std::int64_t> ids;
    for (const auto& l : d.lessons)
        ids.push_back(l.id);
    return ids;
}

} // namespace

TEST(WordDataLoad, ReadsEveryFileOfAFullFolder) {
    WordData d((fixtures / "full").string());
    d.loadSmall();

    // The fixture holds entries that get dropped or voided, yet no sentence is expected: a problem
    // is recorded for a file that cannot be used, not for odd content inside one.
    EXPECT_THAT(d.loadProblems(), IsEmpty());
    EXPECT_THAT(d.common250, ElementsAre("the", "and", "you"));
    EXPECT_THAT(d.easy, ElementsAre("cat", "dog", "sun", "hat"));
    EXPECT_THAT(d.anagramWords, ElementsAre("tinsel", "enlist")); // the number is skipped
    // The entry without a hint and the one with a numeric word are dropped alone.
    EXPECT_THAT(d.hangman, ElementsAre(HangmanWord{"giraffe", "The tallest animal."},
                                       HangmanWord{"violin", "A string instrument played with a bow."}));
    // No name: dropped. Words not an array: kept with no words. Non-string words skipped.
    EXPECT_THAT(d.categories, ElementsAre(Category{"Animals", {"cat", "tiger", "rabbit"}},
                                          Category{"Food", {}}, Category{"Sports", {"tennis", "golf"}}));

    // A definition with only its text keeps empty strings in the other fields, and a headword
    // without synonyms still has a key with an empty list, so at() finds it instead of throwing.
    EXPECT_EQ(d.offlineDefinitions.at("big").text, "Large in size, amount, or importance.");
    EXPECT_EQ(d.offlineDefinitions.at("happy"), (OfflineDefinition{"", "Feeling or showing pleasure.", ""}));
    EXPECT_THAT(d.offlineSynonyms.at("big"), ElementsAre("large", "huge"));
    EXPECT_THAT(d.offlineSynonyms.at("happy"), IsEmpty());

    // Fifteen differs from the fallback of twenty checked in other cases, which proves that the
    // number was read from the file.
    EXPECT_EQ(d.sentenceSessionSize, 15);
    // ASSERT rather than EXPECT, because the next lines index up to element 2 and would read past
    // the end of a shorter list.
    ASSERT_EQ(d.sentenceLevels.size(), 3u); // an empty object is still a level
    EXPECT_EQ(d.sentenceLevels[1], (SentenceLevel{"Harder", "", {"More than 99% of it."}}));
    EXPECT_EQ(d.sentenceLevels[2], SentenceLevel{});

    EXPECT_THAT(d.praise, ElementsAre("Nice going!"));
    EXPECT_THAT(d.wellDone, ElementsAre("Lovely typing."));
    EXPECT_EQ(d.quotes.size(), 2u);
    ASSERT_EQ(d.wordsOfTheDay.size(), 3u);
    EXPECT_EQ(d.wordsOfTheDay[2], (WordOfTheDay{"vivid", "", ""}));
    EXPECT_THAT(d.achievements,
                ElementsAre(AchievementDef{"first_word", "First Word", "Answer your first word"},
                            AchievementDef{"words_100", "Century", ""}, AchievementDef{"", "Nameless", ""}));

    // Ids 3, "1" and "2.9" become 3, 1, 2; no id is 0; equal ids keep their file order.
    EXPECT_THAT(lessonIds(d), ElementsAre(0, 1, 2, 3, 5, 5));
    // Two lessons share id 5. The lookup gives the one that stands first in the file, which holds
    // only while the ordering by id leaves equal ids in their file order.
    EXPECT_EQ(d.lesson(5)->name, "Five first");
    EXPECT_EQ(d.lesson(1)->keys, (std::vector<std::string>{"f", "j"}));
    EXPECT_EQ(d.tips.size(), 3u);
    // " 12", "12a" and "" are not lesson ids.
    EXPECT_EQ(d.tipCategory,
              (std::map<std::int64_t, std::string>{{-1, "home"}, {7, "home"}, {8, "missing"}, {12, "home"}}));
    EXPECT_THAT(d.lessonVocabulary, UnorderedElementsAre("fall", "jak"));

    EXPECT_EQ(d.charNames.at(" "), "space");
    EXPECT_THAT(d.digitNames, IsEmpty()); // one number voids the table
    EXPECT_EQ(d.fingerMapUS.at("f"), "left index");
    EXPECT_THAT(d.keyPositionsUK, IsEmpty());
    EXPECT_THAT(d.fingerMapUK, IsEmpty());

    EXPECT_EQ(d.usToUK.size(), 5u);
    // The reverse table is no plain mirror of the forward one: it has three entries against five,
    // and one maps a word to itself. Comparing the whole map catches a surplus entry as well as a
    // missing one.
    EXPECT_EQ(d.ukToUS, (std::map<std::string, std::string>{
                            {"analyse", "analyse"}, {"colour", "color"}, {"favour", "favor"}}));

    EXPECT_THAT(d.substringBlock, ElementsAre("zq", "qz"));
    EXPECT_THAT(d.wholeWordBlock, UnorderedElementsAre("blorg", "blorgs"));
    EXPECT_EQ(d.inappropriateResponse, WordData::defaultInappropriateResponse); // 42 is not a sentence
    EXPECT_THAT(d.contractionSuffixes, UnorderedElementsAre("s", "t", "clock"));
    EXPECT_EQ(d.manifest["counts"]["words.common_250"], 3);

    // The curated set takes in category words (rabbit) and hangman words (violin), but not words
    // found only in the anagram list or the offline dictionary. The anagram index is wider in one
    // respect: it has tinsel as well as rabbit. This split is why tinsel can answer an anagram
    // without being a valid game word.
    EXPECT_TRUE(d.curated.contains("rabbit"));
    EXPECT_TRUE(d.curated.contains("violin"));
    EXPECT_FALSE(d.curated.contains("tinsel"));
    EXPECT_FALSE(d.curated.contains("big")); // offline headwords are not game words
    EXPECT_TRUE(d.anagramIndex.contains("tinsel"));
    EXPECT_TRUE(d.anagramIndex.contains("rabbit"));
}

TEST(WordDataLoad, AMissingFolderGivesThirteenSentencesInFileOrderAndTheInitialValues) {
    WordData d((fixtures / "no-such-folder").string());
    d.loadSmall();

    std::vector<std::string> expected;
    for (const auto& f : dataFiles)
        expected.push_back(f + " is missing or damaged");
    // Compared before the spelling load below, which appends one more sentence to the same list.
    EXPECT_EQ(d.loadProblems(), expected);
    EXPECT_EQ(d.inappropriateResponse, WordData::defaultInappropriateResponse);
    EXPECT_EQ(d.sentenceSessionSize, 20);
    EXPECT_TRUE(d.manifest.is_object() && d.manifest.empty());
    EXPECT_THAT(d.easy, IsEmpty());
    EXPECT_THAT(d.curated, IsEmpty());

    // Every query answers from the empty store without failing.
    d.loadSpellingNow();
    EXPECT_EQ(d.loadProblems().back(), "spelling_words.txt is missing");
    EXPECT_EQ(d.spellingCount(), 0);
    EXPECT_FALSE(d.isKnown("cat"));
    EXPECT_FALSE(d.isValidWord("cat"));
    // The target itself is right even with no list loaded, while any other arrangement, like
    // listen on the next line, must be found in a list.
    EXPECT_TRUE(d.isAnagramAnswer("silent", "silent"));
    EXPECT_FALSE(d.isAnagramAnswer("listen", "silent"));
    EXPECT_THAT(d.wordList(10, "easy"), IsEmpty());
    EXPECT_EQ(d.wordOfTheDay(localNoon(2026, 1, 1)), std::nullopt);
    EXPECT_EQ(d.lesson(1), std::nullopt);
    EXPECT_EQ(d.tipSet(1), std::nullopt);
}

// Each case replaces one file of the full fixture and checks what the loader made of it.
TEST(WordDataLoad, ToleratesDamagedAndOddlyShapedFiles) {
    struct Case {
        const char* name;
        const char* file;
        const char* bytes;
        // Compared exactly. An empty list means that the file was accepted despite its odd shape,
        // so content errors stay silent.
        std::vector<std::string> problems;
        std::function<bool(const WordData&)> holds;
    };
    // The cases draw two lines. Text that does not parse, is not UTF-8, is empty or is a bare
    // number counts as damage and is reported; a top-level array where an object is wanted is
    // passed over without a word. Inside an accepted file, an element of the wrong type voids the
    // list or table it stands in but spares its siblings: the string among the hangman objects
    // empties hangman, yet easy still has its one word. An object that merely lacks a hint is
    // milder and is dropped alone, as the full fixture shows.
    const std::vector<Case> cases = {
        {"one string among the hangman objects empties the list",
         "word_lists.json",
         R"({"easy": ["cat"], "hangman": [{"word": "giraffe", "hint": "Tall."}, "rocket"]})",
         {},
         [](const WordData& d) { return d.hangman.empty() && d.easy.size() == 1; }},
        {"a top-level array in word_lists is passed over silently",
         "word_lists.json",
         R"(["cat", "dog"])",
         {},
         [](const WordData& d) {
             // The word lists give nothing here, but cat is still curated because the untouched
             // categories.json names it among the animals.
             return d.easy.empty() && d.common250.empty() && d.curated.contains("cat");
         }},
        {"one number among the definitions voids them all",
         "offline_dictionary.json",
         R"({"definitions": {"big": {"definition": "Large."}, "small": {"definition": 5}},
             "synonyms": {"big": ["large"]}})",
         {},
         [](const WordData& d) { return d.offlineDefinitions.empty() && d.offlineSynonyms.size() == 1; }},
        {"a null in one word of the day empties the list",
         "word_of_the_day.json",
         R"({"words": [{"word": "serene", "definition": "Calm", "example": "It was."}, {"word": null}]})",
         {},
         [](const WordData& d) { return d.wordsOfTheDay.empty(); }},
        {"a session size of true gives twenty",
         "sentences.json",
         R"({"session_size": true, "levels": []})",
         {},
         [](const WordData& d) { return d.sentenceSessionSize == 20; }},
        {"a session size that is an object gives twenty",
         "sentences.json",
         R"({"session_size": {}})",
         {},
         [](const WordData& d) { return d.sentenceSessionSize == 20; }},
        {"a sentence_practice that is not an object gives empty phrase lists",
         "messages.json",
         R"({"motivational_quotes": ["Go."], "sentence_practice": ["Nice going!"]})",
         {},
         [](const WordData& d) { return d.praise.empty() && d.quotes.size() == 1; }},
        {"a tip set that is not an object voids every tip set",
         "typing_lessons.json",
         R"({"tips": {"default": {"focus": "F"}, "12": "text"}, "lessons": [{"id": 1}]})",
         {},
         [](const WordData& d) { return d.tips.empty() && d.lessons.size() == 1; }},
        {"one number in tip_category voids it",
         "typing_lessons.json",
         R"({"tip_category": {"1": "home", "2": 2}})",
         {},
         [](const WordData& d) { return d.tipCategory.empty(); }},
        {"one lesson that is not an object voids the lessons",
         "typing_lessons.json",
         R"({"lessons": [{"id": 1}, [2]]})",
         {},
         [](const WordData& d) { return d.lessons.empty(); }},
        {"a trailing comma is damage",
         "categories.json",
         R"([{"name": "Animals", "words": ["cat"]},])",
         {"categories.json is missing or damaged"},
         [](const WordData& d) { return d.categories.empty(); }},
        {"a bare number at the top is damage",
         "achievements.json",
         "42",
         {"achievements.json is missing or damaged"},
         [](const WordData& d) { return d.achievements.empty(); }},
        {"text that is not UTF-8 is damage",
         "messages.json",
         "{\"motivational_quotes\": [\"caf\xe9\"]}",
         {"messages.json is missing or damaged"},
         [](const WordData& d) { return d.quotes.empty(); }},
        {"an empty file is damage",
         "manifest.json",
         "",
         {"manifest.json is missing or damaged"},
         [](const WordData& d) { return d.manifest.is_object() && d.manifest.empty(); }},
        {"a manifest that is an array leaves an empty manifest",
         "manifest.json",
         "[1]",
         {},
         [](const WordData& d) { return d.manifest.is_object() && d.manifest.empty(); }},
        {"a US/UK table with one non-string value is empty",
         "us_uk_spelling.json",
         R"({"color": "colour", "tire": null})",
         {},
         [](const WordData& d) { return d.usToUK.empty() && d.ukToUS.empty(); }},
        {"a string refusal replaces the built-in one",
         "content_filter.json",
         R"({"inappropriate_response": "Not that word."})",
         {},
         [](const WordData& d) { return d.inappropriateResponse == "Not that word."; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the other twelve files are intact and whatever is
        // reported comes from the one replaced file.
        ScratchData scratch;
        scratch.write(c.file, c.bytes);
        WordData d(scratch.dir());
        d.loadSmall();
        EXPECT_EQ(d.loadProblems(), c.problems);
        EXPECT_TRUE(c.holds(d));
    }
}

// Loaded on first use: a reader that comes while another thread loads waits
// for that load and sees it whole; nothing is read twice.
TEST(WordDataLoad, ReadersThatComeTogetherShareOneLoad) {
    ScratchData scratch;
    // A file that fails adds one problem per load: two loads would show two.
    scratch.remove("keyboard.json");
    WordData d(scratch.dir());
    // Together with go this forms a starting gate: each reader counts itself in and then spins
    // until go is set. Without it the first thread could finish loading before the last had
    // started, and the calls would never overlap.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    // Sized before the threads start and never resized, with each thread writing only its own
    // slot, so the results need no lock. They are read after the joins.
    std::vector<std::size_t> seen(8, 0);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&, i] {
            ++ready;
            while (!go)
                std::this_thread::yield();
            d.ensureLoaded();
            seen[i] = d.offlineDefinitions.size() + d.lessons.size() + d.categories.size();
        });
    while (ready < static_cast<int>(readers.size()))
        std::this_thread::yield();
    go = true;
    for (auto& r : readers)
        r.join();
    // A call after the race must not load again either; a second load would add another
    // keyboard.json sentence to the list checked below.
    d.ensureLoaded();

    EXPECT_THAT(d.loadProblems(), ElementsAre("keyboard.json is missing or damaged"));
    const std::size_t whole = d.offlineDefinitions.size() + d.lessons.size() + d.categories.size();
    // Without this, readers that all saw an empty store would agree on zero and pass.
    EXPECT_GT(whole, 0u);
    for (std::size_t n : seen)
        EXPECT_EQ(n, whole);
}

TEST(WordDataLoad, ASecondLoadAddsProblemsAndMergesDefinitionsAndTips) {
    ScratchData scratch;
    WordData d(scratch.dir());
    d.loadSmall();
    // The new file names only small, so big can be present afterwards only if the second load
    // merged into the first. The tips work the same way: three sets from the fixture plus extra
    // make four. The new lessons file has no lessons, and that list ends up empty.
    scratch.write("offline_dictionary.json", R"({"definitions": {"small": {"definition": "Little."}}})");
    scratch.write("typing_lessons.json", R"({"tips": {"extra": {"focus": "More"}}})");
    scratch.remove("keyboard.json");
    d.loadSmall();

    EXPECT_THAT(d.loadProblems(), ElementsAre("keyboard.json is missing or damaged"));
    EXPECT_TRUE(d.offlineDefinitions.contains("big"));
    EXPECT_TRUE(d.offlineDefinitions.contains("small"));
    EXPECT_EQ(d.tips.size(), 4u);
    EXPECT_THAT(d.lessons, IsEmpty());       // lists are replaced, not merged
    EXPECT_EQ(d.charNames.at(" "), "space"); // a failed file keeps what was there
}

TEST(WordDataSpelling, KeepsLinesWholeAndMatchesLowerCasedQueries) {
    WordData d((fixtures / "full").string());
    // Constructing the object loads nothing; the spellingCount call that follows triggers the load
    // itself.
    EXPECT_FALSE(d.spellingReady());
    // apple, Apple, "silent ", listen, enlist, cat, walked, amazing, café: the repeated apple counts once.
    EXPECT_EQ(d.spellingCount(), 9);
    EXPECT_TRUE(d.spellingReady());
    EXPECT_THAT(d.loadProblems(), IsEmpty());

    struct Case {
        const char* word;
        bool known;
    };
    // The query is lower-cased and its accents composed before the lookup, while list lines stay
    // as written. So APPLE finds apple and both spellings of CAFÉ find café, but silent misses the
    // line "silent " because its trailing space belongs to the entry.
    for (const auto& [word, known] :
         std::vector<Case>{{"apple", true},
                           {"APPLE", true},
                           {"silent", false}, // the list line has a trailing space
                           {"silent ", true},
                           {"listen", true},
                           {"CAFÉ", true},
                           {"CAFE\xCC\x81", true}, // with a combining accent
                           {"", false},
                           {"zzqx", false}}) {
        EXPECT_EQ(d.isKnown(word), known) << word;
    }
    // Capitals in the list are kept, so Apple and apple are two of the nine entries.
    EXPECT_TRUE(d.spellingWords()->contains("Apple"));
}

TEST(WordDataSpelling, AnUnreadableListIsEmptyAndSaidOnce) {
    struct Case {
        const char* name;
        std::function<void(const ScratchData&)> damage;
    };
    // One bad byte discards the whole list: cat stands on a valid line of the second case, yet it
    // must still be unknown. The folder case matters because on Linux opening a directory for
    // reading can succeed and only the read fails, so a check of the open alone would not notice
    // it.
    const std::vector<Case> cases = {
        {"missing", [](const ScratchData& s) { s.remove("spelling_words.txt"); }},
        {"not UTF-8", [](const ScratchData& s) { s.write("spelling_words.txt", "cat\ncaf\xe9\n"); }},
        {"a folder in its place",
         [](const ScratchData& s) {
             // The file has to go first, since a directory cannot be created where a regular file
             // already stands.
             s.remove("spelling_words.txt");
             fs::create_directory(fs::path(s.dir()) / "spelling_words.txt");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchData scratch;
        c.damage(scratch);
        WordData d(scratch.dir());
        // Loads the JSON files so that isValidWord has curated words to fall back on, and so that
        // the final check shows the spelling sentence is the only problem.
        d.loadSmall();
        d.loadSpellingNow();
        d.loadSpellingNow(); // not retried
        EXPECT_EQ(d.spellingCount(), 0);
        EXPECT_FALSE(d.isKnown("cat"));
        EXPECT_TRUE(d.isValidWord("Cat")); // the built-in lists still answer
        EXPECT_THAT(d.loadProblems(), ElementsAre("spelling_words.txt is missing"));
    }
}

TEST(WordDataSpelling, TheBackgroundLoadIsQueuedOnceAndInstallsTheList) {
    // The installed backend is shared by the whole process, so it is saved here and put back at
    // the end; otherwise later cases would queue work on a backend that nobody runs. The checks in
    // between are EXPECTs, because a failing ASSERT would return before the restore.
    const auto previous = Dispatch::backend();
    const auto manual = std::make_shared<Dispatch::ManualBackend>();
    Dispatch::install(manual);
    WordData d((fixtures / "full").string());
    d.loadSpellingInBackground();
    d.loadSpellingInBackground();
    EXPECT_FALSE(d.spellingReady());
    // The manual backend holds work until told to run it, which makes the state before the load
    // observable above. One job for two requests shows that the second was not queued.
    EXPECT_EQ(manual->runPending(), 1);
    EXPECT_TRUE(d.spellingReady());
    EXPECT_EQ(d.spellingCount(), 9);
    Dispatch::install(previous);
}

TEST(WordDataSpelling, ReadersRacingTheBackgroundLoadAllSeeOneList) {
    WordData d((fixtures / "full").string());
    std::atomic<int> known{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Either query may arrive before, during or after the load on the main thread. A
            // thread counts only if both answers fit the complete list; a half-filled one would
            // give a count other than nine.
            if (d.isKnown("walked") && d.spellingCount() == 9)
                ++known;
        });
    d.loadSpellingNow();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(known, 8);
    EXPECT_THAT(d.loadProblems(), IsEmpty());
}

TEST(WordDataSpelling, RacingLoadsOfAMissingListEachAddTheirSentenceSafely) {
    WordData d((fixtures / "no-such-folder").string());
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Each thread may append a sentence while others read the list, which exercises both
            // sides of its locking.
            d.isKnown("cat");
            (void)d.loadProblems();
        });
    for (auto& t : threads)
        t.join();
    const auto problems = d.loadProblems();
    // Only bounds can be checked. Threads that start loading before the first failure is recorded
    // each add a sentence, and how many do so depends on scheduling; one after another, the loads
    // give a single sentence.
    EXPECT_GE(problems.size(), 1u);
    EXPECT_LE(problems.size(), 8u);
    EXPECT_TRUE(std::all_of(problems.begin(), problems.end(),
                            [](const std::string& p) { return p == "spelling_words.txt is missing"; }));
}

TEST(WordDataQueries, ValidWordsAndAnagramAnswers) {
    WordData d((fixtures / "full").string());
    d.loadSmall();

    // Must stay ahead of any query that needs the spelling list. The next line shows that a
    // curated hit is answered without loading it, and walked then sets off the load.
    EXPECT_TRUE(d.isValidWord("Rabbit")); // a category word, without the spelling list
    EXPECT_FALSE(d.spellingReady());
    EXPECT_TRUE(d.isValidWord("walked"));  // from the spelling list
    EXPECT_FALSE(d.isValidWord("tinsel")); // anagram-only words are not game words
    EXPECT_FALSE(d.isValidWord("obfuscate"));

    struct Case {
        const char* answer;
        const char* target;
        bool right;
    };
    // An answer is right if, after lower-casing and composing accents, it equals the target, or if
    // it has the same letters and stands in the spelling list or the anagram index. So silent
    // passes for itself although the spelling list has it only with a trailing space, while inlets
    // has the right letters but fails for want of a list.
    for (const auto& [answer, target, right] :
         std::vector<Case>{{"Listen", "silent", true}, // in the spelling list
                           {"tinsel", "silent", true}, // in the anagram list
                           {"enlist", "LISTEN", true}, // both
                           {"silent", "silent", true}, // the target itself, in neither list
                           {"SILENT", "silent", true},
                           {"silents", "silent", false}, // not the same letters
                           {"inlets", "silent", false},  // same letters, in no list
                           {"", "", true},
                           {"", "cat", false},
                           {"cafe\xCC\x81", "caf\xC3\xA9", true}}) { // the same word, composed and not
        EXPECT_EQ(d.isAnagramAnswer(answer, target), right) << answer << " for " << target;
    }

    // The same pair was right above, where loadSmall had filled the anagram index. The query loads
    // the spelling list on demand but not the JSON files, so here tinsel is in no list.
    WordData withoutTinsel((fixtures / "full").string());
    EXPECT_FALSE(withoutTinsel.isAnagramAnswer("tinsel", "silent")); // nothing loaded: only the spelling list
}

TEST(WordDataQueries, WordListsAreShuffledSelectionsOfOneDifficulty) {
    WordData d((fixtures / "full").string());
    d.loadSmall();

    // The order of a word list is random, so both sides are sorted copies; taking the vector by
    // value leaves the stored lists untouched.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Asking for ten when there are four easy words gives those four, without padding or repeats.
    EXPECT_EQ(sorted(d.wordList(10, "easy")), sorted(d.easy));
    EXPECT_THAT(d.wordList(0, "easy"), IsEmpty());
    EXPECT_THAT(d.wordList(-3, "easy"), IsEmpty());
    EXPECT_EQ(sorted(d.wordList(5, "hard")), sorted(d.hard));
    // Keys are matched exactly, and anything unrecognised falls back to the medium list: Easy with
    // a capital is not easy.
    for (const char* key : {"medium", "Easy", "expert", ""})
        EXPECT_EQ(sorted(d.wordList(10, key)), sorted(d.medium)) << key;
    const auto two = d.wordList(2, "easy");
    ASSERT_EQ(two.size(), 2u);
    for (const auto& w : two)
        EXPECT_NE(std::find(d.easy.begin(), d.easy.end(), w), d.easy.end());
}

TEST(WordDataQueries, ScrambleMixesEveryWordThatCanBeMixed) {
    // These have no second arrangement, so they must come back unchanged; a shuffle repeated until
    // the result differs would never end on them. The last one is several bytes long but still one
    // character repeated.
    for (const char* same : {"", "a", "aaa", "ééé"})
        EXPECT_EQ(WordData::scramble(same), same);
    EXPECT_EQ(WordData::scramble("ab"), "ba");
    // Repeated because the result is random. A plain shuffle would give abab back about one time
    // in six, as it has only six distinct arrangements, so 200 rounds would almost surely show it.
    for (int i = 0; i < 200; ++i) {
        EXPECT_NE(WordData::scramble("abab"), "abab");
        const std::string s = WordData::scramble("listen");
        EXPECT_NE(s, "listen");
        EXPECT_TRUE(std::is_permutation(s.begin(), s.end(), std::string("listen").begin()));
    }
    // An accent written as a combining mark moves with its letter.
    const std::string decomposed = "e\xcc\x81t"; // e + combining acute, t
    // Counted as a reader sees it, the word has two characters and so exactly one other order.
    // Shuffling bytes or code points could leave the accent on the t.
    EXPECT_EQ(WordData::scramble(decomposed), "te\xcc\x81");
}

TEST(WordDataQueries, TheWordOfTheDayFollowsTheDayOfTheYear) {
    // The folder is never read; the list is filled by hand below, with each word naming its own
    // index. Before that, an empty list must give nothing.
    WordData d("unused");
    EXPECT_EQ(d.wordOfTheDay(localNoon(2026, 1, 1)), std::nullopt);
    for (const char* w : {"zero", "one", "two", "three", "four"})
        d.wordsOfTheDay.push_back({w, "", ""});

    struct Case {
        int year, month, day;
        const char* word;
    };
    // The index is the day of the year, counted from one, modulo the five words: 1 January gives
    // 1, 5 January gives 5 % 5 = 0, day 366 gives 1 and day 365 gives 0.
    for (const auto& c : std::vector<Case>{{2026, 1, 1, "one"},
                                           {2026, 1, 5, "zero"},
                                           {2024, 12, 31, "one"}, // day 366 of a leap year
                                           {2025, 12, 31, "zero"}}) {
        EXPECT_EQ(d.wordOfTheDay(localNoon(c.year, c.month, c.day))->word, c.word)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(WordDataQueries, TipSetsAndLessons) {
    const TipSet twelve{"twelve", {}, ""}, home{"home", {}, ""}, fallback{"default", {}, ""};
    struct Case {
        const char* name;
        std::map<std::string, TipSet> tips;
        std::map<std::int64_t, std::string> category;
        std::optional<TipSet> want;
    };
    // Each case asks for lesson 12. The lookup tries the set keyed by the id as text, then the set
    // named by the lesson's category, then default, and otherwise gives nothing. The last case
    // holds only entries for lessons 13 and 11, which must not be borrowed.
    const std::vector<Case> cases = {
        {"its own set wins", {{"12", twelve}, {"home", home}, {"default", fallback}}, {{12, "home"}}, twelve},
        {"then its category", {{"home", home}, {"default", fallback}}, {{12, "home"}}, home},
        {"a category naming no set falls back", {{"default", fallback}}, {{12, "nowhere"}}, fallback},
        {"nothing at all", {{"13", twelve}}, {{11, "home"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        WordData d("unused");
        d.tips = c.tips;
        d.tipCategory = c.category;
        EXPECT_EQ(d.tipSet(12), c.want) << c.name;
    }

    WordData d("unused");
    d.lessons = {{7, "first seven", {}, "", {}}, {7, "second seven", {}, "", {}}};
    EXPECT_EQ(d.lesson(7)->name, "first seven");
    EXPECT_EQ(d.lesson(8), std::nullopt);
}
