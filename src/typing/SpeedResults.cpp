/*
 * Builds the results text line by line in a fixed order, with the optional record line second and
 * the best speed last. TypingArea::showSpeedResults counts on that last place when it puts the
 * free typing note in front of it.
 */
#include "typing/SpeedResults.h"

#include "typing/TypingText.h"

#include <cstdio>

namespace SpeedResults {

std::vector<std::string> lines(double wpm, std::int64_t words, std::optional<double> accuracy,
                               std::int64_t duration, bool newBest, double bestWPM) {
    std::vector<std::string> out{"Test completed!"};
    if (newBest)
        out.emplace_back("NEW PERSONAL BEST!");
    out.push_back("Words per minute: " + fmt0(wpm));
    out.push_back("Words typed: " + std::to_string(words));
    if (accuracy) {
        // printf's "%.1f": one decimal, an exact half to the even neighbour (87.25 gives 87.2).
        char one[64];
        // The size limit makes snprintf cut an overlong number instead of writing past the buffer.
        std::snprintf(one, sizeof one, "%.1f", *accuracy);
        out.push_back("Accuracy: " + std::string(one) + " percent");
    } else {
        out.emplace_back("Accuracy: not measured in Free Typing");
    }
    out.push_back("Test duration: " + std::to_string(duration) + " seconds");
    out.push_back("Your best WPM: " + fmt0(bestWPM));
    return out;
}

} // namespace SpeedResults
