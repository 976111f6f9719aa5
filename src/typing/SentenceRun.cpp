/*
 * Takes the learner through a list of sentences, matching each typed character against the one due
 * and answering with sounds and speech. index selects the sentence and position the character in
 * it; finished follows from index alone. announce should run before typing begins, as it steps
 * over empty sentences, and type calls it again after each completed one. Correct characters,
 * errors and time add up across sentences, and score turns them into the figures that results
 * speaks.
 */
#include "typing/SentenceRun.h"

#include "speech/CharacterNames.h"
#include "typing/RandomPick.h"
#include "typing/TypingText.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<std::string> shuffled(std::vector<std::string> sentences, std::int64_t size) {
    // Fisher-Yates through the one random source of the runs.
    for (std::size_t i = sentences.size(); i > 1; --i)
        std::swap(sentences[i - 1], sentences[RandomPick::index(i)]);
    // Cut after the shuffle, so that each sentence has a chance to be kept. A size beyond the list
    // keeps them all.
    if (size >= 0 && static_cast<std::size_t>(size) < sentences.size())
        sentences.resize(static_cast<std::size_t>(size));
    return sentences;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string namesOf(const std::vector<std::string>& chars, std::size_t from, std::size_t to) {
    std::vector<std::string> names;
    for (std::size_t i = from; i < to; ++i)
        names.push_back(CharacterNames::speak(chars[i]));
    return joined(names, ", ");
}

} // namespace

// Ties go to the even number under the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
std::int64_t roundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));
}

// lvl is passed on as a copy, not moved: the other argument reads lvl.sentences, and the order in
// which arguments are evaluated isn't fixed.
SentenceRun::SentenceRun(SentenceLevel lvl, std::int64_t size)
    : SentenceRun(lvl, shuffled(lvl.sentences, std::max<std::int64_t>(size, 0))) {}

SentenceRun::SentenceRun(SentenceLevel lvl, std::vector<std::string> list)
    : level(std::move(lvl))
    , sentences(std::move(list))
    , pick(RandomPick::element) {
    for (const auto& s : sentences)
        characters_.push_back(CharacterNames::characters(s));
}

bool SentenceRun::finished() const {
    return index >= static_cast<std::int64_t>(sentences.size());
}

// The static empty list gives the reference something lasting to point at after the last sentence,
// so callers need no check of their own.
const std::vector<std::string>& SentenceRun::chars() const {
    static const std::vector<std::string> none;
    return finished() ? none : characters_[static_cast<std::size_t>(index)];
}

std::string SentenceRun::current() const {
    return finished() ? std::string() : sentences[static_cast<std::size_t>(index)];
}

std::optional<std::string> SentenceRun::nextChar() const {
    const auto& c = chars();
    if (position >= static_cast<std::int64_t>(c.size()))
        return std::nullopt;
    return c[static_cast<std::size_t>(position)];
}

std::string SentenceRun::typedSoFar() const {
    const auto& c = chars();
    std::string out;
    for (std::int64_t i = 0; i < position && i < static_cast<std::int64_t>(c.size()); ++i)
        out += c[static_cast<std::size_t>(i)];
    return out;
}

// With 200 right characters in 60 seconds the speed is 40; 45 right and 5 wrong give an accuracy
// of 90. Without time or keys, the figure concerned keeps its default.
SentenceRun::Score SentenceRun::score() const {
    Score s;
    const double minutes = typedSeconds / 60.0;
    if (minutes > 0)
        s.wpm = std::clamp<std::int64_t>(roundHalfEven(static_cast<double>(correctChars) / 5.0 / minutes), 0,
                                         250);
    if (correctChars + errors > 0)
        s.accuracy = roundHalfEven(static_cast<double>(correctChars) * 100.0 /
                                   static_cast<double>(correctChars + errors));
    return s;
}

void SentenceRun::skipEmpty(TypingOutputs& out) {
    while (!finished() && characters_[static_cast<std::size_t>(index)].empty()) {
        out.push_back(TypingOutput::queue("Sentence " + std::to_string(index + 1) +
                                          " has nothing to type, so it is skipped."));
        ++index;
    }
}

TypingOutputs SentenceRun::announce() {
    TypingOutputs out;
    skipEmpty(out);
    // The number spoken counts skipped sentences too, while completed doesn't.
    if (!finished())
        out.push_back(TypingOutput::queue("Sentence " + std::to_string(index + 1) + ". " +
                                          TypingText::readSentence(current())));
    return out;
}

