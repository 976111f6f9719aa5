/*
 * Lets a game run from start to end inside ordinary function calls, with no event loop or real
 * waiting. Output from the game is appended to lists that suites search afterwards. Callbacks are
 * answered before the method that received them returns, so game code may be re-entered from
 * within its own call.
 */
#include "selftest/TestHost.h"

#include "data/WordData.h"
#include "lookup/LookupResult.h"
#include "lookup/WordService.h"

#include <algorithm>

std::string TestHost::last() const {
    return lines.empty() ? std::string() : lines.back().text;
}

std::vector<std::string> TestHost::all() const {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& line : lines)
        out.push_back(line.text);
    return out;
}

bool TestHost::said(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const Line& line) { return line.text == text; });
}

void TestHost::say(const std::string& text, bool interrupt) {
    lines.push_back({text, interrupt});
}

void TestHost::play(const std::string& sound) {
    sounds.push_back(sound);
}

void TestHost::reportWord(const std::string& word, bool correct) {
    reported.push_back({word, correct});
}

// From 100, a delay of 2 runs its work at 102. Work that asks for another delay nests inside this
// call, and the clock keeps adding up.
void TestHost::after(double seconds, std::function<void()> work) {
    clock += seconds;
    if (work)
        work();
}

void TestHost::confirm(const std::string&, const std::string&, const std::string&,
                       std::function<void(bool)> answer) {
    if (answer)
        answer(true);
}

// The hook runs first, so a suite can change the game or forceValid while the word is still
// undecided. A word missing from the lists gives network when online is set and notAWord
// otherwise; no request is made here.
void TestHost::validateChain(const std::string& word, bool online, std::function<void(Verdict)> verdict) {
    if (beforeVerdict)
        beforeVerdict(word);
    Verdict v = Verdict::notAWord;
    if (forceValid || WordData::shared().isValidWord(word))
        v = Verdict::valid;
    else if (online)
        v = Verdict::network;
    if (verdict)
        verdict(v);
}

// The callback has already run by the time this returns.
void TestHost::lookup(const std::string& word, std::function<void(const LookupResult&)> result) {
    const LookupResult found = WordService::shared().lookupSync(word, true);
    if (result)
        result(found);
}

void TestHost::promptPosted(const std::string&, double) {
    // Never reports the prompt as heard: the game keeps its own estimate.
}

void TestHost::gameEnded(GameEngine&) {
    ended = true;
}
