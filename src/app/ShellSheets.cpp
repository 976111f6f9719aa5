// The question sheet, the choosers, the speech-output chooser, the volume
// dialogs, the Sound Test and the Help Topics list.
#include "app/App.h"
#include "app/HelpListScreen.h"
#include "app/HelpText.h"
#include "app/PreviewList.h"
#include "app/QuestionDialog.h"
#include "app/Shell.h"
#include "app/ShellRows.h"
#include "app/SpeechChooserScreen.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

using ShellRows::backRow;
using ShellRows::row;

namespace Shell {

namespace {

// Remembers the sheet opened last. A QPointer turns null by itself when its dialog is deleted, so
// nobody has to clear it, and returning a reference lets confirm() assign to it.
QPointer<QuestionDialog>& sheet() {
    static QPointer<QuestionDialog> open;
    return open;
}

MainWindow* mainWindow() {
    return App::shared().window;
}

} // namespace

void confirm(const std::string& question, const std::string& yes, const std::string& no,
             std::function<void(bool)> then) {
    // The sheet goes on the window the user is in: the main window, or a panel in front of it.
    QWidget* parent = QApplication::activeWindow();
    // No window is active while the user is in another program. The main window may be missing
    // too, and the sheet then has no parent.
    if (!parent)
        parent = mainWindow();
    confirm(parent, question, {}, yes, no, std::move(then));
}

// Returns while the sheet is still open, so whatever depends on the answer belongs in the function
// passed as then, not after the call.
void confirm(QWidget* window, const std::string& question, const std::string& detail, const std::string& yes,
             const std::string& no, std::function<void(bool)> then) {
    auto* dialog = new QuestionDialog(window, question, yes, no, std::move(then), detail);
    sheet() = dialog;
    // The question is spoken from the same parts the dialog is built from, before the sheet opens
    // and the focus moves to its Yes button.
    Speaker::shared().focus(QuestionDialog::spoken(question, yes, no, detail), true);
    dialog->open();
    dialog->yesButton()->setFocus(Qt::OtherFocusReason);
}

QDialog* currentSheet() {
    // An answered sheet lingers until the event loop deletes it.
    return sheet() && sheet()->isVisible() ? sheet().data() : nullptr;
}

std::shared_ptr<ListScreen> choice(const std::string& title, const std::vector<std::string>& options,
                                   std::int64_t current, std::function<void(std::int64_t)> preview,
                                   std::function<void(std::int64_t)> chosen) {
    // The preview function may be empty, as it is for the speech level, rate, pitch and difficulty
    // choosers, which have nothing to try out.
    auto list = std::make_shared<PreviewList>(title, std::move(preview), nullptr);
    std::weak_ptr<PreviewList> weak = list;
    // The options and the function are captured by value because the rows can be built again long
    // after the caller's own copies are gone.
    list->build = [options, chosen, weak] {
        std::vector<ListItem> rows;
        for (std::size_t i = 0; i < options.size(); ++i)
            rows.push_back(row(options[i], [i, chosen, weak] {
                // Chosen first: its answer and what follows may push a screen of their own.
                auto self = weak.lock();
                // The shared pointer taken above keeps the list alive while this runs, even if the
                // call removes it from the window. If the call pushed a screen, the test below
                // finds another one on top and leaves it there.
                if (chosen)
                    chosen(static_cast<std::int64_t>(i));
                if (self && self->window && self->window->top() == self.get())
                    self->window->pop();
            }));
        rows.push_back(backRow(weak));
        return rows;
    };
    list->items = list->build();
    // Callers may pass a position derived from a stored setting, so it is forced into the rows
    // that exist: -1 becomes 0. With no options at all the result is 0, which is then the Back
    // row.
    const std::int64_t start =
        std::clamp<std::int64_t>(current, 0, static_cast<std::int64_t>(options.size()));
    // The rows have to be in place before one is selected. The same position is kept as original,
    // the row that was in force on opening.
    list->setSelectedRow(start);
    list->original = start;
    return list;
}

// Builds on choice() for settings that can be seen at once. Moving through the rows sets and
// applies a value without saving it; choosing a row sets, saves and applies it.
std::shared_ptr<ListScreen> lookChoice(const std::string& title, const std::vector<std::string>& options,
                                       std::int64_t current, std::function<void(std::int64_t)> set,
                                       std::function<void(std::int64_t)> chosen) {
    return choice(
        title, options, current,
        [set](std::int64_t i) {
            set(i);
            App::shared().applyTheme();
        },
        [set, chosen](std::int64_t i) {
            set(i);
            App::shared().saveSettings();
            App::shared().applyTheme();
            // Called last because the answers of the scheme and font size choosers read the
            // setting back. It is not tested first, so callers must pass a function that can be
            // called.
            chosen(i);
        });
}

std::shared_ptr<ListScreen> speechChooser(bool firstRun, std::function<void()> then) {
    auto& speaker = Speaker::shared();
    const auto outputs = speaker.availableOutputs();
    const std::string detail =
        firstRun
            ? "Welcome to Tarvelo. First, choose how the game should speak to you. Use the up and down "
              "arrows to hear each option, then press Return to keep it."
            : "Use the up and down arrows to hear each option, then press Return to keep it, or Escape to "
              "leave it unchanged.";
    auto chooser = std::make_shared<SpeechChooserScreen>("Speech Output", outputs, speaker.output(), firstRun,
                                                         std::move(then));
    chooser->detail = detail;
    std::weak_ptr<SpeechChooserScreen> weak = chooser;
    std::vector<ListItem> rows;
    for (const auto output : outputs) {
        ListItem item = row(Speaker::label(output), [weak, output] {
            // The row leaves the decision to keep() on the screen and does not pop anything
            // itself, unlike the rows made by choice().
            if (auto self = weak.lock())
                self->keep(output);
        });
        item.hint = SpeechChooserScreen::rowDescription(output, speaker.voiceOverRunning);
        rows.push_back(std::move(item));
    }
    chooser->setItems(std::move(rows));
    const auto at = std::find(outputs.begin(), outputs.end(), speaker.output());
    // Rows and outputs share one order, so the position in one is the row in the other. If the
    // current output is not among those available, the first row is selected.
    chooser->setSelectedRow(at == outputs.end() ? 0 : at - outputs.begin());
    return chooser;
}

std::shared_ptr<ListScreen> volume(bool music) {
    const std::string title = music ? "Music volume" : "Sound volume";
    auto list = std::make_shared<ListScreen>(
        title, std::string("Use Left and Right to change. Return when done."), MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    // Reads the setting afresh on every call, so the label, the step and the final answer work
    // from the same current value.
    auto value = [music] {
        const auto& s = App::shared().settings;
        return music ? s.musicVolume : s.soundVolume;
    };
    list->build = [title, music, weak, value] {
        ListItem item = row(title + ": " + std::to_string(value()) + " percent", [title, weak, value] {
            Speaker::shared().answer(title + " set to " + std::to_string(value()) + " percent.", true);
            if (auto self = weak.lock(); self && self->window)
                self->window->pop();
        });
        item.hint = "Use Left and Right to change.";
        item.adjust = [music, weak, value](std::int64_t step) {
            auto& app = App::shared();
            // One step is 10 percent and the ends are held: 95 and a step up gives 100, and 5 and
            // a step down gives 0.
            const std::int64_t v = std::clamp<std::int64_t>(value() + 10 * step, 0, 100);
            if (music) {
                app.settings.musicVolume = v;
                Audio::shared().applyMusicVolume();
            } else {
                app.settings.soundVolume = v;
                Audio::shared().applyEffectsVolume();
            }
            // Each step is applied and saved at once. Return only confirms the value and closes
            // the list; it has nothing left to store.
            app.saveSettings();
            // The list has a single row, so the row to refresh is always 0. Only the new figure is
            // passed along, without the title.
            if (auto self = weak.lock())
                self->refreshRow(0, std::to_string(v) + " percent");
        };
        return std::vector<ListItem>{item};
    };
    list->items = list->build();
    return list;
}

std::shared_ptr<ListScreen> soundTest() {
    auto list = std::make_shared<ListScreen>(
        "Sound Test", std::string("Select a sound to preview it. Press Return to play."),
        MusicChoice::silence(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    list->build = [weak] {
        std::vector<ListItem> rows;
        for (const auto& sound : Audio::shared().soundTestList()) {
            std::string label = sound.label;
            // Both notes can apply to one sound, giving a label that ends in "(music) (your
            // file)". The spoken line below uses the plain label without them.
            if (sound.isMusic)
                label += " (music)";
            if (sound.user)
                label += " (your file)";
            rows.push_back(row(label, [sound] {
                Speaker::shared().focus("Playing " + sound.label + ".", true);
                // The short delay lets the spoken name start ahead of the sound. The name is
                // captured by value because the call runs after this action has ended.
                Dispatch::after(0.3, [name = sound.name] { Audio::shared().previewSound(name); });
            }));
        }
        // Written out instead of using backRow(), because a preview that is still playing has to
        // be stopped before the list closes.
        rows.push_back(row(
            "Back",
            [weak] {
                Audio::shared().stopPreview();
                if (auto self = weak.lock(); self && self->window)
                    self->window->pop();
            },
            true));
        return rows;
    };
    list->items = list->build();
    return list;
}

std::shared_ptr<ListScreen> helpTopics(std::function<void()> onClose) {
    // These titles are matched to HelpText::pages() by position alone, so both must keep the same
    // order.
    static const char* const labels[] = {"General Navigation",
                                         "Global Keys",
                                         "Games Overview",
                                         "Typing Tutor",
                                         "Dictionary & Thesaurus",
                                         "Journal",
                                         "Achievements",
                                         "Visual Settings",
                                         "Speech"};
    auto list = std::make_shared<HelpListScreen>("Help Topics", std::nullopt, MusicChoice::keep(), nullptr);
    list->onClose = std::move(onClose);
    std::weak_ptr<HelpListScreen> weak = list;
    list->build = [weak] {
        const auto pages = HelpText::pages();
        std::vector<ListItem> rows;
        // Stops at the shorter of the two, so a title without a page, or a page without a title,
        // gets no row and nothing is read past the end.
        for (std::size_t i = 0; i < std::size(labels) && i < pages.size(); ++i)
            rows.push_back(row(labels[i], [page = pages[i]] {
                if (MainWindow* window = App::shared().window)
                    window->push(
                        std::make_shared<ReadingScreen>(page.first, page.second, true, MusicChoice::keep()));
            }));
        rows.push_back(backRow(weak));
        return rows;
    };
    list->items = list->build();
    return list;
}

} // namespace Shell
