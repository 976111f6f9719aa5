// Every file the program keeps in the data folder, met in the states a
// user's folder can really be in: damaged (cut off by a full disk), nested
// far too deeply (a hand-edited or hostile file), far too large, and present
// but unreadable (left owned by root by one run under sudo). Each file is
// read and then written by its own owner, the way the program does: nothing
// crashes, the user's bytes are never lost or overwritten, and the user hears
// which file and why.
#include "ChildProcess.h"
#include "OtherUser.h"
#include "ScratchDir.h"
#include "TestPaths.h"
#include "app/App.h"
#include "data/Paths.h"
#include "data/Profile.h"
#include "data/SafeJSON.h"
#include "data/Scores.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "lookup/WordService.h"
#include "platform/Dispatch.h"
#include "selftest/GameSaveTests.h"
#include "speech/LearnedFilter.h"
#include "speech/Speaker.h"
#include "update/AppUpdate.h"
#include "update/Feedback.h"
#include "update/FeedbackDraft.h"
#include "writing/JournalStore.h"
#include "writing/SpellChecker.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One file and how its owner reads and writes it.
struct Owner {
    Owner(std::string file_, std::size_t limit_, std::function<std::string()> read_,
          std::function<bool()> write_)
        : file(std::move(file_))
        , limit(limit_)
        , read(std::move(read_))
        , write(std::move(write_)) {}

    std::string file;
    std::size_t limit = SafeJSON::sizeLimit;
    // Reads the file as the program does; gives what the user hears about it.
    std::function<std::string()> read;
    // Then writes something new as the program does; true when it was written.
    std::function<bool()> write;
    // The program's own bookkeeping, not the user's: a damaged one is simply replaced.
    bool replaceable = false;
    // Written once for good (the install identifier): a second write changes nothing.
    bool writesOnce = false;
    // Sentences that differ from the load contract's own.
    std::optional<std::string> damagedSaid, tooLargeSaid, unreadableSaid;
};

// What the main queue says meanwhile, for owners that read on a worker.
std::string announced(const std::function<void()>& work) {
    auto manual = std::make_shared<Dispatch::ManualBackend>();
    Dispatch::install(manual);
    std::string heard;
    Speaker::shared().status = [&heard](const std::string& text) { heard += text; };
    work();
    manual->runPending();
    Speaker::shared().status = nullptr;
    return heard;
}

