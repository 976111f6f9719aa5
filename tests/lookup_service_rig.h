/*
 * Gives lookup tests a word service in a known state: an empty data folder of its own, no real
 * waiting, and a fake network that the test programs through `net`. The word service and the pacer
 * are shared objects of the process, so SetUp resets them and TearDown puts things back. The
 * folder is removed only after the service is idle.
 */
#pragma once

// A clean word service on a scratch data folder with a fake transport, for the lookup tests.

#include "data/Paths.h"
#include "data/WordData.h"
#include "lookup/NetPacer.h"
#include "lookup/WordService.h"
#include "platform/Uptime.h"
#include "selftest/WordsServiceTests.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

class LookupServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WordData::shared().loadSmall();
        WordData::shared().loadSpellingNow();
    }
    void SetUp() override {
        // Tables of cases call SetUp again for each case: drop the previous folder first.
        removeFolder();
        static int counter = 0;
        // Process id and counter together keep the folder apart from those of test programs
        // running alongside and of earlier cases.
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvelo-lookup-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Paths::overrideDataDir = dir_.string();
        ws().resetForTest();
        WordService::cacheLimit = 2000;
        ws().networkAllowed = true;
        pacer().setNow([] { return platform::uptime(); });
        // Waits asked for by the pacer return at once.
        pacer().setSleep([](double) {});
        pacer().reset(0.0);
        net = std::make_shared<WordsServiceTests::FakeNet>();
        // The transport holds its own reference to the fake, so replacing `net` can't leave it
        // dangling.
        pacer().setTransport([n = net](const NetRequest& r) { return n->transport(r); });
    }
    void TearDown() override {
        // Goes first, while the data folder override still points at this folder.
        removeFolder();
        WordsServiceTests::restore();
        Paths::overrideDataDir.reset();
    }
    void removeFolder() {
        // Empty before the first SetUp and after a removal, so repeated calls do nothing.
        if (dir_.empty())
            return;
        // A cache write still running would recreate the folder after it is removed.
        ws().waitIdleForTest();
        // With an error code a failed removal doesn't throw.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }

    static WordService& ws() { return WordService::shared(); }
    static NetPacer& pacer() { return NetPacer::shared(); }
    static LookupResult valid(const std::string& word, const std::string& text, bool current = true) {
        LookupResult r;
        r.valid = true;
        r.word = word;
        r.definitions.push_back(Definition{"noun", text, "", {}});
        r.source = "wiktionary";
        r.labelsChecked = current;
        return r;
    }
    static WordsServiceTests::FakeNet::Status status(int code, NetOutcome::Headers h = {}) {
        return WordsServiceTests::FakeNet::Status{code, std::move(h)};
    }

    std::shared_ptr<WordsServiceTests::FakeNet> net;
    std::filesystem::path dir_;
};