TypingOutputs SentenceRun::type(const std::string& ch, double at) {
    const auto expected = nextChar();
    if (finished() || !expected)
        return {};
    if (ch != *expected) {
        ++errors;
        lastWrong = ch;
        return {TypingOutput::sound("wrong", 0.3f),
                TypingOutput::say("Type " + CharacterNames::speak(*expected) + ". " + spellWord(true))};
    }
    // Only a right key gets this far, so wrong tries before the first right one aren't timed.
    if (!firstKeyAt)
        firstKeyAt = at;
    lastKeyAt = at;
    ++position;
    ++correctChars;
    lastWrong.reset();
    if (position < static_cast<std::int64_t>(chars().size()))
        return {};

    if (firstKeyAt && lastKeyAt)
        typedSeconds += std::max(*lastKeyAt - *firstKeyAt, 0.0);
    ++completed;
    ++index;
    position = 0;
    firstKeyAt.reset();
    lastKeyAt.reset();
    lastRepeatAt_ = -10.0;
    const auto& praise = WordData::shared().praise;
    TypingOutputs out{TypingOutput::sound(pick({"lesson_good", "correct", "word_mastered", "streak_3"})),
                      TypingOutput::say(praise.empty() ? std::string("Well done!") : pick(praise))};
    // index has already moved on, so this reads the next sentence, or adds nothing after the last.
    const auto next = announce();
    out.insert(out.end(), next.begin(), next.end());
    return out;
}

TypingOutputs SentenceRun::repeatSentence(double at) {
    const bool again = at - lastRepeatAt_ < 0.8;
    lastRepeatAt_ = at;
    if (again)
        return {TypingOutput::say("Spelling it out. " + namesOf(chars(), 0, chars().size()))};
    return {TypingOutput::say(TypingText::readSentence(current()))};
}

TypingOutputs SentenceRun::spellCurrentWord() const {
    return {TypingOutput::say(spellWord(false))};
}

// Returns the word around a position, end excluded. In "go home", position 4 gives 3 to 7;
// position 2, the space, gives 0 to 2, the word just typed.
std::pair<std::int64_t, std::int64_t> SentenceRun::wordBounds(std::int64_t at) const {
    const auto& c = chars();
    const auto length = static_cast<std::int64_t>(c.size());
    at = std::clamp<std::int64_t>(at, 0, length);
    std::int64_t start = at;
    while (start > 0 && c[static_cast<std::size_t>(start - 1)] != " ")
        --start;
    std::int64_t end = at;
    while (end < length && c[static_cast<std::size_t>(end)] != " ")
        ++end;
    return {start, end};
}

std::string SentenceRun::spellWord(bool fromHere) const {
    const auto [start, end] = wordBounds(position);
    // No word touches the position, as between two spaces or in an empty list.
    if (start >= end)
        return {};
    const auto& c = chars();
    std::string word;
    for (auto i = start; i < end; ++i)
        word += c[static_cast<std::size_t>(i)];
    std::string opening = "The word is";
    auto from = static_cast<std::size_t>(start);
    // When a space is due, position equals end, so the word before it is spelled whole instead of
    // an empty rest.
    if (fromHere && position < end) {
        opening = "The rest of this word is";
        from = static_cast<std::size_t>(position);
    }
    // The word as heard, without the punctuation around it.
    static const std::string strip = ".,!?\";:";
    const auto first = word.find_first_not_of(strip);
    const auto last = word.find_last_not_of(strip);
    const std::string bare =
        first == std::string::npos ? std::string() : word.substr(first, last - first + 1);
    // With "home," and the m due, this spells m, e and the comma, then says home in full.
    return opening + " " + namesOf(c, from, static_cast<std::size_t>(end)) + ". " + bare;
}

TypingOutputs SentenceRun::results(bool aborted) const {
    // With no sentence completed the score is left out, and aborted makes no difference.
    if (completed < 1)
        return {TypingOutput::say("Practice ended. No sentences finished this time.")};
    const Score s = score();
    const WordData& data = WordData::shared();
    std::string closing;
    // Both figures are already rounded, so 89.6 percent counts as 90 and passes.
    if (s.wpm >= 25 && s.accuracy >= 90)
        closing = data.wellDone.empty() ? std::string("Excellent typing.") : pick(data.wellDone);
    else
        closing = data.encouragement.empty() ? std::string("Keep going.") : pick(data.encouragement);
    return {TypingOutput::sound(aborted ? "menu_back" : "victory_fanfare"),
            TypingOutput::say("Practice complete. " + std::to_string(completed) + " sentence" +
                              (completed == 1 ? "" : "s") + " finished."),
            TypingOutput::queue("Your speed was " + std::to_string(s.wpm) + " words per minute, with " +
                                std::to_string(s.accuracy) + " percent accuracy."),
            TypingOutput::queue(closing)};
}
