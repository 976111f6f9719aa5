#include "typing/TypingResultsScreen.h"

#include "speech/Speaker.h"

TypingResultsScreen::TypingResultsScreen(std::string title, std::string summary,
                                         std::vector<std::string> lines, std::function<void()> onClose)
    : ReadingScreen(std::move(title), std::move(lines), false, MusicChoice::silence(), std::move(onClose))
    , summary(std::move(summary)) {}

void TypingResultsScreen::announceArrival(bool first) {
    if (!first) {
        ReadingScreen::announceArrival(first);
        return;
    }
    Speaker& speaker = Speaker::shared();
    if (speaker.isVoiceOver()) {
        // As a list: the screen reader names the list (the title) as it comes into it from
        // the test's field, so the title is not said again before the results.
        const std::string count = std::to_string(rowCount()) + (rowCount() == 1 ? " line" : " lines");
        speaker.arriveAtList(title, summary, rowText(selectedRow()), count, true);
        return;
    }
    speaker.note(title);
    speaker.answer(summary, true);
    speaker.answer(allText(), false);
}
