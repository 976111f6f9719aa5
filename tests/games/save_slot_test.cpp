/*
 * Runs SaveSlot against real files and reads the results back from disk. load() sorts what it
 * finds into ok, invalid or unreadable. save() checks a snapshot and writes it, either waiting for
 * the outcome or leaving it to a background writer that flush(), discard() and finishAll() deal
 * with. Besides the save itself, the tests watch its ".tmp" and ".bad" neighbours, which show what
 * an interrupted write or a rejected game left behind. Each test has its own ScratchDir, but the
 * control of writers is shared by the process and must be put back.
 */
#include "OtherUser.h"
#include "ScratchDir.h"
#include "data/SafeJSON.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "selftest/GameSaveTests.h"

#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using GameSaveTests::chainSave;
using nlohmann::json;

namespace {

std::vector<std::string> chainIn(const json& save) {
    return SafeJSON::stringList(SafeJSON::member(SafeJSON::member(save, "state"), "chain"));
}

// Exceptions are turned off, so unreadable JSON gives a discarded value here instead of throwing
// from the parser.
json fileJSON(const std::string& path) {
    return json::parse(ScratchDir::read(path), nullptr, false);
}

std::vector<std::string> longChain(char first, int count) {
    std::vector<std::string> words;
    for (int n = 0; n < count; ++n)
        words.push_back(std::string(1, first) + GameSaveTests::letters(n));
    return words;
}

// The names of this process's threads.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    // Linux keeps one folder per thread here. The `comm` file in each ends with a newline, which
    // is removed so the names compare exactly.
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::string name = ScratchDir::read(entry.path().string() + "/comm");
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        names.push_back(name);
    }
    return names;
}

} // namespace

// A save that fails validation goes to ".bad"; a ".bad" already there is the
// user's own game moved aside at load time and must survive.
TEST(SaveSlot, ABadSnapshotNeverDeletesAnInvalidSaveMovedAside) {
    ScratchDir dir;
    const std::string path = dir.file("saved_word_chain.json");
    ScratchDir::write(path, R"({"game": "word_chain", "mine": true})");
    auto slot = std::make_shared<SaveSlot>("word_chain", path);
    // Loading the invalid file is what moves it to ".bad", setting up the clash that the next save
    // must resolve.
    ASSERT_EQ(slot->load().status, SaveStatus::invalid);
    ASSERT_TRUE(fs::exists(path + ".bad"));

    EXPECT_FALSE(slot->save(chainSave({"café"}), true));
    EXPECT_EQ(fileJSON(path + ".bad-2")["mine"], true) << "the user's file moved on";
    EXPECT_EQ(fileJSON(path + ".bad")["state"]["chain"][0], "café");

    // The ".bad" file is now the slot's own rejected snapshot, so it may be overwritten. That is
    // why no ".bad-3" appears, however many snapshots fail.
    EXPECT_FALSE(slot->save(chainSave({"zz", "zebra"}, [](json& s) { s["score"] = "lots"; }), true));
    EXPECT_EQ(fileJSON(path + ".bad")["score"], "lots") << "later bad snapshots overwrite ours";
    EXPECT_EQ(fileJSON(path + ".bad-2")["mine"], true);
    EXPECT_FALSE(fs::exists(path + ".bad-3"));

    EXPECT_TRUE(slot->save(chainSave({"apple"}), true));
    EXPECT_EQ(chainIn(fileJSON(path)), std::vector<std::string>{"apple"});
}

