#pragma once

#include "ScratchDir.h"
#include "data/Paths.h"
#include "data/Settings.h"
#include "platform/Appearance.h"
#include "platform/Dispatch.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/RecordingAudioBackend.h"
#include "platform/SpeechRecorder.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/MainWindow.h"
#include "ui/ScreenHost.h"
#include "ui/Theme.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Screens under test speak into a recorder, play into a recording sound
// output, read settings of their own and run delayed work on a manual clock.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDispatch = Dispatch::backend();
        Dispatch::install(queue);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(scratch.path()));

        recorder = std::make_shared<platform::SpeechRecorder>();
        presence = std::make_shared<platform::ManualScreenReaderPresence>(false);
        Speaker& speaker = Speaker::shared();
        speaker.use(recorder, recorder, presence);
        speaker.useSettings([this]() -> Settings& { return settings; });
        speaker.voiceOverRunning = false;
        Speaker::muted = false;

        // Stand-in effects in the user's sounds folder, so the output can tell them apart.
        previousDataDir = Paths::overrideDataDir;
        Paths::overrideDataDir = scratch.file("data");
        std::filesystem::create_directories(Paths::soundsDir());
        for (const char* name : {"menu_move", "menu_select", "menu_back", "letter_type", "letter_delete"})
            ScratchDir::write(Paths::soundsDir() + "/" + name + ".wav", std::string("AUDIO 0.1 ") + name);
        sound = std::make_shared<platform::RecordingAudioBackend>();
        Audio::silent = false;
        Audio::shared().use(sound);
        Audio::shared().useSettings([this]() -> const Settings& { return settings; });
        // As at launch, the effects (the stand-ins above among them) are read before the first sound.
        Audio::shared().loadEffects();
        queue->runPending();

        Theme::useSettings([this]() -> const Settings& { return settings; });
        Theme::useAppearance(appearance);
        ScreenHost::install(nullptr);
    }

    void TearDown() override {
        Speaker& speaker = Speaker::shared();
        speaker.status = nullptr;
        speaker.voiceOverRunning = false;
        speaker.useSettings(nullptr);
        Audio::shared().useSettings(nullptr);
        Theme::useSettings(nullptr);
        Theme::useAppearance(nullptr);
        ScreenHost::install(nullptr);
        queue->runPending();
        Dispatch::install(previousDispatch);
        Audio::shared().use(std::make_shared<platform::RecordingAudioBackend>());
        Paths::overrideDataDir = previousDataDir;
    }

    // What the system voice said since the last clear().
    std::vector<std::string> spoken() const {
        return recorder->texts(platform::SpeechRecorder::Channel::systemVoice);
    }
    // Starts of an effect since the last clearRecords().
    std::size_t plays(const std::string& name) const {
        std::size_t n = 0;
        const auto& voices = sound->voices();
        for (std::size_t i = soundsBefore; i < voices.size(); ++i)
            n += voices[i].label == name && !voices[i].loop;
        return n;
    }
    std::size_t anyPlays() const {
        std::size_t n = 0;
        const auto& voices = sound->voices();
        for (std::size_t i = soundsBefore; i < voices.size(); ++i)
            n += !voices[i].loop;
        return n;
    }
    void clearRecords() {
        recorder->clear();
        soundsBefore = sound->voices().size();
    }

    ScratchDir scratch;
    Settings settings;
    std::shared_ptr<Dispatch::ManualBackend> queue = std::make_shared<Dispatch::ManualBackend>();
    std::shared_ptr<Dispatch::Backend> previousDispatch;
    std::shared_ptr<platform::SpeechRecorder> recorder;
    std::shared_ptr<platform::ManualScreenReaderPresence> presence;
    std::shared_ptr<platform::RecordingAudioBackend> sound;
    std::size_t soundsBefore = 0;
    std::optional<std::string> previousDataDir;
    std::shared_ptr<platform::FixedAppearance> appearance = std::make_shared<platform::FixedAppearance>();
};

// The same with the one main window made for the test and gone after it.
class MainWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override {
        window.reset();
        UiTest::TearDown();
    }

    std::unique_ptr<MainWindow> window;
};
