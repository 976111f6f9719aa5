#pragma once

#include "ScratchDir.h"
#include "data/Paths.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

// A player's surroundings: a scratch data folder with its sounds folder, and a
// main queue the test runs by hand.
class AudioFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDispatch = Dispatch::backend();
        Dispatch::install(queue);
        previousDataDir = Paths::overrideDataDir;
        Paths::overrideDataDir = scratch.path().string();
        std::filesystem::create_directories(Paths::soundsDir());
        Audio::silent = false;
    }

    void TearDown() override {
        Audio::silent = false;
        Paths::overrideDataDir = previousDataDir;
        Dispatch::install(previousDispatch);
    }

    // A file in the user's sounds folder.
    static std::string user(const std::string& file) {
        return (std::filesystem::path(Paths::soundsDir()) / file).string();
    }

    ScratchDir scratch;
    std::shared_ptr<Dispatch::ManualBackend> queue = std::make_shared<Dispatch::ManualBackend>();
    std::shared_ptr<Dispatch::Backend> previousDispatch;
    std::optional<std::string> previousDataDir;
};
