#pragma once

#include "data/WordData.h"
#include "typing/TypingOutput.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One sentence-practice session: a shuffled choice of a level's sentences,
// typed one after the other. Right keys are silent; a finished sentence is
// praised and the next one read; a wrong key gets a quiet tone, the expected
// key and the spelling of the word in hand. Only the time between right keys
// counts for speed.
class SentenceRun {
public:
    static constexpr const char* backspaceLine = "Backspace is not used here. Just type the right key.";

    // The level's sentences shuffled and cut to at most size.
    SentenceRun(SentenceLevel level, std::int64_t size);
    // Exactly these sentences, in this order.
    SentenceRun(SentenceLevel level, std::vector<std::string> sentences);

    const SentenceLevel level;
    const std::vector<std::string> sentences;
    std::int64_t index = 0;
    std::int64_t position = 0;
    std::int64_t correctChars = 0;
    std::int64_t errors = 0;
    double typedSeconds = 0;
    std::int64_t completed = 0;
    std::optional<std::string> lastWrong;
    std::optional<double> firstKeyAt;
    std::optional<double> lastKeyAt;
    // Chooses sounds and phrases; the self-test fixes it.
    std::function<std::string(const std::vector<std::string>&)> pick;

    bool finished() const;
    std::string current() const;
    std::optional<std::string> nextChar() const;
    std::string typedSoFar() const;
    struct Score {
        std::int64_t wpm = 0;
        std::int64_t accuracy = 0;
        bool operator==(const Score&) const = default;
    };
    Score score() const;

    TypingOutputs announce();
    TypingOutputs type(const std::string& ch, double at);
    TypingOutputs repeatSentence(double at);
    TypingOutputs spellCurrentWord() const;
    std::pair<std::int64_t, std::int64_t> wordBounds(std::int64_t at) const;
    std::string spellWord(bool fromHere) const;
    TypingOutputs results(bool aborted) const;

private:
    const std::vector<std::string>& chars() const;
    // Moves past sentences with nothing to type (a fault in the data), saying so.
    void skipEmpty(TypingOutputs& out);

    std::vector<std::vector<std::string>> characters_;
    double lastRepeatAt_ = -10.0;
};

// A whole number nearest to the value, an exact half going to the even
// neighbour (62.5 gives 62): std::nearbyint under the default rounding mode.
std::int64_t roundHalfEven(double value);
