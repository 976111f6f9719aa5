// The built-in word data suite: the data is complete, of the sizes the program
// expects, its licence notices ship, and every file matches its manifest checksum.
#include "app/Shell.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/WordData.h"
#include "lookup/LookupText.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"
#include "ui/ReadingScreen.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sodium.h>
#include <string>
#include <vector>

namespace {

// Gives the whole file as raw bytes, or nothing when the path is no regular file, cannot be opened
// or fails while being read. An empty file gives an empty string, which is not the same as
// nothing.
std::optional<std::string> readBytes(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a missing path as false instead of throwing, so one absent
    // file cannot end the suite. A folder is turned away here too.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// Lower-case hexadecimal SHA-256 of a file, or "missing" when it cannot be read.
std::string sha256Hex(const std::string& path) {
    // The word "missing" can never equal a digest of 64 hexadecimal digits, so an absent file
    // fails its checksum comparison without a separate case.
    const auto bytes = readBytes(path);
    if (!bytes)
        return "missing";
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, the high half first: 0xAF becomes 10 and 15, so "af". The 32
    // bytes of a digest make 64 characters.
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The manifest's expected size, -1 when it gives none.
std::int64_t manifestCount(const nlohmann::json& manifest, std::string_view key) {
    const nlohmann::json* counts = SafeJSON::member(manifest, "counts");
    if (!counts || !counts->is_object())
        return -1;
    // No list can have the size -1, so a count that is absent or not a whole number makes the
    // comparison fail instead of passing by chance.
    return SafeJSON::asInt(SafeJSON::member(*counts, key)).value_or(-1);
}

// The tm structure counts years from 1900 and months from 0, so 1 January 2026 is stored as 126, 0
// and 1. The hours, minutes and seconds stay 0 from the initialiser.
std::chrono::system_clock::time_point localMidnight(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // With -1, mktime itself works out whether summer time applies on that date. A fixed 0 would
    // shift the result by an hour on summer dates.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

} // namespace

namespace CoreTests {

void data(SelfTester& t) {
    WordData& d = WordData::shared();
    t.section("Bundled word data");

    // This comes first because the checks below compare sizes and contents: a file that failed to
    // load is named here before its lists turn up short.
    const auto problems = d.loadProblems();
    t.check("no data file missing", problems.empty(), [&] { return LookupText::join(problems, "; "); });

    t.equal("common 250", static_cast<std::int64_t>(d.common250.size()),
            manifestCount(d.manifest, "words.common_250"));
    t.equal("easy words", d.easy.size(), std::size_t{130});
    t.equal("medium words", d.medium.size(), std::size_t{124});
    t.equal("hard words", d.hard.size(), std::size_t{102});
    t.equal("hangman words", d.hangman.size(), std::size_t{156});

    std::vector<std::string> names;
    for (const auto& category : d.categories)
        names.push_back(category.name);
    t.equal("categories", names,
            std::vector<std::string>{"Animals", "Food", "Countries", "Sports", "Music", "Nature",
                                     "Technology", "Jobs"});

    // Our list is built from SCOWL, so its size is the one the manifest records.
    t.equal("spelling list", d.spellingCount(), manifestCount(d.manifest, "spelling_words"));

    // The ids are compared as a sequence, so a gap, a repeat or two lessons out of order fails,
    // not just a wrong total.
    std::vector<std::int64_t> ids, oneToFifty;
    for (const auto& lesson : d.lessons)
        ids.push_back(lesson.id);
    for (std::int64_t id = 1; id <= 50; ++id)
        oneToFifty.push_back(id);
    t.equal("lessons", ids, oneToFifty);

    t.equal("achievements", d.achievements.size(), std::size_t{24});
    t.equal("quotes", d.quotes.size(), std::size_t{20});
    t.equal("words of the day", d.wordsOfTheDay.size(), std::size_t{15});

    std::vector<std::size_t> sentenceCounts;
    for (const auto& level : d.sentenceLevels)
        sentenceCounts.push_back(level.sentences.size());
    t.equal("sentence levels", sentenceCounts, std::vector<std::size_t>{100, 100, 100});

    t.equal("offline definitions (revision 2: every synonym headword defined)",
            static_cast<std::int64_t>(d.offlineDefinitions.size()),
            manifestCount(d.manifest, "offline_definitions"));
    // The rule runs one way: each headword with synonyms needs a definition, while a definition
    // without synonyms is fine. The words that break it are collected so the note can list them.
    std::vector<std::string> undefined;
    for (const auto& [word, synonyms] : d.offlineSynonyms)
        if (!d.offlineDefinitions.contains(word))
            undefined.push_back(word);
    t.check("every bundled synonym headword has a bundled definition", undefined.empty(),
            [&] { return LookupText::join(undefined, ", "); });
    // The lookup uses find, which leaves the shared dictionary unchanged. An absent entry is
    // compared as an empty string and so fails as an ordinary mismatch.
    const auto big = d.offlineDefinitions.find("big");
    t.equal("big has its revision 2 definition",
            big == d.offlineDefinitions.end() ? std::string() : big->second.text,
            std::string("Large in size, amount, or importance."));

    t.check("cat, walked and amazing are known",
            d.isKnown("cat") && d.isKnown("walked") && d.isKnown("amazing"));
    t.check("the bad US/UK pairs are gone",
            !d.usToUK.contains("check") && !d.usToUK.contains("tire") && !d.usToUK.contains("gauge"));

    std::error_code ec;
    t.check("SCOWL notice ships", std::filesystem::exists(Paths::resource("LICENSE-SCOWL.txt"), ec));
    // An unreadable notice becomes empty text, in which neither phrase is found, so the check
    // fails. Both the licence name and the version number must appear.
    const std::string wiktionary = readBytes(Paths::resource("LICENSE-Wiktionary.txt")).value_or("");
    t.check("Wiktionary CC BY-SA notice ships",
            wiktionary.find("Creative Commons Attribution-ShareAlike") != std::string::npos &&
                wiktionary.find("4.0") != std::string::npos);
    // Both names must stand on the same line of the About screen. Once one line has them the flag
    // stays true, and without an About screen it stays false.
    bool credited = false;
    if (const auto about = Shell::aboutScreen())
        for (const auto& line : about->lines)
            credited = credited || (line.find("Wiktionary") != std::string::npos &&
                                    line.find("Attribution-ShareAlike") != std::string::npos);
    t.check("About credits Wiktionary", credited);

    // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
    // failure, so both good results are let through.
    if (sodium_init() >= 0)
        if (const nlohmann::json* sums = SafeJSON::member(d.manifest, "sha256"); sums && sums->is_object())
            for (const auto& [file, want] : sums->items()) {
                const std::string got = sha256Hex(Paths::resource("data/" + file));
                // The type is tested first because get throws on a value that is not a string. A
                // manifest entry of another type therefore fails its own check and the loop goes
                // on.
                t.check("manifest sha256 " + file, want.is_string() && got == want.get<std::string>(),
                        [&] { return got; });
            }

    // The first day of the year takes index 1, the second entry, not index 0. The size test keeps
    // the lookup within the list, and a list that is too short is compared with a sentence that
    // explains the failure.
    const auto today = d.wordOfTheDay(localMidnight(2026, 1, 1));
    t.equal("word of the day on 1 January", today ? today->word : std::string(),
            d.wordsOfTheDay.size() >= 2 ? d.wordsOfTheDay[1].word
                                        : std::string("(fewer than two words of the day)"));
}

} // namespace CoreTests
