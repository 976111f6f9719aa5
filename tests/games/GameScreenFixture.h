/*
 * Runs a game screen on the shell's window with recording outputs in place of speech and sound.
 * SetUp swaps those outputs in, loads the effects, puts an empty list at the bottom of the window
 * and makes the launcher build a MiniGame whatever game it is asked for. A test then shows a
 * screen, sends it key presses and reads the result from the recorder, the sound output or the
 * lines said. The outputs and launcher hooks are shared by the whole process, so TearDown has to
 * clear or replace them before another test runs.
 */
#pragma once

#include "MiniGame.h"
#include "ShellFixture.h"
#include "games/GameLauncher.h"
#include "games/GameScreen.h"
#include "games/SaveSlot.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/RecordingAudioBackend.h"
#include "platform/SpeechRecorder.h"
#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "ui/BoardView.h"
#include "ui/KeyPress.h"
#include "ui/TypingSurface.h"

#include <filesystem>

// The rows of a list screen as it reads them; none for another kind of screen.
inline std::vector<std::string> rows(const Screen* screen) {
    // A null screen fails the cast as well, and so gives no rows.
    std::vector<std::string> out;
    if (auto* list = dynamic_cast<const ListScreen*>(screen))
        for (std::int64_t i = 0; i < list->rowCount(); ++i)
            out.push_back(list->rowText(i));
    return out;
}

// The real window and stores, a game of our own, speech caught by a recorder
// (so keyboard echo can be heard) and sounds by a recording output.
class GameScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        recorder = std::make_shared<platform::SpeechRecorder>();
        // One recorder fills both speech roles, so voice() can read the system voice channel from
        // it.
        Speaker::shared().use(recorder, recorder,
                              std::make_shared<platform::ManualScreenReaderPresence>(false));
        std::filesystem::create_directories(Paths::soundsDir());
        // The files must exist before loadEffects() below reads the folder.
        for (const char* name : {"letter_type", "letter_delete", "menu_back", "menu_select", "game_start",
                                 "game_over", "high_score", "dice_roll", "quick_play"})
            ScratchDir::write(Paths::soundsDir() + "/" + name + ".wav", std::string("AUDIO 0.1 ") + name);
        sound = std::make_shared<platform::RecordingAudioBackend>();
        Audio::silent = false;
        Audio::shared().use(sound);
        // As at launch, the effects (the stand-ins above among them) are read before the first sound.
        Audio::shared().loadEffects();
        dispatch->runPending();
        root = std::make_shared<ListScreen>("Root", std::nullopt, [] { return std::vector<ListItem>{}; });
        window->push(root);
        // The arrival of the root list is forgotten, so the first line a test finds comes from its
        // own screen.
        said.clear();
        recorder->clear();
        // The function holds this fixture's pointer, so TearDown must clear it before the fixture
        // goes.
        GameLauncher::factoryOverride = [this](const std::string&, const std::string& difficulty,
                                               Scores& scores) {
            auto game = std::make_shared<MiniGame>(difficulty, scores);
            made.push_back(game);
            return game;
        };
    }

    void TearDown() override {
        GameLauncher::factoryOverride = nullptr;
        GameLauncher::chooser = nullptr;
        GameLauncher::quickPlayStarting = false;
        // Saves still waiting are written out while the test's folders stand, before
        // ShellTest::TearDown runs.
        for (auto& game : made)
            if (game->saveSlot)
                game->saveSlot->flush(5);
        made.clear();
        ShellTest::TearDown();
        Audio::shared().use(std::make_shared<platform::RecordingAudioBackend>());
    }

    // A game shown on the window, started by its arrival.
    std::shared_ptr<GameScreen> show(std::shared_ptr<MiniGame> game = nullptr) {
        // The default game shares the App's scores, so its result shows in App::shared().scores.
        if (!game)
            game = std::make_shared<MiniGame>("easy", App::shared().scores);
        auto screen = std::make_shared<GameScreen>(game);
        window->push(screen);
        return screen;
    }
    // The cast is unchecked: the screen's engine must be a MiniGame.
    MiniGame& gameOf(const GameScreen& screen) { return static_cast<MiniGame&>(*screen.engine); }

    // A key typed now; an empty key code types the characters.
    static KeyPress key(const std::string& characters, std::uint16_t code = platform::KeyCode::unknown,
                        std::uint32_t mods = 0, std::optional<double> stamp = std::nullopt) {
        platform::KeyEvent e;
        e.characters = characters;
        e.charactersIgnoringModifiers = characters;
        e.keyCode = code;
        e.modifierFlags = mods;
        e.timestamp = stamp.value_or(platform::uptime());
        return KeyPress(e);
    }

    std::size_t plays(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& v : sound->voices())
            n += v.label == name && !v.loop;
        return n;
    }
    std::vector<std::string> voice() const {
        return recorder->texts(platform::SpeechRecorder::Channel::systemVoice);
    }
    std::size_t heardCount(const std::string& text) const {
        return static_cast<std::size_t>(std::count(said.begin(), said.end(), text));
    }
    std::string field(const GameScreen& screen) const { return screen.board->surface->text(); }

    std::shared_ptr<platform::SpeechRecorder> recorder;
    std::shared_ptr<platform::RecordingAudioBackend> sound;
    std::shared_ptr<ListScreen> root;
    // Holds the games built by the launcher's factory; those given to show() are not added.
    std::vector<std::shared_ptr<MiniGame>> made;
};
