/*
 * Loads the word data from JSON files and a plain spelling list, then answers word queries from
 * memory. loadSmall reads the JSON files into the public fields and derives the curated and
 * anagram sets from them last; shared() runs it once before handing out the store. The spelling
 * list has its own path: the first query that needs it, or a background job, reads the file and
 * installs the set under a lock, after which an atomic flag lets readers go without one. Queries
 * lower-case and compose their input before looking it up. A file that cannot be used adds a
 * sentence to the problem list instead of stopping the load.
 */
#include "data/WordData.h"

#include "data/Numbers.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <sys/stat.h>

using Json = nlohmann::json;

namespace {

// ---- shapes of the data files ---------------------------------------------------------------

using SafeJSON::arrayOfObjects;
using SafeJSON::member;
using SafeJSON::stringList;

// A missing key and a value that does not convert to a string both come out as "", so callers
// can't tell them from an empty text.
std::string stringOrEmpty(const Json& object, std::string_view key) {
    return SafeJSON::asString(member(object, key)).value_or("");
}

// An empty object passes, since it has no value that breaks the rule.
bool isObjectOfStrings(const Json& v) {
    if (!v.is_object())
        return false;
    return std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_string(); });
}

// All or nothing: a single value that is not a string gives an empty map, not a partial one.
std::map<std::string, std::string> objectOfStrings(const Json* v) {
    std::map<std::string, std::string> out;
    if (!v || !isObjectOfStrings(*v))
        return out;
    for (const auto& [key, value] : v->items())
        out.emplace(key, value.get<std::string>());
    return out;
}

template <class Set>
Set setOf(const std::vector<std::string>& list) {
    return Set(list.begin(), list.end());
}

// ---- text ------------------------------------------------------------------------------------

// Queries lower-case every word they look up. The word lists are composed
// (NFC); typed text may not be.
std::string lowercased(std::string_view word) {
    // Composing comes last, so the result is NFC whatever lower-casing produced: "E" plus U+0301
    // becomes "e" plus U+0301, then the single "é".
    return Unicode::nfc(Unicode::lower(word));
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (const auto& p : pieces)
        out += p;
    return out;
}

std::mt19937_64& randomEngine() {
    // One engine per thread, seeded on that thread's first use, so concurrent shuffles share no
    // state and need no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// ---- files -----------------------------------------------------------------------------------

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    // A folder opens too on Linux, and reports a size that is no size at all.
    struct stat info {};
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(f);
        return std::nullopt;
    }
    std::string bytes;
    // The size only reserves memory; the loop below reads until the file ends, so a file that
    // changes size meanwhile is still read to its end.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    bool failed = false;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.append(buffer, n);
        // A short read means the end of the file or an error, and only ferror tells them apart. A
        // file of exactly 65536 bytes needs a second read, which returns 0.
        if (n < sizeof buffer) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return bytes;
}

