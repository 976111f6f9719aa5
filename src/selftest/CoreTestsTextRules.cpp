// The text rules suite: spoken exercise descriptions, character names, durations
// and spelling verdicts held to the reference vectors, then single rules by hand,
// the content filter with its learned words and their file.
#include "data/Durations.h"
#include "data/Profile.h"
#include "data/SafeJSON.h"
#include "data/WordData.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"
#include "speech/CharacterNames.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"
#include "speech/Speaker.h"
#include "speech/Spelling.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The result refers either into vectors or to the static empty array, so it stays valid as long as
// vectors does. A missing key, or a value of another type, gives a loop of no rounds instead of an
// exception.
const nlohmann::json& arrayAt(const nlohmann::json& vectors, const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json* value = SafeJSON::member(vectors, key);
    return value && value->is_array() ? *value : empty;
}

// When asString yields nothing the text becomes empty, so the comparison still runs and reports a
// difference.
std::string text(const nlohmann::json& item, const char* key) {
    return SafeJSON::asString(SafeJSON::member(item, key)).value_or("");
}

// The separator goes before every part but the first, and parts past the limit are dropped without
// a mark: a, b, c with " | " and a limit of 2 gives "a | b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < parts.size() && i < limit; ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Exercises and character names are gathered into one check apiece, with the differences as its
// detail, while durations and spelling verdicts get one check per vector, named after its input.
void vectorChecks(SelfTester& t, const nlohmann::json& vectors) {
    const auto& exercises = arrayAt(vectors, "describe_exercise");
    std::vector<std::string> differences;
    for (const auto& item : exercises) {
        const std::string exercise = text(item, "text");
        const std::string spoken = text(item, "spoken");
        const std::string got = CharacterNames::describe(exercise);
        if (got != spoken)
            differences.push_back(exercise + ": " + got + " / " + spoken);
    }
    // An empty list has no differences either, so the test for emptiness is what makes absent
    // vectors fail here. The detail shows the first three differences at most.
    t.check("describe_exercise, all " + std::to_string(exercises.size()) + " lesson exercises",
            !exercises.empty() && differences.empty(), [&] { return joined(differences, " | ", 3); });

    std::vector<std::string> wrongNames;
    if (const nlohmann::json* names = SafeJSON::member(vectors, "speak_char"); names && names->is_object()) {
        for (const auto& [key, value] : names->items()) {
            // The next step takes front() of the key's characters, which needs at least one.
            if (key.empty())
                continue;
            const std::string got = CharacterNames::speak(CharacterNames::characters(key).front());
            if (got != SafeJSON::asString(value).value_or(""))
                wrongNames.push_back(key + "->" + got);
        }
    }
    // The limit is the list's own size, so the detail names every wrong character.
    t.check("speak_char for every printable ASCII character", wrongNames.empty(),
            [&] { return joined(wrongNames, " ", wrongNames.size()); });

    for (const auto& item : arrayAt(vectors, "format_duration")) {
        const std::int64_t seconds = SafeJSON::asInt(SafeJSON::member(item, "seconds")).value_or(0);
        t.equal("format_duration(" + std::to_string(seconds) + ")", Durations::format(seconds),
                text(item, "text"));
    }

    for (const auto& item : arrayAt(vectors, "spelling_matches")) {
        const std::string typed = text(item, "typed");
        const std::string target = text(item, "target");
        // The expected verdict is stored under "mac"; a vector without it counts as expecting
        // false.
        const bool want = SafeJSON::asBool(SafeJSON::member(item, "mac")).value_or(false);
        t.equal("matches(" + typed + ", " + target + ")", Spelling::matches(typed, target), want);
    }
}

