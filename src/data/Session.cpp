/*
 * Tracks the words, games and play time of this run beside lifetime totals and word lists stored
 * as one JSON object. load() fills the lifetime part, the recording methods update it and call
 * save(), and statsText() turns it into a report. Words are lowercased both on loading and on
 * entry, so plain equality is enough to find repeats. The lists of this run and the set of games
 * played stay in memory and start empty with each new object. canSave, set by load(), stops every
 * write while it is false, though the values in memory still change.
 */
#include "data/Session.h"

#include "data/C.h"
#include "data/Dates.h"
#include "data/Durations.h"
#include "data/Numbers.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "platform/Uptime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Numbers::decimal;
using Numbers::fixed;
using Numbers::saturatingAdd;

// Takes the list by value and edits that copy. Stored words must have the same form as
// Unicode::lower() gives new ones, or searches would miss them and add duplicates.
std::vector<std::string> lowered(std::vector<std::string> words) {
    for (auto& w : words)
        w = Unicode::lower(w);
    return words;
}

} // namespace

// Play time runs from construction, not from load().
Session::Session()
    : sessionStart(platform::uptime()) {}

std::string Session::path() {
    return Paths::file(Paths::sessionFile);
}

// Replaces the lifetime values with those in the file. If no object could be read, it returns
// early and the fields keep what they held.
void Session::load() {
    LoadResult result =
        SafeJSON::loadObject(path(), "Saved progress was in an unexpected format and was not used.");
    loadError = result.error;
    canSave = result.canSave;
    if (!result.value)
        return;
    const nlohmann::json& d = *result.value;
    // Entries outside the known list are set aside here, and save() uses them as its starting
    // point.
    unknown = SafeJSON::unknownEntries(d, {known.begin(), known.end()});
    // Missing or unusable numbers count as 0, so one bad entry does not spoil the rest.
    auto integer = [&](std::string_view key) {
        return SafeJSON::asInt(SafeJSON::member(d, key)).value_or(0);
    };
    totalWords = integer("total_words");
    totalCorrect = integer("total_correct");
    bestStreak = integer("best_streak");
    bestWPM = SafeJSON::asDouble(SafeJSON::member(d, "best_wpm")).value_or(0);
    lessonsCompleted = integer("lessons_completed");
    bestChain = integer("best_chain");
    dictionaryLookups = integer("dictionary_lookups");
    totalSessionTime = integer("total_session_time");
    achievements = SafeJSON::stringList(SafeJSON::member(d, "achievements"));
    customWords = lowered(SafeJSON::stringList(SafeJSON::member(d, "custom_words")));
    wordsMissed = lowered(SafeJSON::stringList(SafeJSON::member(d, "words_missed")));
    wordHistory = lowered(SafeJSON::stringList(SafeJSON::member(d, "word_history")));
}

bool Session::save() {
    if (!canSave)
        return false;
    nlohmann::json d = unknown.is_object() ? unknown : nlohmann::json::object();
    d["version"] = 1;
    d["total_words"] = totalWords;
    d["total_correct"] = totalCorrect;
    d["best_streak"] = bestStreak;
    d["best_wpm"] = bestWPM;
    d["lessons_completed"] = lessonsCompleted;
    d["best_chain"] = bestChain;
    d["dictionary_lookups"] = dictionaryLookups;
    d["total_session_time"] = totalSessionTime;
    d["achievements"] = achievements;
    d["custom_words"] = customWords;
    // Written fresh on each save and not read by load(); it is in the known list so that an old
    // stamp is not carried along as foreign data.
    d["last_played"] = Dates::localStamp();
    d["words_missed"] = wordsMissed;
    d["word_history"] = wordHistory;
    return SafeJSON::save(d, path()).ok;
}

// Whole seconds since the last start, with the fraction cut off: 59.9 gives 59. A difference that
// is not positive gives 0.
std::int64_t Session::sessionSeconds() const {
    const double elapsed = platform::uptime() - sessionStart;
    return elapsed > 0 ? static_cast<std::int64_t>(elapsed) : 0;
}

