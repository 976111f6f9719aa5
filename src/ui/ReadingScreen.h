#pragma once

#include "ui/Screen.h"
#include "ui/TableModel.h"

#include <functional>
#include <string>
#include <vector>

// A passage shown as lines the user reads one at a time with the arrow keys
// or hears all at once, then leaves with Return. The system voice reads the
// whole passage on arrival; a screen reader user hears the heading, the
// current line and the number of lines, and reads on line by line.
class ReadingScreen : public Screen, public TableModel {
public:
    ReadingScreen(std::string title, std::vector<std::string> lines, bool canEscape = true,
                  MusicChoice music = MusicChoice::keep(), std::function<void()> onClose = {});

    std::vector<std::string> lines; // never empty
    const bool canEscape;
    std::function<void()> onClose; // run after the screen was removed, however it was left
    // The screen that takes this one's place when it is left (none: the
    // screen below comes back). Handing over directly, the screen below is
    // not announced on the way.
    std::function<std::shared_ptr<Screen>()> followedBy;

    // Continue: pops the screen (or puts the one that follows in its place), then runs onClose.
    virtual void close();
    std::string allText() const;
    void readAll();

    std::int64_t rowCount() const override;
    std::string rowText(std::int64_t row) const override;
    bool rowGap(std::int64_t) const override { return false; }
    std::optional<std::string> rowHint(std::int64_t) const override { return std::nullopt; }
    std::int64_t selectedRow() const override { return selectedRow_; }
    void setSelectedRow(std::int64_t row) override { selectedRow_ = row; }
    void activate(std::int64_t row) override;
    bool adjust(std::int64_t, std::int64_t) override { return false; }
    bool hotkey(const std::string& character) override;
    std::string focusText(std::int64_t row) const override;

    bool usesTable() const override { return true; }
    std::vector<Button> buttons() override;
    void cancel() override;
    void announceArrival(bool first) override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;

private:
    // Leaves the screen with a sound, then runs onClose.
    void leave(const char* sound);

    std::int64_t selectedRow_ = 0;
};