std::vector<Owner> owners() {
    std::vector<Owner> out;
    const auto store = [&out](std::string file, auto make) {
        out.push_back(Owner{file, SafeJSON::sizeLimit,
                            [make] {
                                auto s = make();
                                s->load();
                                return s->loadError.value_or("");
                            },
                            [make] {
                                auto s = make();
                                s->load();
                                return s->save();
                            }});
    };
    store("visual_settings.json", [] { return std::make_shared<Settings>(); });
    store("scores.json", [] { return std::make_shared<Scores>(); });
    store("session_data.json", [] { return std::make_shared<Session>(); });
    store("user_profile.json", [] { return std::make_shared<Profile>(); });

    Owner journal{"journal_entries.json", JournalStore::sizeLimit,
                  [] {
                      JournalStore s;
                      s.load();
                      return s.loadError.value_or("");
                  },
                  [] {
                      JournalStore s;
                      s.load();
                      return s.create("Tuesday", "A walk by the river.").has_value();
                  }};
    journal.unreadableSaid = std::string(JournalStore::couldNotOpen);
    out.push_back(journal);

    out.push_back({"journal_draft.json", SafeJSON::sizeLimit,
                   [] {
                       std::optional<std::string> problem;
                       JournalStore().loadDraft(&problem);
                       return problem.value_or("");
                   },
                   [] { return JournalStore().saveDraft("Tuesday", "A walk", std::nullopt); }});
    out.push_back({"quick_note_draft.json", SafeJSON::sizeLimit,
                   [] {
                       std::optional<std::string> problem;
                       JournalStore().loadQuickNoteDraft(&problem);
                       return problem.value_or("");
                   },
                   [] { return JournalStore().saveQuickNoteDraft("Milk", "Buy milk", std::nullopt); }});
    out.push_back({"personal_words.json", SafeJSON::sizeLimit,
                   [] { return SpellChecker().personalProblem().value_or(""); },
                   [] { return SpellChecker().addPersonal("zorblat"); }});

    out.push_back({"dictionary_cache.json", WordService::cacheFileLimit,
                   [] { return announced([] { WordService().diskSnapshot(); }); },
                   [] {
                       LookupResult result;
                       result.valid = true;
                       result.word = "zorblat";
                       std::string before;
                       SafeJSON::readFile(WordService::cachePath(), before, WordService::cacheFileLimit);
                       WordService().putForTest("zorblat", result);
                       std::string after;
                       SafeJSON::readFile(WordService::cachePath(), after, WordService::cacheFileLimit);
                       return after != before && after.find("zorblat") != std::string::npos;
                   }});
    out.push_back({"learned_filter.json", SafeJSON::sizeLimit,
                   [] {
                       return announced([] {
                           LearnedFilter::shared().reset();
                           LearnedFilter::shared().ensureLoaded();
                       });
                   },
                   [] {
                       // A word not learned before, so that every call writes.
                       static int learned = 0;
                       const std::string word = "zorblat" + std::to_string(++learned);
                       LearnedFilter::shared().learn(word, {"offensive"}, "test");
                       std::string after;
                       SafeJSON::readFile(LearnedFilter::path(), after);
                       return after.find(word) != std::string::npos;
                   }});

    Owner queue{"feedback_queue.json", SafeJSON::sizeLimit,
                [] {
                    std::string heard;
                    announced([&heard] {
                        Feedback::submit("bug", "It froze.",
                                         [&heard](Feedback::Submitted s) { heard = s.problem.value_or(""); });
                    });
                    return heard;
                },
                [] { return Feedback::record(Feedback::build("bug", "Again.")); }};
    out.push_back(queue);
    out.push_back({"feedback_draft.json", SafeJSON::sizeLimit,
                   [] {
                       std::optional<std::string> problem;
                       FeedbackDraft::load(nullptr, &problem);
                       return problem.value_or("");
                   },
                   [] { return FeedbackDraft::save("bug", "It froze when I pressed F1."); }});
    // A new identifier is made when the old one cannot be used; nothing of the user's is in it.
    Owner install{"install_id.json", SafeJSON::sizeLimit,
                  [] {
                      Feedback::installID();
                      return std::string();
                  },
                  [] {
                      const std::string id = Feedback::installID();
                      std::string after;
                      SafeJSON::readFile(Paths::file("install_id.json"), after);
                      return after.find(id) != std::string::npos;
                  }};
    install.damagedSaid = install.tooLargeSaid = install.unreadableSaid = "";
    install.writesOnce = true;
    out.push_back(install);
    Owner stamp{"last_app_check.json", SafeJSON::sizeLimit,
                [] { return AppUpdate::lastChecked(Paths::dataDir()) == 0 ? "" : "a time was read"; },
                [] {
                    AppUpdate::stampCheck(Paths::dataDir(), 12345);
                    return AppUpdate::lastChecked(Paths::dataDir()) == 12345;
                }};
    stamp.replaceable = true;
    stamp.damagedSaid = stamp.tooLargeSaid = stamp.unreadableSaid = "";
    out.push_back(stamp);

    for (const auto& [key, name] : SavedGames::fileNames) {
        const std::string game(key);
        const std::string title = SavedGames::title(game);
        Owner save{std::string(name), SafeJSON::sizeLimit,
                   [game, title] {
                       SaveSlot slot(game);
                       switch (slot.load().status) {
                       case SaveStatus::corrupt:
                       case SaveStatus::invalid:
                           return SavedGames::corruptMessage(title);
                       case SaveStatus::unreadable:
                           return SavedGames::unreadableMessage(title);
                       default:
                           return std::string();
                       }
                   },
                   [game] {
                       auto slot = std::make_shared<SaveSlot>(game);
                       slot->load();
                       if (game != "word_chain")
                           return slot->canSave;
                       return slot->save(GameSaveTests::chainSave({"apple"}), true);
                   }};
        save.damagedSaid = save.tooLargeSaid = SavedGames::corruptMessage(title);
        save.unreadableSaid = SavedGames::unreadableMessage(title);
        out.push_back(save);
    }
    return out;
}

class UserFilesTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // Nothing goes to a real feedback host.
        setenv("TARVELO_TEST_FEEDBACK_URL", "http://127.0.0.1:9/beta/feedback", 1);
        LearnedFilter::shared().reset();
    }
    void TearDown() override {
        unsetenv("TARVELO_TEST_FEEDBACK_URL");
        LearnedFilter::shared().reset();
        Dispatch::install(std::make_shared<Dispatch::ManualBackend>());
        DataFolderTest::TearDown();
    }
    void clearFolder() {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            fs::remove_all(entry.path());
    }
};

} // namespace