TEST(SaveSlot, AFileWithoutReadPermissionIsUnreadableAndKept) {
    if (!OtherUser::available())
        GTEST_SKIP() << "no other user to be";
    ScratchDir dir;
    OtherUser::ownFolder(dir.path());
    const std::string path = dir.file("s.json");
    ASSERT_TRUE(SaveSlot::atomicWrite(chainSave({"apple"}), path));
    OtherUser::makeUnreadable(path);
    // The function reports by text, empty for success, and the comparison is made outside it.
    // Neither save() nor discard() may touch a file that could not be read; the contents are
    // checked once access is restored.
    EXPECT_EQ(OtherUser::run([&path]() -> std::string {
                  auto slot = std::make_shared<SaveSlot>("word_chain", path);
                  if (slot->load().status != SaveStatus::unreadable)
                      return "not unreadable";
                  if (slot->save(chainSave({"apple", "egg"}), true))
                      return "saved over it";
                  slot->discard();
                  return "";
              }),
              "");
    OtherUser::restore(path);
    EXPECT_EQ(chainIn(fileJSON(path)), std::vector<std::string>{"apple"});
}

TEST(SaveSlot, APipeAtThePathIsUnreadableWithoutWaitingForAWriter) {
    ScratchDir dir;
    const std::string path = dir.file("s.json");
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a load that waited would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    auto slot = std::make_shared<SaveSlot>("word_chain", path);
    EXPECT_EQ(slot->load().status, SaveStatus::unreadable);
    EXPECT_FALSE(slot->canSave);
}

TEST(SaveSlot, AByteOrderMarkIsSkipped) {
    ScratchDir dir;
    const std::string path = dir.file("s.json");
    ScratchDir::write(path, "\xEF\xBB\xBF" + chainSave({"apple"}).dump());
    EXPECT_EQ(std::make_shared<SaveSlot>("word_chain", path)->load().status, SaveStatus::ok);
}

TEST(SaveSlot, LoadingClearsATemporaryFileLeftByACrash) {
    ScratchDir dir;
    const std::string path = dir.file("s.json");
    ASSERT_TRUE(SaveSlot::atomicWrite(chainSave({"apple"}), path));
    // Only the temporary file is cut short. The real save beside it is whole, so loading must
    // succeed and clear the leftover away.
    ScratchDir::write(path + ".tmp", "{\"half");
    auto slot = std::make_shared<SaveSlot>("word_chain", path);
    EXPECT_EQ(slot->load().status, SaveStatus::ok);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(SaveSlot, TheWriterIsNamedForItsGameWithinLinuxsLimit) {
    ScratchDir dir;
    auto slot = std::make_shared<SaveSlot>("word_scramble", dir.file("s.json"));
    // Keeps the writer alive for 0.3 seconds, so its thread still exists when the names are read
    // after 50 milliseconds.
    slot->writeDelay = 0.3;
    slot->save(json::object(), false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto names = threadNames();
    // Linux allows 15 characters in a thread name: "save-word_scramble" has 18 and is cut to
    // "save-word_scram".
    EXPECT_NE(std::find(names.begin(), names.end(), "save-word_scram"), names.end());
    slot->discard();
}

TEST(SaveSlot, AWaitingSaveTimesOutOnAStuckDiskAndTheWriteStillLands) {
    ScratchDir dir;
    const std::string path = dir.file("s.json");
    auto slot = std::make_shared<SaveSlot>("word_chain", path);
    slot->writeDelay = 0.4;
    ASSERT_TRUE(slot->save(chainSave({"apple"}), false));
    // The write is held back for 0.4 seconds, so waiting 0.1 must give up and report false. Giving
    // up does not cancel the write, which the longer flush then sees finished.
    EXPECT_FALSE(slot->flush(0.1));
    EXPECT_TRUE(slot->flush(5));
    EXPECT_EQ(chainIn(fileJSON(path)), std::vector<std::string>{"apple"});
}

TEST(SaveSlot, ASlotNotOwnedBySharedPointerWritesOnTheCallersThread) {
    ScratchDir dir;
    const std::string path = dir.file("s.json");
    SaveSlot slot("word_chain", path);
    EXPECT_TRUE(slot.save(chainSave({"apple"}), true));
    EXPECT_EQ(chainIn(fileJSON(path)), std::vector<std::string>{"apple"});
}

// A program killed in the middle of a burst of saves leaves a save that loads
// (the old snapshot or a new one, never half of one), and nothing that trips
// the next save.
TEST(SaveSlot, AKillInABurstOfSavesNeverLeavesAHalfWrittenGame) {
    ScratchDir dir;
    const std::string path = dir.file("saved_word_chain.json");
    // The two lengths, 6000 and 9000 words, tell the snapshots apart after a kill; any other
    // length would mean a damaged game.
    const json first = chainSave(longChain('a', 6000));
    const json second = chainSave(longChain('b', 9000));
    ASSERT_TRUE(SaveSlot::atomicWrite(first, path));
    std::mt19937 random(12345);
    int sawTemporary = 0;
    for (int round = 0; round < 50; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves its loop, so it cannot run on into the parent's checks; only the
        // kill ends it. Every third save waits for its write and the others do not, so kills can
        // land in both kinds.
        if (child == 0) {
            auto slot = std::make_shared<SaveSlot>("word_chain", path);
            for (int i = 0;; ++i)
                slot->save(i % 2 ? first : second, i % 3 == 0);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 40000)(random)));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so nothing is still writing when the files are
        // examined.
        waitpid(child, nullptr, 0);
        // Counted before load(), which clears the temporary file away.
        sawTemporary += fs::exists(path + ".tmp");

        auto slot = std::make_shared<SaveSlot>("word_chain", path);
        const auto loaded = slot->load();
        // Fatal, since loaded.data is dereferenced next.
        ASSERT_EQ(loaded.status, SaveStatus::ok) << "round " << round;
        const auto words = chainIn(*loaded.data);
        EXPECT_TRUE(words.size() == 6000 || words.size() == 9000) << "round " << round;
        EXPECT_FALSE(fs::exists(path + ".tmp")) << "round " << round;
        ASSERT_FALSE(fs::exists(path + ".bad")) << "round " << round;
    }
    // The kills did land inside writes now and then; the later save is not troubled by them.
    RecordProperty("temporary_files_found", sawTemporary);
    auto slot = std::make_shared<SaveSlot>("word_chain", path);
    ASSERT_EQ(slot->load().status, SaveStatus::ok);
    // Written after load(), so this time save() itself has to cope with the leftover file.
    ScratchDir::write(path + ".tmp", "left behind");
    EXPECT_TRUE(slot->save(chainSave({"apple"}), true));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(chainIn(fileJSON(path)), std::vector<std::string>{"apple"});
}