// Checks each sequence by its lead byte, its continuation bytes and the decoded value, so overlong
// forms, surrogates and values above U+10FFFF are refused. Empty text is valid.
bool isValidUTF8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Most of the list is ASCII: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            // The mask picks the top bit of each of the eight bytes. If one is set, the code below
            // goes on byte by byte, and each ASCII byte it passes leads back to another try at
            // eight.
            if (chunk & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t cp;
        // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte counts as well, so more than extra bytes must remain. E2 82 at the end of
        // the text has two left where three are needed, and fails before p[2] is read.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the three-byte
        // minimum of 0x800, and ED A0 80 decodes to the surrogate D800.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

// Every non-empty line, taken whole; lines end with LF, CR or CR LF.
void insertLines(std::string_view text, WordData::SpellingSet& words) {
    // Our own list has LF line ends only; memchr finds those much faster than a search for either.
    const bool onlyLF = text.find('\r') == std::string_view::npos;
    // In "cat\r\ndog" the first pass stores "cat" and drops four bytes; the second finds "\n" at
    // 0, stores nothing and drops one; the third finds no line end and takes "dog". The min keeps
    // that last step within the text.
    while (!text.empty()) {
        std::size_t end = onlyLF ? text.find('\n') : text.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = text.size();
        if (end > 0)
            words.emplace(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

} // namespace

// ---- the store -------------------------------------------------------------------------------

WordData& WordData::shared() {
    // Never destroyed: a background load may still be running when the process exits.
    static WordData* instance = new WordData();
    // Runs on every call, but after the first load call_once returns without doing any work.
    instance->ensureLoaded();
    return *instance;
}

void WordData::ensureLoaded() {
    // The first user loads; any other waits for that load instead of starting its own.
    std::call_once(smallOnce_, [this] { loadSmall(); });
}

void WordData::loadInBackground() {
    // shared() is called inside the job, so the JSON files are read on the worker and not on the
    // caller's thread. The spelling job is queued only after that load has finished.
    Dispatch::toGlobal([] { shared().loadSpellingInBackground(); });
}

WordData::WordData()
    : WordData(Paths::resource("data")) {}

// Reads nothing yet. A store made this way has empty word lists until loadSmall or ensureLoaded is
// called, while the spelling list loads itself on first use.
WordData::WordData(std::string dataDir)
    : dataDir_(std::move(dataDir)) {}

std::vector<std::string> WordData::loadProblems() const {
    std::lock_guard lock(problemsMutex_);
    return loadProblems_;
}

void WordData::addProblem(std::string sentence) {
    std::lock_guard lock(problemsMutex_);
    loadProblems_.push_back(std::move(sentence));
}

// Only an object or an array counts as a usable file; a bare number or string is reported like a
// missing one. Callers still check which of the two they got.
std::optional<Json> WordData::json(std::string_view file) {
    const auto bytes = readFile(std::filesystem::path(dataDir_) / std::filesystem::path(file));
    if (bytes) {
        if (auto value = SafeJSON::parse(*bytes); value && (value->is_object() || value->is_array()))
            return value;
    }
    addProblem(std::string(file) + " is missing or damaged");
    return std::nullopt;
}

// Each file is handled on its own, so one that fails leaves its fields as they were and the rest
// still load. Lists filled with push_back are cleared first, and only once their file has parsed,
// so a second load does not double them.
void WordData::loadSmall() {
    if (const auto v = json("word_lists.json"); v && v->is_object()) {
        common250 = stringList(member(*v, "common_250"));
        easy = stringList(member(*v, "easy"));
        medium = stringList(member(*v, "medium"));
        hard = stringList(member(*v, "hard"));
        anagramWords = stringList(member(*v, "anagram_pairs"));
        homophones = stringList(member(*v, "homophones"));
        hangman.clear();
        if (const Json* list = arrayOfObjects(member(*v, "hangman")))
            for (const auto& e : *list) {
                const Json* word = member(e, "word");
                const Json* hint = member(e, "hint");
                if (word && hint && word->is_string() && hint->is_string())
                    hangman.push_back({word->get<std::string>(), hint->get<std::string>()});
            }
    }

    if (const auto v = json("categories.json"); v && v->is_array()) {
        categories.clear();
        if (const Json* list = arrayOfObjects(&*v))
            for (const auto& e : *list)
                if (const Json* name = member(e, "name"); name && name->is_string()) {
                    // Only an explicit false turns plurals off; a missing key or a value of
                    // another type leaves it on.
                    const Json* plurals = member(e, "plurals");
                    categories.push_back({name->get<std::string>(), stringList(member(e, "words")),
                                          !(plurals && plurals->is_boolean() && !plurals->get<bool>())});
                }
    }

    if (const auto v = json("offline_dictionary.json"); v && v->is_object()) {
        // One damaged entry voids them all, rather than leaving a dictionary that looks complete.
        if (const Json* defs = member(*v, "definitions");
            defs && defs->is_object() && std::all_of(defs->begin(), defs->end(), isObjectOfStrings))
            for (const auto& [word, entry] : defs->items())
                offlineDefinitions[word] = {stringOrEmpty(entry, "part_of_speech"),
                                            stringOrEmpty(entry, "definition"),
                                            stringOrEmpty(entry, "source")};
        // Checked apart from the definitions, so damage there does not cost the synonyms.
        if (const Json* syns = member(*v, "synonyms"); syns && syns->is_object())
            for (const auto& [word, list] : syns->items())
                offlineSynonyms[word] = stringList(&list);
    }

    if (const auto v = json("sentences.json"); v && v->is_object()) {
        sentenceSessionSize = SafeJSON::asInt(member(*v, "session_size")).value_or(20);
        sentenceLevels.clear();
        if (const Json* list = arrayOfObjects(member(*v, "levels")))
            for (const auto& e : *list)
                sentenceLevels.push_back({stringOrEmpty(e, "name"), stringOrEmpty(e, "description"),
                                          stringList(member(e, "sentences"))});
    }

    if (const auto v = json("messages.json"); v && v->is_object()) {
        quotes = stringList(member(*v, "motivational_quotes"));
        static const Json emptyObject = Json::object();
        const Json* practice = member(*v, "sentence_practice");
        // Points at an empty object when the section is missing, so the three reads below can
        // dereference practice without a check. The object is static and outlives the pointer.
        if (!practice || !practice->is_object())
            practice = &emptyObject;
        praise = stringList(member(*practice, "praise"));
        encouragement = stringList(member(*practice, "encouragement"));
        wellDone = stringList(member(*practice, "well_done"));
    }

    if (const auto v = json("word_of_the_day.json"); v && v->is_object()) {
        wordsOfTheDay.clear();
        // The list is already cleared here, so one entry with a value that is not a string leaves
        // it empty, and wordOfTheDay then returns nothing.
        if (const Json* list = arrayOfObjects(member(*v, "words"));
            list && std::all_of(list->begin(), list->end(), isObjectOfStrings))
            for (const auto& e : *list)
                wordsOfTheDay.push_back(
                    {stringOrEmpty(e, "word"), stringOrEmpty(e, "definition"), stringOrEmpty(e, "example")});
    }

    if (const auto v = json("achievements.json"); v && v->is_array()) {
        achievements.clear();
        if (const Json* list = arrayOfObjects(&*v))
            for (const auto& e : *list)
                achievements.push_back(
                    {stringOrEmpty(e, "key"), stringOrEmpty(e, "name"), stringOrEmpty(e, "desc")});
    }

    if (const auto v = json("typing_lessons.json"); v && v->is_object()) {
        lessons.clear();
        if (const Json* list = arrayOfObjects(member(*v, "lessons")))
            for (const auto& e : *list)
                lessons.push_back({SafeJSON::asInt(member(e, "id")).value_or(0), stringOrEmpty(e, "name"),
                                   stringList(member(e, "keys")), stringOrEmpty(e, "description"),
                                   stringList(member(e, "exercises"))});
        // Stable, so lessons with the same id keep the order of the file, and lesson() returns the
        // first of them.
        std::stable_sort(lessons.begin(), lessons.end(),
                         [](const Lesson& a, const Lesson& b) { return a.id < b.id; });

        if (const Json* sets = member(*v, "tips");
            sets && sets->is_object() &&
            std::all_of(sets->begin(), sets->end(), [](const Json& e) { return e.is_object(); }))
            for (const auto& [name, set] : sets->items())
                tips[name] = {stringOrEmpty(set, "focus"), stringList(member(set, "tips")),
                              stringOrEmpty(set, "fingers")};

        // JSON object keys are strings, so the lesson number has to be parsed; a key that does not
        // parse is skipped.
        for (const auto& [key, name] : objectOfStrings(member(*v, "tip_category")))
            if (const auto id = Numbers::parseDecimal(key))
                tipCategory[*id] = name;

        lessonVocabulary = setOf<std::set<std::string>>(stringList(member(*v, "lesson_vocabulary")));
    }

    if (const auto v = json("keyboard.json"); v && v->is_object()) {
        charNames = objectOfStrings(member(*v, "char_names"));
        digitNames = objectOfStrings(member(*v, "digit_names"));
        keyPositionsUS = objectOfStrings(member(*v, "key_positions_us"));
        fingerMapUS = objectOfStrings(member(*v, "finger_map_us"));
        // The UK maps hold the override tables alone; nothing here merges them with the US maps.
        keyPositionsUK = objectOfStrings(member(*v, "key_positions_uk_overrides"));
        fingerMapUK = objectOfStrings(member(*v, "finger_map_uk_overrides"));
    }

    if (const auto v = json("us_uk_spelling.json"); v && v->is_object()) {
        usToUK = objectOfStrings(&*v);
        // Where two US spellings share a UK one, the first in alphabetical order wins.
        ukToUS.clear();
        // The map yields its keys in sorted order and emplace leaves an existing key alone: with
        // "a" and "b" both mapped to "x", "x" leads back to "a".
        for (const auto& [us, uk] : usToUK)
            ukToUS.emplace(uk, us);
    }

    if (const auto v = json("content_filter.json"); v && v->is_object()) {
        substringBlock = stringList(member(*v, "substring_block"));
        wholeWordBlock = setOf<std::set<std::string>>(stringList(member(*v, "whole_word_block")));
        // Without a string here the response keeps its current value, which is the built-in
        // default on a first load.
        if (const Json* response = member(*v, "inappropriate_response"); response && response->is_string())
            inappropriateResponse = response->get<std::string>();
    }

    if (const auto v = json("spell_checker_rules.json"); v && v->is_object()) {
        contractionStems = setOf<std::set<std::string>>(stringList(member(*v, "contraction_stems")));
        contractionSuffixes = setOf<std::set<std::string>>(stringList(member(*v, "contraction_suffixes")));
        abbreviations = setOf<std::set<std::string>>(stringList(member(*v, "abbreviations")));
        misspellings = objectOfStrings(member(*v, "misspellings"));
    }

    const auto manifestValue = json("manifest.json");
    // Unlike the fields above, the manifest is reset to an empty object when its file fails, so it
    // is an object after every load.
    manifest = manifestValue && manifestValue->is_object() ? *manifestValue : Json::object();

    // Built from the fields filled above, so this has to stay after them. A new word list that
    // isValidWord should accept must be added here too.
    curated.clear();
    for (const auto* list : {&common250, &easy, &medium, &hard})
        curated.insert(list->begin(), list->end());
    for (const auto& category : categories)
        curated.insert(category.words.begin(), category.words.end());
    for (const auto& entry : hangman)
        curated.insert(entry.word);
    // The anagram words go into this index only. isValidWord does not look here, so it accepts
    // such a word only if a curated list or the spelling list has it as well.
    anagramIndex = curated;
    anagramIndex.insert(anagramWords.begin(), anagramWords.end());
}

// ---- the spelling list -----------------------------------------------------------------------

void WordData::loadSpellingInBackground() {
    // exchange returns the old value, so of several callers only the first sees false and queues
    // the job. The job holds a bare this, so the store has to outlive it.
    if (backgroundStarted_.exchange(true))
        return;
    Dispatch::toGlobal([this] { loadSpellingNow(); });
}

// Two threads may both get past the first check and read the file. The first to take the lock
// again installs its set; the other finds the flag set and drops its own copy.
void WordData::loadSpellingNow() {
    {
        std::lock_guard lock(spellingLock_);
        if (spellingReady_.load(std::memory_order_relaxed))
            return;
    }

    // The file is read without the lock, so a reader that comes first loads it on its
    // own thread instead of waiting for the background load.
    auto words = std::make_shared<SpellingSet>();
    const auto bytes = readFile(std::filesystem::path(dataDir_) / "spelling_words.txt");
    if (!bytes || !isValidUTF8(*bytes)) {
        // The empty set is still installed below and marked ready, so a bad file is not read again
        // on each query. Lookups then rely on the curated words alone.
        addProblem("spelling_words.txt is missing");
    } else {
        // Room for the list up front, which saves rehashing while the lines go in.
        words->reserve(130000);
        insertLines(*bytes, *words);
    }

    std::lock_guard lock(spellingLock_);
    if (!spellingReady_.load(std::memory_order_relaxed)) {
        spelling_ = std::move(words);
        // The pointer must be set before the flag: this release store pairs with the acquire load
        // in installedSpelling, so a thread that sees true also sees the finished set.
        spellingReady_.store(true, std::memory_order_release);
    }
}

const WordData::SpellingSet& WordData::installedSpelling() {
    // Once installed the set is never replaced, so a reader that saw it ready needs no lock.
    if (!spellingReady_.load(std::memory_order_acquire))
        loadSpellingNow();
    return *spelling_;
}

std::shared_ptr<const WordData::SpellingSet> WordData::spellingWords() {
    // Called for its effect: once it returns, spelling_ no longer changes and can be copied
    // without the lock.
    installedSpelling();
    return spelling_;
}

std::int64_t WordData::spellingCount() {
    return static_cast<std::int64_t>(installedSpelling().size());
}

// ---- queries ---------------------------------------------------------------------------------

bool WordData::isKnown(std::string_view word) {
    return installedSpelling().contains(lowercased(word));
}

bool WordData::isValidWord(std::string_view word) {
    const std::string w = lowercased(word);
    // The curated set is tried first, so a word found there does not make the caller wait for the
    // spelling list.
    return curated.contains(w) || installedSpelling().contains(w);
}

bool WordData::isAnagramAnswer(std::string_view answer, std::string_view target) {
    const std::string a = lowercased(answer);
    const std::string t = lowercased(target);
    // The target itself is accepted without a lookup, even if no list holds it.
    if (a == t)
        return true;
    // Sorted characters are equal exactly when both words use the same ones equally often:
    // "listen" and "silent" both sort to "eilnst". Splitting by character and not by byte keeps an
    // accented letter in one piece.
    auto lettersA = Unicode::characters(a);
    auto lettersT = Unicode::characters(t);
    std::sort(lettersA.begin(), lettersA.end());
    std::sort(lettersT.begin(), lettersT.end());
    if (lettersA != lettersT)
        return false;
    return anagramIndex.contains(a) || installedSpelling().contains(a);
}

std::vector<std::string> WordData::wordList(std::int64_t count, std::string_view difficulty) const {
    const auto& source = difficulty == "easy" ? easy : difficulty == "hard" ? hard : medium;
    // A copy, because the shuffle must not disturb the shared list that other threads may be
    // reading.
    std::vector<std::string> words = source;
    std::shuffle(words.begin(), words.end(), randomEngine());
    // A negative count is a caller's mistake; answer with nothing rather than fail.
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, count));
    if (words.size() > keep)
        words.resize(keep);
    return words;
}

std::string WordData::scramble(std::string_view word) {
    const auto letters = Unicode::characters(word);
    // With fewer than two different characters, as in "aaa" or "", no order differs from the
    // original, so the word comes back as it is.
    if (std::set<std::string>(letters.begin(), letters.end()).size() < 2)
        return std::string(word);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto mixed = letters;
        std::shuffle(mixed.begin(), mixed.end(), randomEngine());
        if (mixed != letters)
            return joined(mixed);
    }
    // Reached only if each shuffle gave the original order back. Rotation needs no luck: "aab"
    // moved by one is "aba".
    for (std::size_t k = 1; k < letters.size(); ++k) {
        auto rotated = letters;
        std::rotate(rotated.begin(), rotated.begin() + static_cast<std::ptrdiff_t>(k), rotated.end());
        if (rotated != letters)
            return joined(rotated);
    }
    return std::string(word);
}