TEST_F(UserFilesTest, EveryUserFileHasAnOwnerHere) {
    std::vector<std::string> covered;
    for (const Owner& o : owners())
        covered.push_back(o.file);
    std::vector<std::string> all = App::userFiles();
    std::sort(covered.begin(), covered.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(covered, all);
}

TEST_F(UserFilesTest, DamagedOrNestedFarTooDeeplyIsKeptAsideAndTold) {
    // Brackets a hundred thousand deep inside an otherwise harmless value:
    // 200 KB, far under every size limit, and far over the depth limit.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        const char* label;
        std::string value;
    } states[] = {
        {"cut off by a full disk", R"("the user's own wo)"},
        {"nested far too deeply", deep},
    };
    for (const auto& state : states) {
        for (const Owner& o : owners()) {
            SCOPED_TRACE(std::string(state.label) + ": " + o.file);
            clearFolder();
            const std::string path = file(o.file);
            const std::string bytes = (o.file == "journal_entries.json" || o.file == "personal_words.json")
                                          ? "[" + state.value + "]"
                                          : R"({"extra": )" + state.value + "}";
            ScratchDir::write(path, bytes);
            EXPECT_EQ(o.read(), o.damagedSaid.value_or(o.file +
                                                       " was damaged and could not be read. A copy was "
                                                       "saved as " +
                                                       o.file + ".corrupt-1."));
            if (!o.replaceable) {
                EXPECT_EQ(ScratchDir::read(path + ".corrupt-1"), bytes) << "the user's bytes are kept";
            }
            EXPECT_TRUE(o.write()) << "a fresh file takes its place";
        }
    }
}

TEST_F(UserFilesTest, FarTooLargeIsKeptAsideUnreadAndTold) {
    for (const Owner& o : owners()) {
        SCOPED_TRACE(o.file);
        clearFolder();
        const std::string path = file(o.file);
        // A sparse file: its size alone must turn it away, not reading it.
        ScratchDir::write(path, "[");
        fs::resize_file(path, o.limit + 1);
        EXPECT_EQ(o.read(), o.tooLargeSaid.value_or(SafeJSON::tooLargeSentence(o.file, o.limit) +
                                                    " A copy was saved as " + o.file + ".corrupt-1."));
        if (!o.replaceable) {
            EXPECT_EQ(fs::file_size(path + ".corrupt-1"), o.limit + 1) << "the user's bytes are kept";
        }
        EXPECT_TRUE(o.write()) << "a fresh file takes its place";
    }
}

TEST_F(UserFilesTest, UnreadableIsNeverOverwrittenAndTold) {
    if (!OtherUser::available())
        GTEST_SKIP() << "no other user to be";
    OtherUser::ownFolder(dir.path());
    for (const Owner& o : owners()) {
        SCOPED_TRACE(o.file);
        const std::string path = file(o.file);
        const std::string bytes = R"(["the user's own", "words"])";
        ScratchDir::write(path, bytes);
        OtherUser::makeUnreadable(path);
        const std::string failed = OtherUser::run([&o] {
            const std::string heard = o.read();
            const std::string expected = o.unreadableSaid.value_or(
                o.file + " could not be opened, so nothing new will be saved to it this time.");
            if (heard != expected)
                return "heard \"" + heard + "\", expected \"" + expected + "\"";
            if (o.write())
                return std::string("it was written over");
            return std::string();
        });
        EXPECT_EQ(failed, "");
        OtherUser::restore(path);
        EXPECT_EQ(ScratchDir::read(path), bytes) << "left as it was";
        fs::remove(path);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir.path(), ec))
            fs::remove_all(entry.path(), ec);
    }
}

// Queued messages, the journal and every other file are the user's alone,
// also where the home folder is open to others; an older file of another
// mode becomes so at its next write.
TEST_F(UserFilesTest, EveryFileIsWrittenForTheUserAlone) {
    const mode_t umaskBefore = ::umask(0);
    for (const Owner& o : owners()) {
        SCOPED_TRACE(o.file);
        clearFolder();
        const std::string path = file(o.file);
        if (!o.write() || !fs::exists(path))
            continue; // an owner that writes only what a game gives it
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "made new";
        if (o.writesOnce)
            continue;
        ::chmod(path.c_str(), 0644);
        EXPECT_TRUE(o.write());
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "written again";
    }
    ::umask(umaskBefore);
}

