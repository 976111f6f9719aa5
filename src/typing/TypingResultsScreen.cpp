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
        speaker.arrive(title, summary, std::nullopt, true);
        return;
    }
    speaker.note(title);
    speaker.answer(summary, true);
    speaker.answer(allText(), false);
}
