// The about, acknowledgements and guide screens, the name prompt, and the
// one-shot actions that hand something to the desktop or to a file.
#include "BuildConfig.h"
#include "app/App.h"
#include "app/NameFilter.h"
#include "app/Shell.h"
#include "data/C.h"
#include "data/Paths.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "lookup/WordService.h"
#include "platform/DesktopActions.h"
#include "platform/PlatformWords.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace Shell {

namespace {

// Copies a string view into a string so that it can be joined to other text with +.
std::string str(std::string_view s) {
    return std::string(s);
}

// Gives nullopt when the resource cannot be opened. An empty file is a different case and gives an
// empty string: acknowledgements() treats the two alike, while userGuide() shows its replacement
// line only for nullopt.
std::optional<std::string> readResource(std::string_view name) {
    // Binary mode passes line endings through unchanged on every platform, so guideLines() has to
    // strip a carriage return from the end of a line itself.
    std::ifstream in(Paths::resource(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

std::string serviceAddress() {
    return build_config::freeDictionaryHost;
}

// The web address as it is said: without the scheme.
std::string spokenAddress(std::string_view url) {
    std::string out(url);
    for (const char* scheme : {"https://", "http://"})
        if (out.starts_with(scheme))
            out.erase(0, std::string_view(scheme).size());
    // Final slashes would be read aloud as well. The empty test comes first because back() on an
    // empty string is undefined, which matters for input that is nothing but slashes.
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

void answer(const std::string& text) {
    Speaker::shared().answer(text, true);
}

// Closes a prompt only while it is still the top screen. If it has been destroyed, has no window
// or is covered by another screen, nothing happens, so pop() cannot take away a screen that the
// prompt does not own.
void popIfTop(const std::weak_ptr<Screen>& weak) {
    if (auto self = weak.lock(); self && self->window && self->window->top() == self.get())
        self->window->pop();
}

} // namespace

// The achievement count is read from WordData on each call and so follows the data. The numbers of
// games and lessons are plain text and have to be edited by hand when those change.
std::vector<std::string> aboutLines() {
    return {
        "Tarvelo - Version " + str(C::appVersion),
        "An accessible learning tool for blind and visually impaired users.",
        "Features: 5 word games, 50 typing lessons, built-in dictionary, practice mode, and " +
            std::to_string(WordData::shared().achievements.size()) + " achievements.",
        "Credits:",
        "Published by Ostrand, " + spokenAddress(C::website) + ".",
        "Program, lessons and word games written by the Tarvelo developers, with blind and low-vision "
        "learners "
        "testing every screen by ear.",
        "Built with Qt, speech-dispatcher, eSpeak NG, SDL and ICU, free software made by their many "
        "contributors.",
        "Sound effects designed for Tarvelo and synthesised by its own sound generator, so every sound is "
        "made "
        "from code you can read.",
        "Menu and game music composed for Tarvelo as short loops that stay out of the way of speech.",
        "Dictionary definitions from Wiktionary, by its contributors, under the Creative Commons "
        "Attribution-ShareAlike licence, version 4.0. Wiktionary is hosted by the Wikimedia Foundation.",
        "Some definitions come through the Free Dictionary API, " + serviceAddress() +
            ", which is drawn from Wiktionary under the same licence.",
        "Spelling list from SCOWL by Kevin Atkinson, and synonyms from WordNet 3.0 by Princeton University "
        "(see Acknowledgements)",
        "Support: " + str(C::supportEmail),
        str(C::copyright),
    };
}

std::shared_ptr<ReadingScreen> aboutScreen() {
    return std::make_shared<ReadingScreen>("About Tarvelo", aboutLines(), true, MusicChoice::keep());
}

// Splits the text at blank lines and gives one entry per paragraph. For "A\nB\n\n\nC" the first
// break is found at 3, which yields "A B"; the search goes on from 5, where "\nC" is left and is
// trimmed to "C".
std::vector<std::string> acknowledgementLines(const std::string& notices) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test is <= because start equals size() when the text ends in a blank line. substr()
    // accepts that position and gives an empty paragraph, which is dropped, and the failed find()
    // then ends the loop.
    while (start <= notices.size()) {
        const auto end = notices.find("\n\n", start);
        std::string paragraph =
            notices.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Line breaks become spaces before the regex runs, so a break and the indentation after it
        // collapse together: a break followed by three spaces is first four spaces and then one.
        std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
        // Static, so the pattern is compiled once and not again for each paragraph.
        static const std::regex spaces(" {2,}");
        paragraph = Unicode::trimSpaces(std::regex_replace(paragraph, spaces, " "));
        if (!paragraph.empty())
            lines.push_back(paragraph);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    // Added outside the loop, so the privacy line is there even when no notice could be read. It
    // states what is sent and where, so it has to change together with the lookups it describes.
    lines.push_back(
        "Privacy: words you look up in the Dictionary or the journal thesaurus, and Word Chain words "
        "that are not in the bundled list, are sent to Wiktionary and " +
        serviceAddress() +
        " with a generic app name and nothing about you. Your journal never leaves "
        "this " +
        str(PlatformWords::computer) + ".");
    return lines;
}

std::shared_ptr<ReadingScreen> acknowledgements() {
    // A notice that cannot be read counts as empty; the others still show.
    std::string notices;
    for (const char* name : {"LICENSE-Wiktionary.txt", "LICENSE-SCOWL.txt", "LICENSE-WordNet.txt"}) {
        const std::string text = readResource(name).value_or("");
        // The blank line keeps the last paragraph of one notice from running into the first of the
        // next. A notice that came back empty leaves a spare separator, which
        // acknowledgementLines() drops as an empty paragraph.
        if (!notices.empty())
            notices += "\n\n";
        notices += text;
    }
    return std::make_shared<ReadingScreen>("Acknowledgements", acknowledgementLines(notices), true,
                                           MusicChoice::keep());
}

// Gives one entry per source line that is not blank, with the markup taken out. Unlike
// acknowledgementLines() it does not join lines, so a paragraph of the guide must stand on one
// source line to be read as one.
std::vector<std::string> guideLines(const std::string& markdown) {
    std::vector<std::string> lines;
    std::istringstream in(markdown);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::erase(line, '`');
        // Each pass removes one pair and searches again from the start, and it ends because the
        // line gets shorter every time. A single asterisk is left in the text.
        for (auto at = line.find("**"); at != std::string::npos; at = line.find("**"))
            line.erase(at, 2);
        line = Unicode::trimSpaces(line);
        if (line.empty())
            continue;
        // Upper case takes the place of the hash marks to set a heading apart. "## Getting Started
        // ##" has its first other character at 3 and its last at 17, so 15 characters are kept and
        // become "GETTING STARTED".
        if (line.front() == '#') {
            const auto first = line.find_first_not_of("# ");
            const auto last = line.find_last_not_of("# ");
            line = first == std::string::npos ? std::string()
                                              : Unicode::upper(line.substr(first, last - first + 1));
        }
        lines.push_back(line);
    }
    return lines;
}

std::shared_ptr<ReadingScreen> userGuide() {
    const auto text = readResource("Guide.md");
    return std::make_shared<ReadingScreen>(KeyMap::title(Command::userGuide),
                                           guideLines(text.value_or("The guide is missing.")), true,
                                           MusicChoice::keep());
}

std::shared_ptr<TextPromptScreen> changeName() {
    TextPromptScreen::Options options;
    options.emptyMessage = "Please type a name.";
    options.refusal = "Letters, spaces, apostrophes and hyphens only.";
    options.allowed = isNameCharacter;
    auto prompt =
        std::make_shared<TextPromptScreen>("Change Name",
                                           "Current name: " + App::shared().profile.displayName() +
                                               ". Type new name and press Return, or Escape to cancel.",
                                           "New name:", nullptr, std::move(options));
    // The prompt owns both callbacks, so a shared pointer captured in them would make it keep
    // itself alive for good. They hold a weak one, and popIfTop() copes with a prompt that is
    // gone.
    std::weak_ptr<Screen> weak = prompt;
    prompt->onSubmit = [weak](const std::string& typed) {
        auto& app = App::shared();
        app.profile.setName(typed);
        Audio::shared().play("correct");
        // The name is read back from the profile, not taken from what was typed, so the answer
        // tells the user what the profile now holds.
        answer("Name changed to " + app.profile.displayName() + ".");
        popIfTop(weak);
    };
    prompt->onCancel = [weak] {
        answer("Cancelled.");
        popIfTop(weak);
    };
    return prompt;
}

void emailDeveloper() {
    const std::string address(C::supportEmail);
    // Both answers give the address, so the user can still write by other means.
    if (platform::DesktopActions::current().openURL(C::mailto()))
        answer("Email client opened. Send your message to " + address + ".");
    else
        answer("Could not open email client. The address is " + address + ".");
}

void checkConnection() {
    answer("Checking internet connection...");
    // The result arrives through a callback, and the answer above fills the wait. The callback
    // captures nothing, so it does not depend on the screen that started the check still being
    // there.
    WordService::shared().checkConnection([](bool connected) {
        if (connected) {
            Audio::shared().play("online");
            answer("You are connected to the internet. All online features are available!");
        } else {
            Audio::shared().play("offline");
            answer("No internet connection detected. Offline mode active.");
        }
    });
}

void openWebsite(bool global) {
    const bool opened = platform::DesktopActions::current().openURL(str(C::website));
    const std::string text =
        opened ? "Website opened in your browser."
               : "Could not open your web browser. The website is " + spokenAddress(C::website) + ".";
    // The global case is answered through App::globalAnswer(). The row in the Info list passes
    // false and gets the ordinary answer.
    if (global)
        App::shared().globalAnswer(text);
    else
        answer(text);
}

void showSoundsFolder() {
    const std::string folder = Paths::soundsDir();
    std::error_code ec;
    // The error_code forms report a failure instead of throwing, so trouble with making the folder
    // or copying the guide does not stop the attempt to show the folder.
    fs::create_directories(folder, ec);
    const fs::path guide = fs::path(folder) / "SOUND_GUIDE.md";
    // The user may have written in their copy: it is never replaced.
    if (!fs::exists(guide, ec))
        fs::copy_file(Paths::resource("SOUND_GUIDE.md"), guide, ec);
    if (platform::DesktopActions::current().showFolder(folder, "SOUND_GUIDE.md"))
        Speaker::shared().help("The sounds folder is open in " + str(PlatformWords::fileManager) +
                                   ". SOUND_GUIDE.md in it explains how to replace a sound.",
                               true);
    else
        answer("Could not open " + str(PlatformWords::fileManager) + ". Your sounds folder is " + folder +
               "; open it yourself to replace a sound.");
}

void showDataFolder() {
    try {
        Paths::ensureDataDir();
    } catch (const std::exception&) {
        // Showing what is there is still worth trying.
    }
    const std::string folder = Paths::dataDir();
    if (platform::DesktopActions::current().showFolder(folder))
        Speaker::shared().help("The Tarvelo folder is open in " + str(PlatformWords::fileManager) + ".",
                               true);
    else
        answer("Could not open " + str(PlatformWords::fileManager) + ". Your Tarvelo folder is " + folder +
               ".");
}

std::string exportStatsTo(const std::string& path) {
    auto& app = App::shared();
    const std::string text = app.session.statsText(
        app.settings.lessonsCompleted(), static_cast<std::int64_t>(WordData::shared().achievements.size()));
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit(), so
    // a failure part way leaves an earlier export as it was.
    QSaveFile file(QString::fromStdString(path));
    const QByteArray bytes = QByteArray::fromStdString(text);
    // The tests run from left to right and stop at the first failure. A short write therefore
    // returns before commit(), and the unfinished file is discarded when the object goes out of
    // scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return "Could not export: " + file.errorString().toStdString() + ".";
    const QFileInfo info(QString::fromStdString(path));
    // Only the file and its folder are named, to keep the spoken answer short:
    // "/home/user/Documents/Tarvelo Stats.txt" gives "Stats exported to Tarvelo Stats in
    // Documents."
    return "Stats exported to " + info.completeBaseName().toStdString() + " in " +
           info.absoluteDir().dirName().toStdString() + ".";
}

void exportStats() {
    auto* dialog = new QFileDialog(App::shared().window, QStringLiteral("Export Statistics"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks the parent window, so without a main window the dialog has to be
    // modal for the whole application.
    dialog->setWindowModality(App::shared().window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Plain text (*.txt)"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        dialog->setDirectory(documents);
    dialog->selectFile(QStringLiteral("Tarvelo Stats.txt"));
    // The finished signal comes for saving and for cancelling alike, so this one handler gives
    // exactly one answer either way.
    QObject::connect(dialog, &QFileDialog::finished, [dialog](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            answer(exportStatsTo(files.first().toStdString()));
        else
            answer("Export cancelled.");
    });
    // This returns at once and the panel stays up. Nothing has been saved when the function ends;
    // the result comes through the handler above.
    dialog->open();
    // The screen reader reads the panel; with the system voice it would open in silence.
    Speaker::shared().focus(
        "Export Statistics. Type a file name and press Return to save, or Escape to cancel.", true);
}

void clearAll() {
    confirm("Clear all scores and progress?", [](bool yes) {
        if (!yes) {
            answer("Cancelled.");
            return;
        }
        auto& app = App::shared();
        app.scores.clearAll();
        // Of the settings only the typing progress is emptied, and this must come before
        // saveSettings() so that the saved copy is empty too. Choices such as volume or font size
        // stay as they are.
        app.settings.typingProgress.clear();
        app.saveSettings();
        app.session.clearProgress();
        app.hadPerfectGame = false;
        answer("All data cleared.");
        // The list the user returns to may show figures that have just been cleared, so its rows
        // are built again. Other kinds of screen fail the cast and are left alone.
        if (MainWindow* window = app.window)
            if (auto* list = dynamic_cast<ListScreen*>(window->top()))
                list->rebuild();
    });
}

} // namespace Shell
