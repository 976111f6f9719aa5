/*
 * Runs and scores the word test without a clock or screen of its own. start() draws the first
 * word, and each submit() grades the typed text against the current word and then draws the next,
 * so start() has to come first. The counters filled there feed wpm() and accuracy(), which
 * results() puts into words. Sounds and speech are returned as outputs for the caller to perform.
 */
#include "typing/SpeedTestRun.h"

#include "data/Unicode.h"
#include "data/WordData.h"
#include "speech/CharacterNames.h"
#include "speech/Spelling.h"
#include "typing/RandomPick.h"
#include "typing/TypingText.h"

#include <algorithm>

SpeedTestRun::SpeedTestRun(std::int64_t duration)
    : duration(duration)
    , draw([] {
        // An empty word list falls back to a fixed word, since there would be no element to pick.
        const auto& words = WordData::shared().common250;
        return words.empty() ? std::string("the") : RandomPick::element(words);
    }) {}

// Five correct characters count as one word, over the full test length and not the time used so
// far. 200 correct characters in 60 seconds give 200 / 5 / 1 = 40; in 30 seconds they give 80. The
// result is capped at 250.
double SpeedTestRun::wpm() const {
    if (duration <= 0)
        return 0;
    return std::min(static_cast<double>(correctChars) / 5.0 / (static_cast<double>(duration) / 60.0), 250.0);
}

// Before the first submitted word the target count is 0, and the early return avoids dividing by
// it.
double SpeedTestRun::accuracy() const {
    if (targetChars <= 0)
        return 0;
    return static_cast<double>(correctChars) / static_cast<double>(targetChars) * 100.0;
}

std::string SpeedTestRun::instructions() const {
    return "Typing speed test. " + std::to_string(duration) +
           " seconds. Type each word and press space or return. " + TypingText::repeatSaid() +
           " repeats the word, " + TypingText::spellSaid() + " spells it. Press Escape to cancel.";
}

TypingOutputs SpeedTestRun::sayWord(bool interrupt) const {
    const auto& homophones = TypingText::homophones();
    // Words that sound like others are spelled, or the test would be unfair.
    if (std::find(homophones.begin(), homophones.end(), Unicode::lower(word)) != homophones.end())
        return {TypingOutput::say(word + ". spelled " + CharacterNames::spell(word), interrupt)};
    return {TypingOutput::say(word, interrupt)};
}

TypingOutputs SpeedTestRun::spellWord() const {
    return {TypingOutput::say(CharacterNames::spellSlowly(word))};
}

TypingOutputs SpeedTestRun::start() {
    word = draw();
    return sayWord(false);
}

TypingOutputs SpeedTestRun::submit(const std::string& typed) {
    const auto target = CharacterNames::characters(word);
    // The whole word goes into the target count whether it was right or wrong, so a wrong word
    // lowers the accuracy.
    targetChars += static_cast<std::int64_t>(target.size());
    TypingOutputs out;
    if (Spelling::matches(typed, word)) {
        out.push_back(TypingOutput::sound("correct"));
        ++wordsTyped;
        correctChars += static_cast<std::int64_t>(target.size());
    } else {
        out.push_back(TypingOutput::sound("wrong"));
        ++errors;
        // Partial credit: the characters that stand where they should.
        const auto got = CharacterNames::characters(Unicode::lower(typed));
        const auto want = CharacterNames::characters(Unicode::lower(word));
        // Characters are compared by place, and each match adds 1. "teh" for "the" earns 1 of 3,
        // because just the t stands in its place. The shorter of the two lengths ends the loop, so
        // extra characters earn nothing.
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
            correctChars += got[i] == want[i];
    }
    word = draw();
    const auto next = sayWord(true);
    out.insert(out.end(), next.begin(), next.end());
    return out;
}

// Gives at most one warning a call, and each flag lets its warning through once. If the first call
// comes with 4 seconds left, it says the ten-second warning and the next call says the five.
TypingOutputs SpeedTestRun::tick(double remaining) {
    if (remaining <= 10 && !warned10) {
        warned10 = true;
        return {TypingOutput::queue("10 seconds")};
    }
    if (remaining <= 5 && !warned5) {
        warned5 = true;
        return {TypingOutput::queue("5")};
    }
    return {};
}

TypingOutputs SpeedTestRun::results() const {
    std::string text = "Time's up! You typed " + std::to_string(wordsTyped) +
                       " words. Speed: " + fmt0(wpm()) + " words per minute. Accuracy: " + fmt0(accuracy()) +
                       " percent.";
    TypingOutputs out{TypingOutput::sound("game_over")};
    if (duration > 0 && wpm() >= 60) {
        out.push_back(TypingOutput::sound("high_score"));
        text += " Excellent speed!";
    } else if (wpm() >= 40) {
        text += " Good job!";
    }
    out.push_back(TypingOutput::say(text));
    return out;
}