std::optional<WordOfTheDay> WordData::wordOfTheDay(std::chrono::system_clock::time_point date) const {
    if (wordsOfTheDay.empty())
        return std::nullopt;
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    // tm_yday starts at 0, so January 1 is day 1; a failed conversion also counts as day 1. The
    // day is the local one, so the word changes at local midnight.
    const int dayOfYear = localtime_r(&t, &local) ? local.tm_yday + 1 : 1;
    // The remainder keeps the index inside the list: with 10 entries day 1 gives index 1, day 10
    // gives index 0 and day 11 index 1 again.
    return wordsOfTheDay[static_cast<std::size_t>(dayOfYear) % wordsOfTheDay.size()];
}

std::optional<Lesson> WordData::lesson(std::int64_t id) const {
    const auto it =
        std::find_if(lessons.begin(), lessons.end(), [id](const Lesson& l) { return l.id == id; });
    return it == lessons.end() ? std::nullopt : std::optional<Lesson>(*it);
}

// Goes from the specific to the general: for lesson 7 a set named "7", then the set its category
// names, then "default". A category whose set does not exist also falls through to "default".
std::optional<TipSet> WordData::tipSet(std::int64_t lessonId) const {
    if (const auto it = tips.find(std::to_string(lessonId)); it != tips.end())
        return it->second;
    if (const auto name = tipCategory.find(lessonId); name != tipCategory.end())
        if (const auto it = tips.find(name->second); it != tips.end())
            return it->second;
    if (const auto it = tips.find("default"); it != tips.end())
        return it->second;
    return std::nullopt;
}
