#pragma once

#include "ui/KeyPress.h"
#include "ui/Screen.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BoardView;

namespace Dispatch {
class Delayed;
}

// One practice run over a short list of words: each word is said, the user
// types it and presses Return, and hears whether it was right. A word typed
// right leaves the missed-words list. Nothing else is recorded: no score, no
// statistics, no word history. The last answer brings up the results page in
// place of this screen.
class PracticeScreen : public Screen {
public:
    PracticeScreen(std::vector<std::string> words, std::string listName);
    ~PracticeScreen() override;

    const std::vector<std::string> words;
    const std::string listName; // "Missed Words" or "Custom Words"
    std::int64_t index = 0;
    std::int64_t correct = 0;
    QPointer<BoardView> board;
    bool done = false;
    double promptAt = 0; // uptime when the current word was posted
    // From an answer until the next word is posted: index already names the
    // next word, so answer keys wait for it to be asked.
    bool betweenWords = false;

    // "Word 2 of 5. Type: island"
    std::string prompt() const;
    // The results page's lines for a finished run.
    static std::vector<std::string> resultLines(std::int64_t correct, std::int64_t total);

    // The answer field's key handler.
    KeyVerdict keyDown(const KeyPress& press);
    void submit();
    // Posts the word at index.
    void ask();
    // Ends the run early and leaves.
    void leave();

    QWidget* firstResponder() override;
    void cancel() override;
    // The word again (the repeat key), or spelled slowly.
    bool handle(Command command) override;
    bool canHandle(Command command) override;
    void didAppear() override;
    void didClose() override;
    void announceArrival(bool first) override;
    void applyTheme() override;

protected:
    QWidget* makeView() override;

private:
    void finish();

    std::shared_ptr<Dispatch::Delayed> nextWord_;
};