TEST(SaveSlot, FinishingAtQuitEndsEveryWriterAndLaterSavesStillWrite) {
    ScratchDir dir;
    std::vector<std::shared_ptr<SaveSlot>> saveSlots;
    for (const char* name : {"a.json", "b.json"}) {
        saveSlots.push_back(std::make_shared<SaveSlot>("word_chain", dir.file(name)));
        saveSlots.back()->writeDelay = 0.1;
        saveSlots.back()->save(chainSave({"apple"}), false);
    }
    // Both slots still have a delayed write pending. finishAll() must see them onto the disk
    // within its five seconds, not drop them.
    SaveSlot::finishAll(5);
    EXPECT_EQ(SaveSlot::runningWriters(), 0);
    for (const char* name : {"a.json", "b.json"})
        EXPECT_EQ(chainIn(fileJSON(dir.file(name))), std::vector<std::string>{"apple"}) << name;
    // Asks not to wait, yet the file is read on the very next line: once the writers are finished,
    // a save is written before save() returns.
    EXPECT_TRUE(saveSlots[0]->save(chainSave({"apple", "egg"}), false));
    EXPECT_EQ(chainIn(fileJSON(dir.file("a.json"))), (std::vector<std::string>{"apple", "egg"}));
    EXPECT_EQ(SaveSlot::runningWriters(), 0);
    // The finished state belongs to the whole process, so it is undone here for the tests that run
    // later.
    SaveSlot::restartWriters();
}