// Moves the elapsed time into the lifetime total and saves.
void Session::endSession() {
    const double now = platform::uptime();
    const double elapsed = now - sessionStart;
    totalSessionTime = saturatingAdd(totalSessionTime, elapsed > 0 ? static_cast<std::int64_t>(elapsed) : 0);
    // Restarting the clock at the same reading keeps a second call from adding the same time
    // twice, and keeps statsText() from counting it again through sessionSeconds().
    sessionStart = now;
    save();
}

// Records one answered word in the lists of this run, the lifetime totals and the history. A right
// answer does not take the word off the missed list; mastered() and removeMissedWord() do that.
void Session::addWord(std::string_view word, bool correct) {
    const std::string w = Unicode::lower(word);
    if (w.empty())
        return;
    // Repeats are kept here and in wordsCorrect, because sessionAccuracy() compares the lengths of
    // the two lists.
    wordsEncountered.push_back(w);
    totalWords = saturatingAdd(totalWords, 1);
    if (correct) {
        wordsCorrect.push_back(w);
        totalCorrect = saturatingAdd(totalCorrect, 1);
    } else if (std::find(wordsMissed.begin(), wordsMissed.end(), w) == wordsMissed.end()) {
        wordsMissed.push_back(w);
    }
    // Removing the word before putting it in front keeps the history free of repeats with the
    // newest first: a, b, c followed by c becomes c, a, b. Cutting at the end therefore drops the
    // oldest word.
    std::erase(wordHistory, w);
    wordHistory.insert(wordHistory.begin(), w);
    if (wordHistory.size() > historyLimit)
        wordHistory.resize(historyLimit);
    save();
}

// Takes a word off the missed list. A word that is not on it causes no write.
void Session::mastered(std::string_view word) {
    const std::string w = Unicode::lower(word);
    const auto it = std::find(wordsMissed.begin(), wordsMissed.end(), w);
    if (it == wordsMissed.end())
        return;
    wordsMissed.erase(it);
    save();
}

// Percentage for this run only: 3 right out of 4 words give 75, and no words give 0.
double Session::sessionAccuracy() const {
    if (wordsEncountered.empty())
        return 0;
    return static_cast<double>(wordsCorrect.size()) / static_cast<double>(wordsEncountered.size()) * 100;
}

// Returns true only if the word was added; an empty word or one already listed, in whatever case
// it was typed, changes nothing.
bool Session::addCustomWord(std::string_view word) {
    const std::string w = Unicode::lower(word);
    // An empty practice word would be a silent, unanswerable round.
    if (w.empty() || std::find(customWords.begin(), customWords.end(), w) != customWords.end())
        return false;
    customWords.push_back(w);
    save();
    return true;
}

// Saves even when no entry matched.
void Session::removeCustomWord(std::string_view word) {
    std::erase(customWords, Unicode::lower(word));
    save();
}

void Session::removeMissedWord(std::string_view word) {
    std::erase(wordsMissed, Unicode::lower(word));
    save();
}

// The set ignores repeats, so replaying a game does not help allGamesPlayed(). Nothing is saved,
// as this counts for the current run alone.
void Session::recordGamePlayed(std::string_view gameKey) {
    gamesPlayedThisSession.insert(std::string(gameKey));
}

bool Session::allGamesPlayed() const {
    return std::all_of(C::gameKeys.begin(), C::gameKeys.end(), [&](std::string_view key) {
        return gamesPlayedThisSession.contains(std::string(key));
    });
}

void Session::updateStreak(std::int64_t streak) {
    if (streak <= bestStreak)
        return;
    bestStreak = streak;
    save();
}

