#pragma once

#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The user's feedback: one record per message, kept in a queue file in the
// data folder until the maker's feedback host has taken it, and sent oldest
// first. Nothing is sent that the user did not choose to send, and nothing is
// attached but the record itself: no journal, scores, lookups or crash log.
//
// The queue lives in its file, so records written in one run go out in a
// later one. Every change of the file happens under one lock and only one
// flush runs at a time; a sent record is removed from the file as it is then,
// so a record added meanwhile is never lost and none is sent twice.
namespace Feedback {

// (key, label) in the order of the panel's pop-up.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 7> types{{
    {"bug", "Bug - something is broken or wrong"},
    {"accessibility", "Accessibility problem - hard to use with my setup"},
    {"speech", "Speech problem - wrong voice, silence, or bad pronunciation"},
    {"confusing", "Confusing - I could not work out what to do"},
    {"feature", "Feature request - something you would like added"},
    {"praise", "Praise - something that works well"},
    {"other", "Something else"},
}};

inline constexpr std::string_view queueFile = "feedback_queue.json";
inline constexpr std::string_view installFile = "install_id.json";

// How the window looks, as the diagnostics report it. The window layer
// installs the real source; until then the settings' own scheme is reported.
struct Look {
    std::string schemeKey;
    bool highContrast = false;
    bool animations = true;
};
void useLook(std::function<Look()> source);

// The anonymous install identifier: eight hex digits, made once per data folder.
std::string installID();
// "Linux " and the kernel's version as three numbers ("Linux 6.1.0"), no build suffix.
std::string platformLine();
// The ten diagnostics values, read now.
nlohmann::json diagnostics();
// One record; stores nothing except a first install identifier.
nlohmann::json build(std::string_view type, std::string_view message);
// The sentence read to the user before anything is sent.
std::string readBack(const nlohmann::json& record);

// Appends a record to the queue file. False when it could not be stored (the
// file cannot be read or written); a queue file that is not a list of records
// is kept aside first, never overwritten.
bool record(const nlohmann::json& record);
// The queued records, oldest first.
nlohmann::json queue();

struct Counts {
    int sent = 0;   // records delivered
    int queued = 0; // records still waiting in the file
};
// Sends queued records oldest first until one fails. Blocks (up to the
// request time-out per record); never call it on the main thread.
Counts flush();
// Starts a flush in the background when anything is queued.
void flushInBackground();
// At quit: a flush under way stops before its next record, so the program
// never waits on a slow host for more than the one record already on its way.
void stopSending();

struct Submitted {
    // Records delivered since this one was queued (its own included when it went).
    int sent = 0;
    int queued = 0;
    // False when the record could not be written to the queue file: it was
    // then tried once directly, and is gone unless sent.
    bool stored = true;
    // What was wrong with the queue file, when something was (which file and why).
    std::optional<std::string> problem;
};
// Queues a new record, sends in the background, and answers on the main queue.
void submit(std::string_view type, std::string_view message, std::function<void(Submitted)> completion);

// Where records are posted: the configured HTTPS address; a test build may be
// pointed at plain HTTP on this machine (TARVELO_TEST_FEEDBACK_URL).
// Empty when a test address was given that may not be used.
std::string endpoint();
// The whole exchange of one post must end within this time.
inline double requestTimeout = 20;

} // namespace Feedback