// Works on the shared learned filter, so it empties the filter before and after and removes its
// file; otherwise the made-up word would still be refused in later suites.
void filterChecks(SelfTester& t) {
    // Innocent words that hold, or sound like, something the lists refuse.
    for (const char* word :
         {"peacock", "cockpit", "Dickens", "spice", "manuscript", "Uranus", "bass-line", "penis", "naked"})
        t.check(std::string("filter lets ") + word + " through", !ContentFilter::containsProfanity(word));

    // The set comes from the word data and may be empty. Dereferencing begin() would then be
    // undefined, so both checks are skipped.
    const auto& listed = WordData::shared().wholeWordBlock;
    if (!listed.empty()) {
        const std::string word = *listed.begin();
        t.check("filter blocks a listed word", ContentFilter::isBlockedWord(word));
        t.check("filter blocks half of a compound", ContentFilter::containsProfanity("dumb-" + word));
    }

    // Singular, plural and capitalised forms must be refused by both functions; one of the two
    // alone is not enough.
    for (const char* form : {"wog", "wogs", "Wog"})
        t.check(std::string(form) + " is refused by the filter and the game gate",
                ContentFilter::isBlockedWord(form) && ContentFilter::isInappropriate(form));
    t.check("whole-word only: woggle passes", !ContentFilter::isInappropriate("woggle"));
    t.equal("the game refusal, verbatim", std::string(ContentFilter::gameRefusal),
            std::string("That word is not allowed in Tarvelo. Try another word."));

    LearnedFilter& learned = LearnedFilter::shared();
    // Starts from an empty filter, so nothing learned earlier can decide the checks below.
    learned.reset();
    // The labels go in as vulgar, then ethnic slur. The file check below expects the opposite,
    // alphabetical order.
    learned.learn("blorp", {"vulgar", "ethnic slur"});
    t.check("a learned word is refused", ContentFilter::isInappropriate("blorp"));
    t.check("a learned word never matches by substring", !ContentFilter::isInappropriate("blorpish"));

    // The file is read straight after learn() with no wait, so this check needs the word to be on
    // disk by the time learn() returns.
    const LoadResult file = SafeJSON::load(LearnedFilter::path());
    bool windowsFormat = false;
    if (file.value && file.value->is_object()) {
        const nlohmann::json* entry = SafeJSON::member(SafeJSON::member(*file.value, "words"), "blorp");
        const nlohmann::json* labels = SafeJSON::member(entry, "labels");
        // An absent format is an empty optional, which never equals a string. JSON arrays compare
        // in order, so the same two labels the other way round would fail too.
        windowsFormat = SafeJSON::asString(SafeJSON::member(*file.value, "format")) ==
                            std::string(LearnedFilter::format) &&
                        entry && entry->is_object() && labels &&
                        *labels == nlohmann::json::array({"ethnic slur", "vulgar"});
    }
    t.check("learned_filter.json has the Windows format", windowsFormat);

    learned.reset();
    // With an error code, remove() reports a failure there instead of throwing, and a file that is
    // not there is no error.
    std::error_code ec;
    std::filesystem::remove(LearnedFilter::path(), ec);
}

} // namespace

namespace CoreTests {

void textRules(SelfTester& t) {
    t.section("Text rules against the reference implementation");
    // Held in a local for the whole function because arrayAt() hands out references into it.
    const nlohmann::json vectors = t.vectors();
    t.check("vectors present", !vectors.empty());
    vectorChecks(t, vectors);

    t.equal("one name table: hyphen", CharacterNames::speak("-"), std::string("hyphen"));
    t.equal("one name table: open parenthesis", CharacterNames::speak("("), std::string("open parenthesis"));
    t.equal("one name table: backtick", CharacterNames::speak("`"), std::string("backtick"));
    t.equal("echo names punctuation", CharacterNames::echoName(","), std::string("comma"));
    // One input covers both cases: the upper-case A is announced as a capital, the lower-case b is
    // read as plain B, and a double comma stands between them.
    t.equal("spell slowly", CharacterNames::spellSlowly("Ab"), std::string("capital A,, B"));
    // A screen reader reads an ellipsis out as "dot dot dot": spoken texts leave it out.
    t.equal("spoken form drops a trailing ellipsis", Speaker::spokenForm("Looking up garden..."),
            std::string("Looking up garden"));
    // The ellipsis character becomes a comma here because more text follows it; at the end of a
    // text it leaves nothing behind.
    t.equal("spoken form keeps the pause of an inner one", Speaker::spokenForm("dog\u2026 and 1 more"),
            std::string("dog, and 1 more"));

    filterChecks(t);

    // A capital is due after a space, a hyphen and an apostrophe alike.
    t.equal("title case", Profile::titleCase("mary-jane o'neill"), std::string("Mary-Jane O'Neill"));
    t.equal("scramble differs", WordData::scramble("listen") != "listen", true);
    // Three equal letters have no other arrangement, so the word itself must come back. A
    // scrambler that retried until the result differed would never return here.
    t.equal("scramble of aaa", WordData::scramble("aaa"), std::string("aaa"));
    // Both words use the same six letters, e, i, l, n, s and t, once apiece.
    t.check("anagram from the big list is accepted", WordData::shared().isAnagramAnswer("enlist", "listen"));
}

} // namespace CoreTests
