#pragma once

#include "lookup/NetOutcome.h"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class SelfTester;

// The lookup service's self-test suites and the doubles they share: a fake
// transport with canned answers per dictionary host, and a fake clock the
// request pacer reads and sleeps on without waiting.
namespace WordsServiceTests {

class FakeNet {
public:
    struct Page {
        std::string wikitext;
    };
    struct Json {
        nlohmann::json value;
    };
    struct Status {
        int code = 404;
        NetOutcome::Headers headers;
    };
    struct Failed {};
    using Answer = std::variant<Page, Json, Status, Failed>;

    Answer wiktionary = Status{};
    Answer dictionaryapi = Status{};
    std::mutex lock;
    std::vector<std::string> calls;
    std::vector<std::string> agents;

    NetOutcome transport(const NetRequest& request);
    // Requests whose URL contains the text; read only after the requests have returned.
    std::vector<std::string> asked(const std::string& text) const;
    void clear();

    static NetOutcome outcome(const Answer& answer);
};

class FakeClock {
public:
    double t = 1000.0;
    std::vector<double> slept;

    double now() const { return t; }
    void sleep(double seconds);
};

// A clean service on the scenario's scratch data folder, with a new fake transport and no spacing.
std::shared_ptr<FakeNet> fresh(SelfTester& t, const std::string& scenario);
// As fresh(t, "pacing"), with a fake clock and the real per-host intervals.
std::pair<std::shared_ptr<FakeNet>, std::shared_ptr<FakeClock>> clocked(SelfTester& t);
// The real clock, sleep and transport back, the network switched off, every cache empty.
void restore();

// The canned answers.
const std::string& ZORK();
const std::string& BLORP();
const std::string& DARNIT();
const std::string& AINT();
const std::string& MIXED();
const std::string& FRENCH_ONLY();
const std::string& MOSTLY();
const std::string& FIRST_INNOCENT();
const std::string& FIRST_OFFENSIVE_MINORITY();
const std::string& INSULTY();
const nlohmann::json& GOOD_DAD();

void parsing(SelfTester& t);
void labels(SelfTester& t);
void lookups(SelfTester& t);
void pacing(SelfTester& t);
void fallback(SelfTester& t);
void review1(SelfTester& t);

// Runs the suites above in order, then restore(); the data-folder override is put back.
void run(SelfTester& t);

} // namespace WordsServiceTests
