#include "app/PreviewList.h"

#include "speech/Audio.h"
#include "ui/MainWindow.h"

PreviewList::PreviewList(std::string title, std::function<void(std::int64_t)> preview, Build build)
    : ListScreen(std::move(title), std::nullopt, MusicChoice::keep(), std::move(build))
    , preview(std::move(preview)) {}

std::string PreviewList::focusText(std::int64_t row) const {
    // The last row is Back, which previews nothing: the last value tried stays in force.
    if (preview && row >= 0 && row < rowCount() - 1 && row != lastPreviewed) {
        lastPreviewed = row;
        preview(row);
    }
    return ListScreen::focusText(row);
}

void PreviewList::cancel() {
    if (preview)
        preview(original);
    Audio::shared().play("menu_back");
    if (window)
        window->pop();
}
