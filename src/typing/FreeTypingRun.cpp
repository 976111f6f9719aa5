/*
 * Measures a free typing test: it words the introduction, gives each time warning once, and turns
 * the kept text into a speed and a word count. The caller supplies the remaining time and the
 * text; the only state that changes is the two warning flags.
 */
#include "typing/FreeTypingRun.h"

#include "speech/CharacterNames.h"
#include "typing/CharacterClass.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const auto& ch : CharacterNames::characters(text)) {
        if (CharacterClass::isWhite(ch)) {
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is gathered.
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

} // namespace

std::string FreeTypingRun::intro() const {
    return "Free Typing Test. " + std::to_string(duration) +
           " seconds. Type anything you want! Your speed will be measured. Starting in 3...";
}

TypingOutputs FreeTypingRun::tick(double remaining) {
    if (remaining > 5 && remaining <= 10 && !warned10) {
        warned10 = true;
        return {TypingOutput::sound("time_warning"), TypingOutput::say("10 seconds left.")};
    }
    if (remaining > 0 && remaining <= 5 && !warned5) {
        warned5 = true;
        // Marks the earlier warning as given too, so a first tick at 4 seconds rules out a later
        // "10 seconds left."
        warned10 = true;
        return {TypingOutput::sound("time_critical"), TypingOutput::say("5 seconds.")};
    }
    return {};
}

double FreeTypingRun::wpm(std::string_view kept) const {
    if (duration <= 0)
        return 0;
    const auto chars = static_cast<double>(CharacterNames::characters(kept).size());
    // 300 characters in a 60 second test give 300 / 5 / 1 = 60 words a minute.
    return std::min(chars / 5.0 / (static_cast<double>(duration) / 60.0), 250.0);
}

std::int64_t FreeTypingRun::words(std::string_view text) {
    return static_cast<std::int64_t>(splitWords(text).size());
}

std::string FreeTypingRun::lastWord(std::string_view text) {
    auto words = splitWords(text);
    return words.empty() ? std::string() : words.back();
}