// A save cut off by a kill leaves its temporary copy; the next launch removes
// every such copy of our own files, and nothing else.
TEST_F(UserFilesTest, ALaunchRemovesWhatInterruptedSavesLeft) {
    json journal = json::array();
    for (int i = 1; i <= 300; ++i)
        journal.push_back(
            {{"id", i}, {"title", "Day " + std::to_string(i)}, {"content", std::string(2000, 'w')}});
    const std::string path = file("journal_entries.json");
    ASSERT_TRUE(SafeJSON::save(journal, path).ok);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                SafeJSON::save(journal, path, {.durable = false});
        }
        ::usleep(static_cast<useconds_t>(20000 + 3000 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // What each kind of save leaves, and what is not ours.
    ScratchDir::write(file(".journal_entries.json.Xy12Ab"), "[{\"id\": 1, \"ti");
    ScratchDir::write(file("saved_hangman.json.tmp"), "{\"half\":");
    ScratchDir::write(file(".feedback_queue.json.a1B2c3"), "[");
    ScratchDir::write(file(".notes.json.a1B2c3"), "the user's own");
    ScratchDir::write(file("journal_entries.json.tmp.txt"), "the user's own");
    fs::create_directories(file(".scores.json.Folder"));
    fs::create_symlink(file("journal_entries.json"), file(".journal_entries.json.Linked"));

    App::shared().load();

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".journal_entries.json.Linked", ".notes.json.a1B2c3",
                                              ".scores.json.Folder", "journal_entries.json",
                                              "journal_entries.json.tmp.txt"}));
    const LoadResult whole = SafeJSON::load(path, JournalStore::sizeLimit);
    EXPECT_TRUE(whole.value == journal) << "the journal itself is whole";
}

// A home folder shared by two logins, or by two computers over NFS: the
// second copy has a runtime folder of its own, so it cannot reach the first
// one's socket. It finds the folder held and leaves without reading or
// writing a single file: a damaged file stays where the first copy put it, a
// save the first copy has under way keeps its temporary copy.
TEST_F(UserFilesTest, ASecondCopyFromAnotherRuntimeFolderTouchesNoFile) {
    const auto program = testpaths::executableDir() / "tarvelo";
    if (!fs::exists(program))
        GTEST_SKIP() << "the program is not built";
    const fs::path data = dir.path();
    ScratchDir other;
    auto environment = [&](const std::string& login) {
        return otherLoginEnvironment(data, other.path(), login);
    };
    auto waitFor = waitUntil;
    auto folder = [&] { return filesIn(data); };

    ChildProcess first({program.string()}, environment("a"), {}, (other.path() / "a.txt").string());
    // Up and waiting at its title: it writes nothing more until a key.
    ASSERT_TRUE(waitFor(
        [&] {
            return ScratchDir::read((other.path() / "a.speech").string()).find("Tarvelo") !=
                   std::string::npos;
        },
        30))
        << ScratchDir::read((other.path() / "a.txt").string());
    // Every file the first copy has not written yet, damaged, so that a load would move it aside;
    // and the temporary copy of a save it has under way, which a launch would remove.
    for (const std::string& name : App::userFiles())
        if (!fs::exists(data / name))
            ScratchDir::write((data / name).string(), R"({"cut off by a full di)");
    ScratchDir::write((data / ".journal_entries.json.Ab12Cd").string(), R"([{"id": 1, "title": "Tue)");
    const auto before = folder();

    ChildProcess second({program.string()}, environment("b"), {}, (other.path() / "b.txt").string());
    ASSERT_TRUE(waitFor(
        [&] {
            return ScratchDir::read((other.path() / "b.speech").string()).find("Tarvelo is already open") !=
                   std::string::npos;
        },
        20))
        << ScratchDir::read((other.path() / "b.txt").string());
    kill(second.pid(), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return second.ended(); }, 10));
    EXPECT_FALSE(first.ended()) << "the first copy must go on";
    const auto after = folder();
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " was changed or removed";
    }
    for (const auto& [name, bytes] : after)
        EXPECT_TRUE(before.count(name)) << name << " was made";
}
