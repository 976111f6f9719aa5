// The request pacer on a fake clock, the fallback order when hosts are busy, and review 1.
#include "BuildConfig.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/WordData.h"
#include "lookup/NetPacer.h"
#include "lookup/WordService.h"
#include "platform/PlatformWords.h"
#include "platform/Uptime.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsServiceTests.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"
#include "writing/DictionarySearchField.h"
#include "writing/JournalEditorScreen.h"

#include <QFontMetricsF>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <semaphore>
#include <thread>

using nlohmann::json;

namespace WordsServiceTests {

namespace {
WordService& ws() {
    return WordService::shared();
}
NetPacer& pacer() {
    return NetPacer::shared();
}
} // namespace

// Each block that needs a fake clock calls clocked() for itself, so its logs, clock and backoff
// start clean. Time moves only when the pacer sleeps or a test adds to clock->t, which is why the
// waits can be compared exactly.
void pacing(SelfTester& t) {
    t.section("Pacing and backoff (FEEDBACK-FIXES 7)");
    const std::string API = NetPacer::dictionaryAPIHost();
    const std::string WIKT = NetPacer::wiktionaryHost();
    const std::string apiURL = "https://" + API + "/api/v2/entries/en/x";
    const std::string wiktURL = "https://" + WIKT + "/w/rest.php/v1/page/x";
    const auto apiRequest = [&] { return pacer().open(apiURL, 5); };
    const auto wiktRequest = [&] { return pacer().open(wiktURL, 5); };
    // Builds a header map with one entry. The name is in lower case, as in the other canned
    // answers.
    const auto retry = [](const std::string& v) { return NetOutcome::Headers{{"retry-after", v}}; };

    t.equal("the User-Agent is generic", NetPacer::userAgent(),
            std::string("Tarvelo/1.1 (") + build_config::userAgentContact + ")");
    const auto hosts = NetPacer::hosts();
    // The host values are the seconds between requests, so 10 divided by one is the number of
    // requests in ten seconds. A spacing of 1.0 gives 10, which is within the 12 allowed.
    t.check("the numbers stay under the measured limit", hosts.at(API) >= 1.0 && 10 / hosts.at(API) <= 12 &&
                                                             NetPacer::maxQueueWait <= 5 &&
                                                             hosts.at(WIKT) == 0.5);

    {
        auto [net, clock] = clocked(t);
        net->dictionaryapi = FakeNet::Json{json::array()};
        net->wiktionary = FakeNet::Json{{{"source", ""}}};
        // The first request to each host goes out at once. The second to dictionaryapi.dev waits
        // 1.0 s and the second to Wiktionary 0.5 s, so two sleeps are logged for four requests. A
        // queue shared by both hosts would log more.
        apiRequest();
        apiRequest();
        wiktRequest();
        wiktRequest();
        t.equal("requests to one host are spaced; the other host does not wait", clock->slept,
                std::vector<double>{1.0, 0.5});
        t.equal("every request carries the User-Agent", net->agents,
                std::vector<std::string>(4, NetPacer::userAgent()));
    }
    {
        auto [net, clock] = clocked(t);
        // Puts the host's next free slot 30 s ahead, far beyond the longest queue wait, which was
        // checked above to be at most 5 s. The request must return without sleeping and without
        // reaching the network.
        pacer().state(API)->nextStart = clock->t + 30;
        const auto outcome = apiRequest();
        t.check("a request that would queue too long gives up at once",
                outcome.kind == NetOutcome::Kind::pacedOut && net->calls.empty() && clock->slept.empty());
        // Being paced out comes from our own queue, not from the server, so it must not count as
        // trouble with the host.
        t.equal("paced out starts no backoff", pacer().backingOff(API), 0.0);
    }
    {
        auto [net, clock] = clocked(t);
        net->dictionaryapi = FakeNet::Status{429, retry("10")};
        apiRequest();
        // Exactly 10.0, because nothing has moved the fake clock since the answer came.
        t.equal("a 429 backs off for the server's Retry-After", pacer().backingOff(API), 10.0);
        // The log still holds just the first request, so the second was turned away before the
        // transport was called.
        const auto second = apiRequest();
        t.check("nothing is sent while backing off",
                second.kind == NetOutcome::Kind::backingOff && net->calls.size() == 1);
        // Takes the clock just past the 10 s backoff. Any less than that and the next request
        // would be refused unsent, and no success could be recorded.
        clock->t += 10.5;
        net->dictionaryapi = FakeNet::Json{json::array()};
        apiRequest();
        t.equal("a success clears the backoff", pacer().backingOff(API), 0.0);
    }
    {
        auto [net, clock] = clocked(t);
        std::vector<double> waits;
        // The header says 10 each time, but the wait doubles with the streak: 10, then 20, then
        // 40.
        for (int i = 0; i < 3; ++i) {
            const auto h = retry("10");
            waits.push_back(pacer().noteRateLimited(API, &h));
        }
        t.equal("repeated 429s back off longer", waits, std::vector<double>{10, 20, 40});
        // Ends the streak of three first, so that the next value is the plain default and not a
        // lengthened one.
        pacer().noteSuccess(API);
        t.equal("no Retry-After: 30 s", pacer().noteRateLimited(API, nullptr), 30.0);
        const auto high = retry("86400");
        t.equal("Retry-After is clamped high", pacer().noteRateLimited(WIKT, &high), 300.0);
        // Each value is tried with the streak cleared, so the number returned comes from the
        // header alone and not from doubling.
        pacer().noteSuccess(WIKT);
        const auto low = retry("0");
        t.equal("and low", pacer().noteRateLimited(WIKT, &low), 5.0);
        pacer().noteSuccess(WIKT);
        // A date is not a number of seconds, so the answer is the same 30 s as with no header at
        // all.
        const auto date = retry("Wed, 21 Oct 2026 07:28:00 GMT");
        t.equal("an HTTP date is ignored", pacer().noteRateLimited(WIKT, &date), 30.0);
    }
    {
        auto [net, clock] = clocked(t);
        // No Retry-After here, yet the wait is 300 s and not the 30 s a bare 429 gets: the two
        // kinds of failure have separate defaults.
        net->dictionaryapi = FakeNet::Status{503, {}};
        apiRequest();
        t.equal("a server error still backs off five minutes", pacer().backingOff(API), 300.0);
        t.equal("one host's trouble is not the other's", pacer().backingOff(WIKT), 0.0);
        net->wiktionary = FakeNet::Status{404, {}};
        const auto h = retry("10");
        pacer().noteRateLimited(WIKT, &h);
        // One second past the 10 s backoff, so the request is really sent and the 404 can be
        // received.
        clock->t += 11;
        wiktRequest();
        // The order matters. backingOff() is read first, since noteRateLimited() on the right
        // starts a new backoff. Getting 30 and not a longer wait shows that the earlier 429 no
        // longer counts.
        t.check("a 404 counts as success and clears the streak",
                pacer().backingOff(WIKT) == 0 && pacer().noteRateLimited(WIKT, nullptr) == 30);
    }
    {
        auto [net, clock] = clocked(t);
        const auto h = retry("10");
        pacer().noteRateLimited(API, &h);
        // With the host backing off, the verdict is network, meaning the word could not be
        // checked. It must not come out as a wrong word, and no request may be sent to find out.
        t.check("Word Chain shares the dictionary's backoff",
                ws().validateChainWordSync("qzxv", true) == WordService::ChainVerdict::network &&
                    net->calls.empty());
        t.check("the bundled list answers first, with no request",
                ws().validateChainWordSync("cat", true) == WordService::ChainVerdict::valid &&
                    net->calls.empty());
    }
    {
        // Uses fresh() and not clocked(), because this block needs real threads and real time. The
        // pacer's sleep does nothing here, so spacing cannot be what keeps the two requests apart.
        fresh(t, "inflight");
        // s1 says that the first request is inside the transport and s2 lets it finish. The waits
        // on both have time limits, so a pacer that misbehaves gives a wrong event list and not a
        // hang.
        std::binary_semaphore s1{0}, s2{0};
        std::mutex lock;
        std::vector<std::string> events;
        bool first = true;
        // Captures this frame's locals by reference, so the pacer must not be used after this
        // block until fresh() or restore() installs another transport.
        pacer().setTransport([&](const NetRequest&) {
            bool wasFirst;
            {
                // Held just long enough to log the start. Waiting for s2 with the lock held would
                // stop an overlapping request from logging its own start, and the overlap would go
                // unseen.
                std::lock_guard g(lock);
                events.push_back("start");
                wasFirst = first;
                first = false;
            }
            if (wasFirst) {
                s1.release();
                (void)s2.try_acquire_for(std::chrono::seconds(2));
            }
            {
                std::lock_guard g(lock);
                events.push_back("end");
            }
            return NetOutcome::http(200, {}, "[]");
        });
        // Two requests on other threads; the group is the count of those still running.
        auto group = std::make_shared<std::atomic<int>>(2);
        // group is captured by value, so each detached thread keeps the counter alive itself.
        // Lowering it is the last thing the thread does, after its last use of the other locals.
        std::thread([&, group] {
            apiRequest();
            --*group;
        }).detach();
        (void)s1.try_acquire_for(std::chrono::seconds(2));
        std::thread([&, group] {
            apiRequest();
            --*group;
        }).detach();
        // Gives the second thread time to reach the pacer while the first request is still held.
        // If both could run together, the list would begin with "start", "start".
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s2.release();
        // Three seconds of real time, longer than the two the first request can spend waiting for
        // s2.
        const double deadline = platform::uptime() + 3;
        while (*group > 0 && platform::uptime() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> got;
        {
            std::lock_guard g(lock);
            got = events;
        }
        t.equal("a request waits while another is in flight", got,
                std::vector<std::string>{"start", "end", "start", "end"});
        // The threads above use this frame's locals: never leave while one still runs.
        while (*group > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Each scenario sets what the two hosts answer and checks which source wins. Together they give
// the order: Wiktionary, dictionaryapi.dev, then the old cache entry or the bundled definition,
// and the busy sentence when none of these can help.
void fallback(SelfTester& t) {
    t.section("Busy only when nothing can answer (FEEDBACK-FIXES 6)");
    const auto status = [](int code) { return FakeNet::Status{code, {}}; };

    auto net = fresh(t, "fb1");
    net->wiktionary = FakeNet::Page{ZORK()};
    net->dictionaryapi = FakeNet::Status{429, {{"retry-after", "10"}}};
    LookupResult r = ws().lookupSync("zork");
    t.check("Wiktionary answers while dictionaryapi.dev is busy", r.valid && r.source == "wiktionary");

    net = fresh(t, "fb2");
    net->wiktionary = status(429);
    // Wiktionary could not say whether the word has labels, so the answer is used but
    // labelsChecked stays false.
    net->dictionaryapi = FakeNet::Json{GOOD_DAD()};
    r = ws().lookupSync("plainword");
    t.check("dictionaryapi.dev answers while Wiktionary is busy", r.valid && r.source == "dictionaryapi");
    t.check("and it is checked again next time", !r.labelsChecked);
    // Searches the whole result as lower-case text, so the word would be found in whichever field
    // it turned up. The lambda takes unsigned char because tolower() is undefined for negative
    // values other than EOF.
    std::string record = r.dictionary().dump(-1, ' ', false, json::error_handler_t::replace);
    std::transform(record.begin(), record.end(), record.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    t.check("busy is not mentioned", record.find("busy") == std::string::npos);

    net = fresh(t, "fb3");
    net->wiktionary = FakeNet::Page{ZORK()};
    net->dictionaryapi = status(404);
    t.check("a word only Wiktionary knows is found", ws().lookupSync("zork").valid);

    net = fresh(t, "fb4");
    net->wiktionary = status(429);
    net->dictionaryapi = status(429);
    std::string w = "thimble";
    // The sentence needs a word that is in the bundled list but has no bundled definition, since a
    // definition would be given instead of the busy message, as fb5 shows. The first candidate
    // that fits is taken, so a change to the word data need not break this check.
    for (const char* candidate : {"thimble", "marmalade", "abacus", "zeppelin"})
        if (WordData::shared().isKnown(candidate) &&
            !WordData::shared().offlineDefinitions.count(candidate)) {
            w = candidate;
            break;
        }
    t.equal(
        "busy is said only when nothing can answer", WordService::friendlyError(ws().lookupSync(w)),
        w + " is a real word, but I cannot look up its meaning. The dictionary service is busy right now. "
            "Please try again in a few minutes.");
    // Relies on the lookup just above, which met a 429 from both hosts. A fresh() in between would
    // reset the pacer.
    t.check("network_available is false only when both hosts back off", !WordService::networkAvailable());

    net = fresh(t, "fb5");
    net->wiktionary = status(503);
    net->dictionaryapi = status(429);
    r = ws().lookupSync("happy");
    t.check("an offline definition beats busy", r.valid && r.source == "offline");

    net = fresh(t, "fb6");
    // Like the old entry in lookups(), this one has no schema and no labels_checked, so a new
    // answer is wanted. With both hosts busy there is none, and the old text is read without
    // labels.
    ws().seedDisk(
        "oldword",
        {{"valid", true},
         {"word", "oldword"},
         {"phonetic", ""},
         {"definitions",
          json::array({{{"part_of_speech", "noun"}, {"definition", "Kept from before."}, {"example", ""}}})},
         {"synonyms", json::array()},
         {"antonyms", json::array()},
         {"error", nullptr}});
    net->wiktionary = status(429);
    net->dictionaryapi = status(429);
    r = ws().lookupSync("oldword");
    t.check("an old cached answer beats busy",
            r.valid && r.source == "cache" && !r.definitions.empty() && r.definitions[0].labels.empty());

    net = fresh(t, "fb7");
    const NetOutcome::Headers h{{"retry-after", "10"}};
    // Starts the backoff directly, without a request, so the log stays empty of this host unless
    // the lookup asks it. The good answer set below would make the result valid if it were used.
    pacer().noteRateLimited(NetPacer::dictionaryAPIHost(), &h);
    net->dictionaryapi = FakeNet::Json{GOOD_DAD()};
    r = ws().lookupSync("nowhere");
    t.check("dictionaryapi.dev is not asked while it backs off",
            net->asked("dictionaryapi").empty() && !r.valid);

    net = fresh(t, "fb8");
    WordService::cacheLimit = 10;
    net->wiktionary = FakeNet::Page{ZORK()};
    // Twelve different words against a limit of ten, so at least two must have been dropped by the
    // end. Memory is cleared before each lookup so that the entries on disk are what counts.
    for (char c : std::string("abcdefghijkl")) {
        ws().clearMemoryCache();
        ws().lookupSync(std::string("zork") + c);
    }
    const auto entries = ws().diskSnapshot().size();
    t.check("the cache is capped", entries < 11, [&] { return std::to_string(entries); });
    // The limit is static and shared by all suites, so it must not stay at 10.
    WordService::cacheLimit = 2000;
}

namespace {

// Marked valid with its labels checked, so the cache holds it as a settled answer and not as one
// to look up again.
LookupResult entry(const std::string& word) {
    LookupResult r;
    r.valid = true;
    r.word = word;
    r.definitions.push_back(Definition{"noun", "A " + word + ".", "", {}});
    r.source = "wiktionary";
    r.labelsChecked = true;
    return r;
}

// Turns each digit into a letter, 0 to a and 9 to j, so different numbers give different words
// made of letters only: 0 gives "zzlearna" and 198 gives "zzlearnbji".
std::string token(int n) {
    std::string out = "zzlearn";
    for (char d : std::to_string(n))
        out += static_cast<char>('a' + (d - '0'));
    return out;
}

} // namespace

void review1(SelfTester& t) {
    t.section("Review 1: offline words, the cache, the field");
    fresh(t, "review1");
    // Has to come after fresh(), which allows the network.
    ws().networkAllowed = false;
    const auto& data = WordData::shared();
    // The checks below rest on this bundled data, so a gap in it is reported here first and not as
    // a puzzling failure in the lookup.
    t.check("big has a bundled definition and synonyms (revision 2)",
            data.offlineSynonyms.count("big") && data.offlineDefinitions.count("big"));
    const auto hasDefinition = [](const std::optional<LookupResult>& r) {
        return r && !r->definitions.empty();
    };
    t.check("so big has an offline result with a definition",
            hasDefinition(WordService::offlineResult("big")));
    t.check("happy (with a definition) still has one", hasDefinition(WordService::offlineResult("happy")));
    const LookupResult big = ws().lookupSync("big");
    const std::string spoken = WordService::formatWordInfo(big);
    t.check("offline, big reads its definition",
            big.valid && spoken.find("Large in size, amount, or importance.") != std::string::npos,
            [&] { return spoken; });
    t.check("and never 'suitable to read out'", spoken.find("suitable") == std::string::npos);
    for (const char* word : {"good", "fast", "walk", "interesting"})
        t.check(std::string(word) + " offline is not called unsuitable",
                WordService::friendlyError(ws().lookupSync(word)).find("suitable") == std::string::npos);

    // Has synonyms but never had a definition. clean() must drop the synonyms and set no error,
    // because no_content is kept for results whose definitions were taken out, as with y below.
    LookupResult x;
    x.valid = true;
    x.word = "big";
    x.synonyms = {"large", "huge"};
    const LookupResult cx = ws().clean(x);
    t.check("clean() of a result that never had a definition is not no_content",
            !cx.valid && !cx.error && cx.synonyms.empty());
    t.check("the spoken summary of it reads no synonyms",
            WordService::formatWordInfo(x).find("Synonyms") == std::string::npos);
    // Takes its blocked word from the loaded data, so an empty list has to be skipped: begin() of
    // an empty set must not be dereferenced.
    if (!data.wholeWordBlock.empty()) {
        LookupResult y;
        y.valid = true;
        y.word = "x";
        y.definitions.push_back(Definition{"noun", "a " + *data.wholeWordBlock.begin(), "", {}});
        // Harmless in itself, so if it disappears, that is because its definition did and not
        // because of its own wording.
        y.synonyms = {"fine"};
        const LookupResult cy = ws().clean(y);
        t.check("clean() that removed a definition is no_content, with no orphan synonyms",
                cy.error == "no_content" && cy.synonyms.empty());
    }
    std::vector<WordService::RawDefinition> raw;
    // Twice as many as are kept, each with different text, so merging duplicates cannot explain
    // the drop to 40.
    for (int i = 1; i <= 80; ++i)
        raw.push_back({Definition{"verb", "Meaning " + std::to_string(i) + ".", "", {}}, {}, {}});
    LookupResult run;
    run.valid = true;
    run.word = "run";
    t.equal("dictionaryapi.dev keeps 40 definitions",
            ws().cleanDictionaryAPI(run, raw, {}).definitions.size(), std::size_t(40));

    fresh(t, "review1-order");
    WordService::cacheLimit = 4;
    // Storing delta again moves it from first to last. The expected order is deliberately not
    // alphabetical, because a plain nlohmann object sorts its keys and would give alpha, bravo,
    // charlie, delta after a reload.
    for (const char* word : {"delta", "alpha", "charlie", "bravo", "delta"})
        ws().putForTest(word, entry(word));
    ws().dropMemoryForTest();
    t.equal("insertion order survives a relaunch", ws().diskOrderForTest(),
            std::vector<std::string>{"alpha", "charlie", "bravo", "delta"});
    // The fifth word goes over the limit of 4. The trim leaves two entries, not four: alpha,
    // charlie and bravo go as the oldest, while delta survives because it was stored again.
    ws().putForTest("echo", entry("echo"));
    std::set<std::string> keys;
    const json snapshot = ws().diskSnapshot();
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        keys.insert(it.key());
    t.equal("over the cap, the oldest go", keys, std::set<std::string>{"delta", "echo"});
    WordService::cacheLimit = 2000;

    fresh(t, "review1-learned");
    {
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        for (int k = 0; k < 8; ++k)
            workers.emplace_back([&] {
                // The shared counter hands each number below 200 to exactly one of the eight
                // threads. Even numbers learn a word and odd ones look up the word of the number
                // before, so reads and writes of the same word can meet.
                for (int i; (i = next++) < 200;) {
                    if (i % 2 == 1)
                        ContentFilter::containsProfanity(token(i - 1));
                    else
                        ContentFilter::learnBlockedWords({token(i)});
                }
            });
        for (auto& w : workers)
            w.join();
        const auto learned = ContentFilter::learned();
        // Checks the lowest and highest even numbers, the first and last words handed out for
        // learning.
        t.check("the learned set is safe across threads",
                learned.count(token(0)) && learned.count(token(198)));
    }
    // Empties the filter, then writes the file by hand without going through learnBlockedWords().
    // The word is therefore known only on disk, and containsProfanity() has to load it without
    // another call to prompt it.
    LearnedFilter::shared().reset();
    SafeJSON::save({{"format", LearnedFilter::format},
                    {"version", 1},
                    {"words", {{"blorpo", {{"labels", {"vulgar"}}}}}}},
                   LearnedFilter::path());
    t.check("containsProfanity loads the learned list itself (spell-check suggestions)",
            ContentFilter::containsProfanity("blorpo"));
    LearnedFilter::shared().reset();

    DictionarySearchField field;
    field.setFrame(true);
    for (const int size : {20, 26, 32, 40}) {
        QFont font = field.font();
        font.setPixelSize(size);
        field.setFont(font);
        field.updateGeometry();
        // The sample has a capital and letters that reach below the line, so it spans the full
        // height. Rounding up keeps a fraction of a pixel from being cut off.
        const int needed =
            static_cast<int>(std::ceil(QFontMetricsF(font).boundingRect(QStringLiteral("Mgjy")).height()));
        const int height = field.sizeHint().height();
        t.check("the search field is tall enough for " + std::to_string(size) + " pt text", needed <= height,
                [&] { return std::to_string(height) + " < " + std::to_string(needed); });
    }
    field.markAsSearchField();
    t.check("the search field reads as a search field", field.isMarkedAsSearchField());
    // The expected text uses the platform's own key name, so the check holds on each platform.
    t.equal("the editor footer says " + std::string(PlatformWords::commandKey) + "+Colon",
            JournalEditorScreen::footerKey(Command::checkSpelling),
            std::string(PlatformWords::commandKey) + "+Colon");

    // Needed again although it was set at the start, because each later fresh() in this function
    // allowed the network once more.
    ws().networkAllowed = false;
}

} // namespace WordsServiceTests
