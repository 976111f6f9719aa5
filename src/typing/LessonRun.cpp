/*
 * Grades a lesson key by key and turns each key into sounds and speech for the caller to play. The
 * constructor splits the exercises into characters, and exercise and position then point at the
 * one due next. start must run before the first type, since it steps over empty exercises that
 * would otherwise leave nothing to match. type keeps the counters and moves on through the
 * exercises; accuracy, wpm, results and merged only read those counters.
 */
#include "typing/LessonRun.h"

#include "data/Unicode.h"
#include "speech/CharacterNames.h"
#include "typing/KeyGuidance.h"
#include "typing/RandomPick.h"
#include "typing/TypingText.h"

#include <algorithm>

LessonRun::LessonRun(Lesson l)
    : lesson(std::move(l))
    , pick(RandomPick::element)
    , where([](const std::string& key) { return KeyGuidance::current().where(key); }) {
    // Reads the member, as l has been moved from by now. characters_ stays parallel to
    // lesson.exercises, so one index serves both.
    characters_.reserve(lesson.exercises.size());
    for (const auto& text : lesson.exercises)
        characters_.push_back(CharacterNames::characters(text));
}

std::string LessonRun::currentText() const {
    return exercise < exerciseCount() ? lesson.exercises[static_cast<std::size_t>(exercise)] : std::string();
}

std::string LessonRun::typedSoFar() const {
    if (exercise >= exerciseCount())
        return {};
    std::string out;
    const auto& chars = characters_[static_cast<std::size_t>(exercise)];
    for (std::int64_t i = 0; i < position && i < static_cast<std::int64_t>(chars.size()); ++i)
        out += chars[static_cast<std::size_t>(i)];
    return out;
}

std::optional<std::string> LessonRun::nextChar() const {
    if (finished || exercise >= exerciseCount())
        return std::nullopt;
    const auto& chars = characters_[static_cast<std::size_t>(exercise)];
    if (position >= static_cast<std::int64_t>(chars.size()))
        return std::nullopt;
    return chars[static_cast<std::size_t>(position)];
}

// Wrong keys count in totalKeys too, so 18 right out of 20 gives 90. Before the first key it is 0.
double LessonRun::accuracy() const {
    if (totalKeys == 0)
        return 0;
    return static_cast<double>(totalKeys - errors) / static_cast<double>(totalKeys) * 100.0;
}

double LessonRun::wpm() const {
    if (!(typingTime > 0))
        return 0;
    // Five characters count as a word: 10 timed characters in 4 seconds are 2 words in a fifteenth
    // of a minute, so 30. A very short time is capped at 250.
    return std::min(static_cast<double>(timedChars) / 5.0 / (typingTime / 60.0), 250.0);
}

bool LessonRun::hasExercises() const {
    return std::any_of(characters_.begin(), characters_.end(), [](const auto& c) { return !c.empty(); });
}

void LessonRun::skipEmpty(TypingOutputs& out) {
    while (exercise < exerciseCount() && characters_[static_cast<std::size_t>(exercise)].empty()) {
        out.push_back(TypingOutput::queue("Exercise " + std::to_string(exercise + 1) +
                                          " has nothing to type, so it is skipped."));
        ++exercise;
    }
    // Both start and type come through here, so a run whose last exercises are empty still ends.
    if (exercise >= exerciseCount())
        finished = true;
}

TypingOutputs LessonRun::start() {
    TypingOutputs out;
    skipEmpty(out);
    if (!finished)
        out.push_back(TypingOutput::queue("Type: " + CharacterNames::describe(currentText())));
    return out;
}

TypingOutputs LessonRun::type(const std::string& ch, double at) {
    const auto expected = nextChar();
    if (finished || !expected)
        return {};
    if (!firstKeyAt)
        firstKeyAt = at;
    lastKeyAt = at;
    ++totalKeys;

    if (ch != *expected) {
        ++errors;
        std::string text = pick(TypingText::wrongPhrases) + " Type " + CharacterNames::speak(*expected) + ".";
        // A second miss in a row means the learner does not know where the key is: tell them.
        if (lastWrong && where)
            if (std::string place = where(*expected); !place.empty())
                text += " " + Unicode::upper(place.substr(0, 1)) + place.substr(1);
        // Stored after the check above, which therefore sees the miss before this one: the first
        // miss names only the key, the second adds its place, and a right key in between starts
        // over.
        lastWrong = ch;
        return {TypingOutput::sound("wrong"), TypingOutput::say(text)};
    }

    ++position;
    ++correctThisExercise;
    lastWrong.reset();
    TypingOutputs out{TypingOutput::say(pick(TypingText::correctPhrases))};
    if (position < static_cast<std::int64_t>(characters_[static_cast<std::size_t>(exercise)].size()))
        return out;

    // The exercise is done: only the time from its first key to its last counts.
    if (firstKeyAt && lastKeyAt) {
        typingTime += *lastKeyAt - *firstKeyAt;
        // Eleven characters typed in a row span ten intervals, so the first is left out of the
        // count.
        timedChars += std::max<std::int64_t>(correctThisExercise - 1, 0);
    }
    out.push_back(TypingOutput::sound("correct"));
    out.push_back(TypingOutput::say("Good!"));
    ++exercise;
    position = 0;
    firstKeyAt.reset();
    lastKeyAt.reset();
    correctThisExercise = 0;
    // Puts the last request far in the past, so the first repeat in a new exercise reads it
    // instead of spelling it.
    lastRepeatAt_ = -10.0;
    skipEmpty(out);
    if (!finished)
        out.push_back(TypingOutput::queue("Type: " + CharacterNames::describe(currentText())));
    return out;
}

TypingOutputs LessonRun::repeatPrompt(double at) {
    // Compared before the time is overwritten. Requests at 5.0 and 5.5 seconds read, then spell;
    // one at 6.5 reads again.
    const bool again = at - lastRepeatAt_ < 0.8;
    lastRepeatAt_ = at;
    if (again)
        return {TypingOutput::say("Spelling it out. " + CharacterNames::spellSlowly(currentText()))};
    return {TypingOutput::say("Type: " + CharacterNames::describe(currentText()))};
}

TypingOutputs LessonRun::spellSlowly() const {
    return {TypingOutput::say(CharacterNames::spellSlowly(currentText()))};
}

LessonRun::Results LessonRun::results(const std::optional<LessonProgress>& previous) const {
    std::string text = "Lesson complete! Accuracy: " + fmt0(accuracy()) + " percent. Speed: " + fmt0(wpm()) +
                       " words per minute.";
    Results r;
    r.outputs.push_back(TypingOutput::sound("lesson_complete"));
    if (totalKeys > 0 && accuracy() == 100.0) {
        r.outputs.push_back(TypingOutput::sound("lesson_perfect"));
        text += " Perfect score!";
    }
    // A first completion is never a new best: there is nothing to beat.
    if (previous && previous->completed && previous->wpm < wpm()) {
        r.newBest = true;
        r.outputs.push_back(TypingOutput::sound("high_score"));
        text += " New best for this lesson!";
    }
    r.outputs.push_back(TypingOutput::say(text));
    return r;
}

// Each best is kept on its own: 40 words per minute at 90 percent, then 35 at 98, merge to 40 and
// 98. Give results the progress from before the merge, or this run's speed is already in it and
// newBest stays false.
LessonProgress LessonRun::merged(const std::optional<LessonProgress>& previous) const {
    return {true, std::max(wpm(), previous ? previous->wpm : 0.0),
            std::max(accuracy(), previous ? previous->accuracy : 0.0)};
}
