#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct HangmanWord {
    std::string word;
    std::string hint;
    bool operator==(const HangmanWord&) const = default;
};

struct Category {
    std::string name;
    std::vector<std::string> words;
    // False for a category of names (countries): a name has no plural.
    bool plurals = true;
    bool operator==(const Category&) const = default;
};

struct WordOfTheDay {
    std::string word;
    std::string definition;
    std::string example;
    bool operator==(const WordOfTheDay&) const = default;
};

struct AchievementDef {
    std::string key;
    std::string name;
    std::string desc;
    bool operator==(const AchievementDef&) const = default;
};

struct Lesson {
    std::int64_t id = 0;
    std::string name;
    std::vector<std::string> keys;
    std::string description;
    std::vector<std::string> exercises;
    bool operator==(const Lesson&) const = default;
};

struct TipSet {
    std::string focus;
    std::vector<std::string> tips;
    std::string fingers;
    bool operator==(const TipSet&) const = default;
};

struct SentenceLevel {
    std::string name;
    std::string description;
    std::vector<std::string> sentences;
    bool operator==(const SentenceLevel&) const = default;
};

// One entry of the built-in offline dictionary.
struct OfflineDefinition {
    std::string pos;
    std::string text;
    std::string source;
    bool operator==(const OfflineDefinition&) const = default;
};

// Everything the program knows about words without asking a dictionary service:
// the thirteen files of the resource folder "data" and the spelling list beside them.
//
// loadSmall() fills the public fields; the shared store does that once, on its
// first use (in the background soon after launch, or on the first thread that
// needs it, which waits for a load under way), so its fields are filled before
// any reader sees them and are only read after that, from any thread, without a
// lock. The spelling list loads on its own (in the background after the first
// word, or on the first thread that needs it) and is the only state guarded
// here, together with the problem sentences.
class WordData {
public:
    using SpellingSet = std::unordered_set<std::string>;

    // Loaded on first use.
    static WordData& shared();
    // Starts the shared store's load on a worker, then the spelling list's; returns at once.
    static void loadInBackground();

    // The store of the bundled resources ("data" in the resource folder).
    WordData();
    // A store that reads another folder; tests point it at fixtures.
    explicit WordData(std::string dataDir);
    WordData(const WordData&) = delete;
    WordData& operator=(const WordData&) = delete;

    // Reads the files again; a second load merges what it finds into the first.
    void loadSmall();
    // loadSmall() once, for whichever thread comes first.
    void ensureLoaded();
    void loadSpellingInBackground();
    void loadSpellingNow();

    // The sentences of the files that failed to load, in the order they failed.
    // A copy: the spelling load may append from another thread.
    std::vector<std::string> loadProblems() const;

    // The spelling list, exactly as the file holds it. Loaded on the calling thread
    // when the background load has not finished yet; never null.
    std::shared_ptr<const SpellingSet> spellingWords();
    std::int64_t spellingCount();
    bool spellingReady() const { return spellingReady_.load(std::memory_order_acquire); }

    bool isKnown(std::string_view word);
    bool isValidWord(std::string_view word);
    bool isAnagramAnswer(std::string_view answer, std::string_view target);
    // A shuffled selection of "easy", "hard" or (any other key) the medium list.
    std::vector<std::string> wordList(std::int64_t count, std::string_view difficulty) const;
    static std::string scramble(std::string_view word);
    std::optional<WordOfTheDay> wordOfTheDay(std::chrono::system_clock::time_point date) const;
    std::optional<Lesson> lesson(std::int64_t id) const;
    std::optional<TipSet> tipSet(std::int64_t lessonId) const;

    const std::string& dataDir() const { return dataDir_; }

    static constexpr std::string_view defaultInappropriateResponse =
        "I am sorry, that is an inappropriate word or topic that I cannot define or search for.";

    std::vector<std::string> common250;
    std::vector<std::string> easy;
    std::vector<std::string> medium;
    std::vector<std::string> hard;
    std::vector<std::string> anagramWords;
    // Words of the word test that sound like another word: said alone, they are spelled too.
    std::vector<std::string> homophones;
    std::vector<HangmanWord> hangman;
    std::vector<Category> categories;
    std::map<std::string, OfflineDefinition> offlineDefinitions;
    std::map<std::string, std::vector<std::string>> offlineSynonyms;
    std::vector<SentenceLevel> sentenceLevels;
    std::int64_t sentenceSessionSize = 20;
    std::vector<std::string> quotes;
    std::vector<std::string> praise;
    std::vector<std::string> encouragement;
    std::vector<std::string> wellDone;
    std::vector<WordOfTheDay> wordsOfTheDay;
    std::vector<AchievementDef> achievements;
    std::vector<Lesson> lessons;
    std::map<std::string, TipSet> tips;
    std::map<std::int64_t, std::string> tipCategory;
    std::set<std::string> lessonVocabulary;
    std::map<std::string, std::string> charNames;
    std::map<std::string, std::string> digitNames;
    std::map<std::string, std::string> keyPositionsUS;
    std::map<std::string, std::string> fingerMapUS;
    std::map<std::string, std::string> keyPositionsUK;
    std::map<std::string, std::string> fingerMapUK;
    std::map<std::string, std::string> usToUK;
    std::map<std::string, std::string> ukToUS;
    std::vector<std::string> substringBlock;
    std::set<std::string> wholeWordBlock;
    std::string inappropriateResponse{defaultInappropriateResponse};
    std::set<std::string> contractionStems;
    std::set<std::string> contractionSuffixes;
    // Everyday abbreviations of a journal ("Mr", "pm"), as they are usually written: the spell
    // checker accepts them, the games never take them.
    std::set<std::string> abbreviations;
    // Misspellings too far from the word meant for the checker's edits to find it ("wot": "what").
    std::map<std::string, std::string> misspellings;
    nlohmann::json manifest = nlohmann::json::object();
    std::unordered_set<std::string> curated;
    std::unordered_set<std::string> anagramIndex;

private:
    std::optional<nlohmann::json> json(std::string_view file);
    void addProblem(std::string sentence);
    // The set after a load has been installed (loading it here first when needed).
    const SpellingSet& installedSpelling();

    std::string dataDir_;
    std::once_flag smallOnce_;

    mutable std::mutex problemsMutex_;
    std::vector<std::string> loadProblems_;

    std::mutex spellingLock_;
    std::shared_ptr<const SpellingSet> spelling_ = std::make_shared<const SpellingSet>();
    std::atomic<bool> spellingReady_{false};
    std::atomic<bool> backgroundStarted_{false};
};
