#include "app/SpeechChooserScreen.h"

#include "app/App.h"
#include "speech/Audio.h"
#include "ui/MainWindow.h"

SpeechChooserScreen::SpeechChooserScreen(std::string title, std::vector<Speaker::Output> outputs,
                                         Speaker::Output start, bool firstRun, std::function<void()> then)
    : ListScreen(std::move(title), std::nullopt, MusicChoice::keep(), {})
    , outputs(std::move(outputs))
    , start(start)
    , firstRun(firstRun)
    , then(std::move(then)) {}

namespace {

// The description after its first sentence, the output's name.
std::string afterName(Speaker::Output output) {
    const std::string whole = Speaker::description(output);
    const std::string name = Speaker::label(output) + ". ";
    return whole.starts_with(name) ? whole.substr(name.size()) : whole;
}

} // namespace

std::string SpeechChooserScreen::rowDescription(Speaker::Output output, bool screenReaderRuns) {
    // The screen reader reads the row's name, then this: without the name again. On
    // the system voice's row the system voice says it itself, as a sample of how it
    // sounds, so the screen reader has only the name to read.
    if (screenReaderRuns && output == Speaker::Output::macVoice)
        return {};
    return afterName(output);
}

std::string SpeechChooserScreen::focusText(std::int64_t row) const {
    if (row < 0 || row >= static_cast<std::int64_t>(outputs.size()))
        return {};
    const Speaker::Output output = outputs[static_cast<std::size_t>(row)];
    auto& speaker = Speaker::shared();
    if (speaker.output() != output)
        speaker.setOutput(output);
    // With the screen reader running, it has said the row's name already.
    if (speaker.voiceOverRunning && output == Speaker::Output::macVoice)
        return afterName(output);
    return Speaker::description(output);
}

void SpeechChooserScreen::announceArrival(bool) {
    auto& speaker = Speaker::shared();
    std::string text = detail.value_or("");
    if (!text.empty())
        text += " ";
    text += "Now on: " + Speaker::label(speaker.output()) + ".";
    std::optional<std::string> row;
    std::optional<std::string> position;
    if (rowCount() > 0) {
        row = rowText(selectedRow());
        position = positionText(selectedRow());
    }
    speaker.arriveAtList(title, text, row, position, true);
}

void SpeechChooserScreen::keep(Speaker::Output output) {
    auto& speaker = Speaker::shared();
    speaker.setOutput(output);
    App::shared().saveSettings();
    speaker.answer("Speech output set to " + Speaker::label(output) + ".", true);
    if (then)
        then();
    else if (window)
        window->pop();
}

void SpeechChooserScreen::cancel() {
    // The first run must end with an output chosen: Escape keeps the one in force.
    if (firstRun) {
        keep(Speaker::shared().output());
        return;
    }
    Speaker::shared().setOutput(start);
    Audio::shared().play("menu_back");
    if (window)
        window->pop();
}