// Returns true only for a new best, and an equal speed is not one.
bool Session::updateWPM(double wpm) {
    // Written as a negated comparison so that NaN is turned away too; with wpm <= bestWPM it would
    // pass and be stored.
    if (!(wpm > bestWPM))
        return false;
    bestWPM = wpm;
    save();
    return true;
}

void Session::updateChain(std::int64_t chain) {
    if (chain <= bestChain)
        return;
    bestChain = chain;
    save();
}

void Session::incrementLessons() {
    lessonsCompleted = saturatingAdd(lessonsCompleted, 1);
    save();
}

// A count of zero or less is ignored, so the total cannot go down.
void Session::incrementLookups(std::int64_t count) {
    if (count <= 0)
        return;
    dictionaryLookups = saturatingAdd(dictionaryLookups, count);
    save();
}

// Returns true only the first time a key is unlocked, so a caller can tell a new achievement from
// a repeated one.
bool Session::unlock(std::string_view key) {
    if (std::find(achievements.begin(), achievements.end(), key) != achievements.end())
        return false;
    achievements.emplace_back(key);
    save();
    return true;
}

// Resets the lifetime counts, the achievements and the lists of this run. Custom words and the
// total play time are kept, and the session clock runs on.
void Session::clearProgress() {
    totalWords = 0;
    totalCorrect = 0;
    bestStreak = 0;
    bestWPM = 0;
    lessonsCompleted = 0;
    bestChain = 0;
    dictionaryLookups = 0;
    achievements.clear();
    wordsMissed.clear();
    wordHistory.clear();
    wordsEncountered.clear();
    wordsCorrect.clear();
    gamesPlayedThisSession.clear();
    // Clear All is the user's explicit wish: it replaces even a file that failed to open.
    canSave = true;
    save();
}

std::string Session::statsText(std::int64_t lessonsDone) const {
    return statsText(lessonsDone, static_cast<std::int64_t>(WordData::shared().achievements.size()));
}

// Builds the report as plain text from the values in memory, without saving. The lesson count
// comes from the caller and not from lessonsCompleted.
std::string Session::statsText(std::int64_t lessonsDone, std::int64_t achievementTotal) const {
    // Lifetime accuracy, unlike sessionAccuracy(); the test for zero words avoids dividing by
    // zero.
    const double accuracy =
        totalWords == 0 ? 0 : static_cast<double>(totalCorrect) / static_cast<double>(totalWords) * 100;
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };
    line("");
    line("Tarvelo - My Statistics");
    line(std::string(42, '='));
    line("Generated: " + Dates::format(std::chrono::system_clock::now(), "yyyy-MM-dd HH:mm"));
    line("");
    line("OVERALL STATS");
    // Each dashed rule is as long as the heading above it, so a changed heading needs a new number
    // here.
    line(std::string(13, '-'));
    line("Total Words Typed: " + decimal(totalWords));
    line("Total Correct: " + decimal(totalCorrect));
    line("Accuracy: " + fixed(accuracy, 1) + "%");
    line("Best Streak: " + decimal(bestStreak) + " in a row");
    line("");
    line("TYPING STATS");
    line(std::string(12, '-'));
    line("Best WPM: " + fixed(bestWPM, 0) + " words per minute");
    line("Typing Lessons Completed: " + decimal(lessonsDone) + "/50");
    line("");
    line("GAME STATS");
    line(std::string(10, '-'));
    line("Best Word Chain: " + decimal(bestChain) + " words");
    line("Dictionary Lookups: " + decimal(dictionaryLookups));
    line("");
    line("TIME PLAYED");
    line(std::string(11, '-'));
    // The stored total lacks the time since the last endSession(), so the running seconds are
    // added for display without changing the total.
    line("Total Time: " + Durations::format(saturatingAdd(totalSessionTime, sessionSeconds())));
    line("");
    line("ACHIEVEMENTS");
    line(std::string(12, '-'));
    line("Unlocked: " + decimal(static_cast<std::int64_t>(achievements.size())) + "/" +
         decimal(achievementTotal));
    return out;
}
