/*
 * Keeps a menu's rows in a vector filled by the build callback and answers the table's questions
 * about them by row number. Row lookups go through item(), which gives null for a row outside the
 * list, so the text, gap and hint readers return empty values there. Choosing, adjusting and hot
 * keys run a copy of the stored callback, since running it may replace the very rows or map it
 * came from. Changes to the rows reach the table only while this screen is on top.
 */
#include "ui/ListScreen.h"

#include "data/Unicode.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"

ListScreen::ListScreen(std::string title, std::optional<std::string> detail, MusicChoice music, Build build)
    : Screen(std::move(title))
    , build(std::move(build)) {
    this->detail = std::move(detail);
    this->music = std::move(music);
    // Plain build would name the parameter here, which has already been moved from. An empty
    // callback gives an empty list.
    items = this->build ? this->build() : std::vector<ListItem>{};
    footer = standardFooter();
}

std::string ListScreen::standardFooter() {
    return "Up/Down: move   Return: choose   Escape: back   " + KeyMap::spell(Command::help, true) + ": help";
}

const ListItem* ListScreen::item(std::int64_t row) const {
    // Checked before the cast, as a negative row would become a huge index. The pointer holds only
    // until items is next replaced.
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &items[static_cast<std::size_t>(row)];
}

void ListScreen::setItems(std::vector<ListItem> rows) {
    // The lambda copies rows before the next line moves them away. With the list as its own
    // callback, a later rebuild() gives the same rows.
    build = [rows] { return rows; };
    items = std::move(rows);
    if (shown())
        window->reloadTable();
}

void ListScreen::rebuild() {
    items = build ? build() : std::vector<ListItem>{};
    // With row 5 selected and 3 rows left, the selection becomes 2; with none left it becomes 0,
    // for which item() returns null.
    if (selectedRow_ >= rowCount())
        selectedRow_ = rowCount() > 0 ? rowCount() - 1 : 0;
    // A list below the top has its rows put in the table when it is shown again.
    if (shown())
        window->reloadTable();
}

bool ListScreen::shown() const {
    return window && window->top() == this;
}

void ListScreen::refreshRow(std::int64_t row, const std::optional<std::string>& say) {
    // The selection is not adjusted here as in rebuild(), so this suits a changed value, not a
    // changed number of rows.
    items = build ? build() : std::vector<ListItem>{};
    if (shown())
        window->reloadTableRow(row);
    if (say)
        Speaker::shared().answer(*say, true);
}

std::int64_t ListScreen::rowCount() const {
    return static_cast<std::int64_t>(items.size());
}

std::string ListScreen::rowText(std::int64_t row) const {
    const ListItem* i = item(row);
    return i ? i->label : std::string();
}

bool ListScreen::rowGap(std::int64_t row) const {
    const ListItem* i = item(row);
    return i && i->gapBefore;
}

std::optional<std::string> ListScreen::rowHint(std::int64_t row) const {
    const ListItem* i = item(row);
    return i ? i->hint : std::nullopt;
}

std::string ListScreen::positionText(std::int64_t row) const {
    return std::to_string(row + 1) + " of " + std::to_string(rowCount());
}

std::string ListScreen::focusText(std::int64_t row) const {
    return rowText(row) + ", " + positionText(row);
}

void ListScreen::activate(std::int64_t row) {
    const ListItem* i = item(row);
    if (!i)
        return;
    // Set before the action runs, so a rebuild() inside it starts from the row just chosen.
    selectedRow_ = row;
    if (i->action) {
        if (playsSounds)
            Audio::shared().play("menu_select");
        // The action may rebuild or replace the rows: it runs from a copy.
        auto action = i->action;
        action();
        return;
    }
    if (i->adjust) {
        Speaker::shared().answer(i->label + ". Use Left and Right to change.", true);
        return;
    }
    Speaker::shared().focus(i->label, true);
}

bool ListScreen::adjust(std::int64_t row, std::int64_t by) {
    const ListItem* i = item(row);
    if (!i || !i->adjust)
        return false;
    Audio::shared().play("menu_move");
    auto step = i->adjust;
    step(by);
    return true;
}

bool ListScreen::hotkey(const std::string& character) {
    // Only the typed character is lowered, so a key stored in upper case would not be found.
    auto it = hotkeys.find(Unicode::lower(character));
    if (it == hotkeys.end())
        return false;
    auto action = it->second;
    action();
    return true;
}

void ListScreen::announceArrival(bool first) {
    // Both stay unset for an empty list, where positionText(0) would say "1 of 0".
    std::optional<std::string> row;
    std::optional<std::string> position;
    if (rowCount() > 0) {
        row = rowText(selectedRow_);
        position = positionText(selectedRow_);
    }
    Speaker::shared().arriveAtList(title, detail, row, position, first);
}

bool ListScreen::canHandle(Command command) {
    return command == Command::repeatPrompt;
}

bool ListScreen::handle(Command command) {
    if (command != Command::repeatPrompt)
        return false;
    announceArrival(true);
    return true;
}
