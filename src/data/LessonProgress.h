#pragma once

// One typing lesson's stored result.
struct LessonProgress {
    bool completed = false;
    double wpm = 0;      // best speed in words per minute
    double accuracy = 0; // best accuracy in percent

    bool operator==(const LessonProgress&) const = default;
};
