#pragma once

#include "ui/ListItem.h"
#include "ui/Screen.h"
#include "ui/TableModel.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A spoken menu: a title, an optional detail line and rows walked with the
// arrow keys and chosen with Return. The rows come from a build callback, so
// the list can be rebuilt whenever what it shows changes.
class ListScreen : public Screen, public TableModel {
public:
    using Build = std::function<std::vector<ListItem>()>;

    ListScreen(std::string title, std::optional<std::string> detail, MusicChoice music, Build build);
    ListScreen(std::string title, std::optional<std::string> detail, Build build)
        : ListScreen(std::move(title), std::move(detail), MusicChoice::menu(), std::move(build)) {}

    Build build;
    std::vector<ListItem> items;
    // Lower-case character to its action.
    std::map<std::string, std::function<void()>> hotkeys;
    // When false, choosing a row plays no sound.
    bool playsSounds = true;

    // "Up/Down: move   Return: choose   Escape: back   <help keys>: help"
    static std::string standardFooter();

    // Replaces the rows by a fixed list; the selection stays.
    void setItems(std::vector<ListItem> rows);
    // Builds the rows again; a selection past the end moves to the last row.
    void rebuild();
    // Builds the rows again after one row's value changed, redraws it and says the text.
    void refreshRow(std::int64_t row, const std::optional<std::string>& say = std::nullopt);
    std::string positionText(std::int64_t row) const;
    // On top of its window, so its rows are the ones in the table.
    bool shown() const;

    // The table model.
    std::int64_t rowCount() const override;
    std::string rowText(std::int64_t row) const override;
    bool rowGap(std::int64_t row) const override;
    std::optional<std::string> rowHint(std::int64_t row) const override;
    std::int64_t selectedRow() const override { return selectedRow_; }
    void setSelectedRow(std::int64_t row) override { selectedRow_ = row; }
    void activate(std::int64_t row) override;
    bool adjust(std::int64_t row, std::int64_t by) override;
    bool hotkey(const std::string& character) override;
    std::string focusText(std::int64_t row) const override;

    bool usesTable() const override { return true; }
    void announceArrival(bool first) override;
    bool handle(Command command) override;
    bool canHandle(Command command) override;

private:
    const ListItem* item(std::int64_t row) const;

    std::int64_t selectedRow_ = 0;
};
