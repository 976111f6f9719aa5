// The lookup service with the network off: built-in words, kind answers, clean results.
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "lookup/LookupText.h"
#include "lookup/WordService.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace CoreTests {

// Uses the shared service throughout. The plain lookups come first, then the cache file is
// replaced with a planted entry, and at the end that file is removed and the service reset.
void wordService(SelfTester& t) {
    t.section("Word service, offline");
    auto& ws = WordService::shared();
    const auto& data = WordData::shared();

    const LookupResult h = ws.lookupSync("happy");
    t.check("happy comes from the bundled data", h.valid && h.source == "offline",
            [&] { return h.source.value_or("nil") + " " + h.error.value_or(""); });
    // Not valid but known is what separates a real word without an entry from a misspelling.
    const LookupResult o = ws.lookupSync("obfuscate");
    t.check("a real word with no entry says so", !o.valid && o.knownWord);
    // Lower-cased first, so that "Error" at the start of a sentence is caught as well.
    t.check("and never says error or a status",
            Unicode::lower(WordService::friendlyError(o)).find("error") == std::string::npos);
    LookupResult zzq;
    zzq.word = "zzq";
    zzq.error = "not_a_word";
    t.equal("friendly not_a_word", WordService::friendlyError(zzq),
            std::string("zzq is not in the dictionary. Check the spelling and try again."));

    if (!data.wholeWordBlock.empty()) {
        const std::string w = *data.wholeWordBlock.begin();
        LookupResult x;
        x.valid = true;
        x.word = "x";
        // The first definition has the listed word in its text, the second only in its example.
        // The first must go entirely, while the second stays and loses just the example.
        x.definitions = {Definition{"noun", "a " + w, "", {}}, Definition{"noun", "fine", "say " + w, {}}};
        x.synonyms = {w, "ok"};
        const LookupResult c = WordService::clean(x);
        // The size test comes first because definitions[0] is read after it.
        t.check("profane definition dropped, example blanked",
                c.definitions.size() == 1 && c.definitions[0].example.empty());
        t.equal("profane synonym dropped", c.synonyms, std::vector<std::string>{"ok"});
    }

    // A set, so a word found in more than one of the three sources is looked up once.
    std::set<std::string> words;
    for (const auto& [word, _] : data.offlineSynonyms)
        words.insert(word);
    for (const auto& [word, _] : data.offlineDefinitions)
        words.insert(word);
    words.insert(data.common250.begin(), data.common250.end());
    std::vector<std::string> bad;
    for (const auto& word : words) {
        const LookupResult r = ws.lookupSync(word, false);
        // Synonyms without a definition count as bad even when no error is set; a result with some
        // other error passes.
        if (r.error == "no_content" || r.error == "inappropriate" ||
            (!r.synonyms.empty() && r.definitions.empty()))
            bad.push_back(word);
    }
    t.check("offline, no synonym, definition or common word is no_content, inappropriate or synonyms-only",
            bad.empty(), [&] {
                std::sort(bad.begin(), bad.end());
                std::string note;
                for (std::size_t i = 0; i < bad.size() && i < 8; ++i)
                    note += (i ? ", " : "") + bad[i];
                return note;
            });

    const LookupResult big = ws.lookupSync("big", false);
    // Checks that there is a definition before reading the first one.
    t.check("big offline: its definition and its synonyms",
            big.valid && !big.definitions.empty() &&
                big.definitions[0].text == "Large in size, amount, or importance." && !big.synonyms.empty());

    // The service is reset on both sides of the write, so the lookup below depends on the planted
    // file and not on the lookups above.
    ws.resetForTest();
    // The entry claims to be valid and carries one synonym but no definition, so it has to be
    // turned down for its content, not for a flag.
    SafeJSON::save({{"zorkle",
                     {{"valid", true},
                      {"word", "zorkle"},
                      {"phonetic", ""},
                      {"definitions", nlohmann::json::array()},
                      {"synonyms", {"pal"}},
                      {"antonyms", nlohmann::json::array()},
                      {"error", nullptr},
                      {"source", "network"}}}},
                   WordService::cachePath());
    ws.resetForTest();
    // Both halves matter: the error must be set, and "pal" must not be handed on along with it.
    const LookupResult z = ws.lookupSync("zorkle", false);
    t.check("a stale synonyms-only cache entry is answered no_content, never shown",
            z.error == "no_content" && z.synonyms.empty(),
            [&] { return z.error.value_or("nil") + " " + SelfTester::plain(z.synonyms); });

    std::error_code ec;
    // Removes the planted entry before the last reset, so that it does not reach later suites.
    std::filesystem::remove(WordService::cachePath(), ec);
    ws.resetForTest();
    // Reuses the first lookup with a phonetic text set by hand, so the stress mark searched for
    // below is certain to be in the input.
    LookupResult phonetic = h;
    phonetic.phonetic = "/ˈhæpi/";
    t.check("IPA is left out of the spoken summary",
            WordService::formatWordInfo(phonetic).find("ˈ") == std::string::npos);
}

} // namespace CoreTests
