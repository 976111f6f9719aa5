#pragma once

#include "data/LessonProgress.h"
#include "data/WordData.h"
#include "typing/TypingOutput.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One typing lesson in progress: grades each key against the exercises, keeps
// the counters behind the lesson's speed and accuracy, and answers with what
// to play. The screen passes in each typed character with the time (seconds of
// uptime). A character is a user-perceived character; a typed one matches only
// the identical expected one.
class LessonRun {
public:
    static constexpr const char* backspaceLine =
        "Backspace is not used in lessons. Just type the next character.";

    explicit LessonRun(Lesson lesson);

    const Lesson lesson;
    std::int64_t exercise = 0;
    std::int64_t position = 0;
    std::int64_t errors = 0;
    std::int64_t totalKeys = 0;
    double typingTime = 0;
    std::int64_t timedChars = 0;
    bool finished = false;
    std::optional<std::string> lastWrong;
    std::optional<double> firstKeyAt;
    std::optional<double> lastKeyAt;
    std::int64_t correctThisExercise = 0;
    // Chooses a praise or wrong-key phrase; the self-test fixes it.
    std::function<std::string(const std::vector<std::string>&)> pick;
    // Where a key is on the keyboard in use and which finger types it, said after a second wrong key in a
    // row; empty when that is not known. Reads the current layout unless replaced.
    std::function<std::string(const std::string&)> where;

    std::string currentText() const;
    std::int64_t exerciseCount() const { return static_cast<std::int64_t>(lesson.exercises.size()); }
    std::string typedSoFar() const;
    std::optional<std::string> nextChar() const;
    double accuracy() const;
    double wpm() const;
    // Some exercise has something to type.
    bool hasExercises() const;

    TypingOutputs start();
    TypingOutputs type(const std::string& ch, double at);
    TypingOutputs repeatPrompt(double at);
    TypingOutputs spellSlowly() const;

    struct Results {
        TypingOutputs outputs;
        bool newBest = false;
    };
    Results results(const std::optional<LessonProgress>& previous) const;
    LessonProgress merged(const std::optional<LessonProgress>& previous) const;

private:
    // Moves past exercises with nothing to type (a fault in the lesson data), saying so.
    void skipEmpty(TypingOutputs& out);

    std::vector<std::vector<std::string>> characters_; // each exercise, split once
    double lastRepeatAt_ = -10.0;
};
