/*
 * Checks a journal store against real files in a data folder: what it makes of missing, damaged or
 * foreign JSON, and what it leaves on disk after saving. The usual path is to plant a file, load a
 * store, change it, then read the file back or load a second store to see what was really saved.
 * Entries held in memory and entries on disk are treated as separate states, because a save can
 * fail while the entry stays in memory. Several tests also change file modes, and one forks to
 * write as another user.
 */
#include "ScratchDir.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "writing/JournalStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class JournalStoreTest : public DataFolderTest {
protected:
    // Bypasses the store, so a test can plant fields and types that the store would not produce
    // itself.
    void writeJournal(const json& value) { ScratchDir::write(file("journal_entries.json"), value.dump()); }

    JournalStore loaded() {
        JournalStore s;
        s.load();
        return s;
    }

    static std::vector<std::int64_t> ids(const JournalStore& s) {
        std::vector<std::int64_t> out;
        for (const auto& e : s.entries)
            out.push_back(e.id());
        return out;
    }

    // The struct starts zeroed, so a missing file yields 0 and fails a comparison with 0600
    // instead of reading garbage.
    static mode_t mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }
};

TEST_F(JournalStoreTest, AnEmptyFolderIsAnEmptyJournal) {
    JournalStore s = loaded();
    EXPECT_TRUE(s.entries.empty());
    EXPECT_FALSE(s.loadError);
    EXPECT_TRUE(s.canSave);
    EXPECT_EQ(s.nextID, 1);
    const auto first = s.create("Morning", "a walk");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id(), 1);
}

TEST_F(JournalStoreTest, IdsAreRepairedAboveTheHighestValidOne) {
    struct Case {
        const char* label;
        json ids;
        std::vector<std::int64_t> want;
        std::int64_t next;
    };
    // Replacement ids start above the highest valid id, in list order. In the second case only 2
    // is valid, so the other five become 3 to 7 and the next id is 8.
    const std::vector<Case> cases{
        {"duplicates keep the first holder", json::array({3, 3, 1}), {3, 4, 1}, 5},
        {"zero, negative, fractional, boolean and text ids",
         json::array({0, -2, 2.5, true, "7", 2}),
         {3, 4, 5, 6, 7, 2},
         8},
        {"a whole-number float is valid", json::array({4.0, 1}), {4, 1}, 5},
    };
    for (const auto& c : cases) {
        json list = json::array();
        for (const auto& id : c.ids)
            list.push_back({{"id", id}, {"title", "t"}, {"content", "c"}});
        writeJournal(list);
        JournalStore s = loaded();
        EXPECT_EQ(ids(s), c.want) << c.label;
        EXPECT_EQ(s.nextID, c.next) << c.label;
        EXPECT_FALSE(s.loadError) << c.label << ": new ids are not reported";
    }
}

TEST_F(JournalStoreTest, RepairsFieldsAndCountsOnlyDroppedElementsAndTitles) {
    writeJournal(json::array({
        42,
        {{"id", 1}, {"title", "  "}, {"content", 12}, {"word_count", 4.0}},
        {{"id", 2}, {"title", "\n"}, {"content", "one two three"}, {"word_count", 4.5}},
        {{"id", 3}, {"title", "t"}, {"content", "a b"}, {"word_count", true}},
        {{"id", 4}, {"title", "t"}, {"content", "a b"}, {"word_count", "4"}, {"mood", {{"tag", "calm"}}}},
    }));
    JournalStore s = loaded();
    ASSERT_EQ(s.entries.size(), 4u);
    // The two are the bare 42, which is dropped, and the title of two spaces. The numeric content
    // and the unusable word counts are repaired too but not counted.
    EXPECT_EQ(s.loadError, "2 journal entries were incomplete and have been repaired as best I could.");
    EXPECT_EQ(s.entries[0].title(), "Untitled entry");
    EXPECT_EQ(s.entries[0].content(), "12");
    // A whole-number count is kept as stored, even though the content "12" is a single word.
    EXPECT_EQ(s.entries[0].raw["word_count"], json(4));
    // The JSON library compares 4 and 4.0 as equal, so the line above would pass for a float; this
    // one pins the stored type.
    EXPECT_TRUE(s.entries[0].raw["word_count"].is_number_integer());
    EXPECT_EQ(s.entries[1].title(), "\n") << "a line break is not a blank title";
    // 4.5 is not a whole number, so the count is taken from the content: three words. The boolean
    // and text counts below are recounted the same way.
    EXPECT_EQ(s.entries[1].wordCount(), 3);
    EXPECT_EQ(s.entries[2].wordCount(), 2);
    EXPECT_EQ(s.entries[3].wordCount(), 2);
    EXPECT_EQ(s.entries[0].created(), "Unknown date");
    EXPECT_EQ(s.entries[0].datePart(), "Unknown date");
    EXPECT_EQ(s.entries[0].timestamp(), "");

    // Unknown keys survive an update and the write that follows it.
    ASSERT_TRUE(s.update(4, "changed", std::nullopt));
    const LoadResult onDisk = SafeJSON::load(file("journal_entries.json"));
    ASSERT_TRUE(onDisk.value);
    // Index 3 holds id 4 because the dropped 42 is not written back.
    EXPECT_EQ((*onDisk.value)[3]["mood"], json({{"tag", "calm"}}));
}

TEST_F(JournalStoreTest, ABlankTitleOnUpdateKeepsTheOldOneButChangesTheRest) {
    JournalStore s = loaded();
    s.create("Title", "one");
    ASSERT_TRUE(s.update(1, "one two", " \t"));
    const auto e = s.entry(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title(), "Title");
    EXPECT_EQ(e->wordCount(), 2);
    EXPECT_TRUE(e->raw.contains("modified"));
    EXPECT_FALSE(s.update(99, "x", std::nullopt));
}

TEST_F(JournalStoreTest, AFailedCreateIsUpdatedLaterInsteadOfAddedTwice) {
    JournalStore s = loaded();
    s.failWrites = true;
    // The failed save still leaves the entry in memory with id 1 and uses that id up, so a retry
    // must go through update; a second create would add a duplicate.
    EXPECT_FALSE(s.create("Kept", "my words"));
    ASSERT_EQ(s.entries.size(), 1u);
    EXPECT_EQ(s.nextID, 2);
    s.failWrites = false;
    EXPECT_TRUE(s.update(s.entries.back().id(), "my words, more", std::nullopt));
    JournalStore again = loaded();
    ASSERT_EQ(again.entries.size(), 1u);
    EXPECT_EQ(again.entries[0].content(), "my words, more");
}

TEST_F(JournalStoreTest, RecentIsNewestFirstAndStable) {
    writeJournal(json::array({
        {{"id", 1}, {"title", "a"}, {"content", ""}, {"timestamp", "2024-01-01T00:00:00.000000"}},
        {{"id", 2}, {"title", "b"}, {"content", ""}},
        {{"id", 3}, {"title", "c"}, {"content", ""}, {"timestamp", "2025-01-01T00:00:00.000000"}},
        {{"id", 4}, {"title", "d"}, {"content", ""}, {"timestamp", "2024-01-01T00:00:00.000000"}},
    }));
    JournalStore s = loaded();
    std::vector<std::string> titles;
    for (const auto& e : s.recent(10))
        titles.push_back(e.title());
    // Entries 1 and 4 share a timestamp and keep their file order, a before d. Entry 2 has no
    // timestamp and sorts last.
    EXPECT_EQ(titles, (std::vector<std::string>{"c", "a", "d", "b"}));
    EXPECT_EQ(s.recent(2).size(), 2u);
}

TEST_F(JournalStoreTest, WordsAreRunsOfNonWhiteSpace) {
    EXPECT_EQ(JournalStore::words(""), 0);
    EXPECT_EQ(JournalStore::words(" \t\n "), 0);
    EXPECT_EQ(JournalStore::words("one"), 1);
    EXPECT_EQ(JournalStore::words("  two\twords\n"), 2);
    // No-break, em and ideographic spaces separate words just as ASCII ones do, which gives four.
    EXPECT_EQ(JournalStore::words("no\u00a0break\u2003em\u3000wide"), 4);
    EXPECT_EQ(JournalStore::words("caf\u00e9 \u2615"), 2);
}

TEST_F(JournalStoreTest, DraftRules) {
    JournalStore s = loaded();
    EXPECT_TRUE(s.saveDraft("", "  words \n", std::nullopt));
    auto d = s.loadDraft();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, "Untitled");
    EXPECT_EQ(d->content, "  words \n") << "the content is kept as typed";
    EXPECT_FALSE(d->entryID);
    // Saving a draft of nothing but white space succeeds, yet afterwards there is no draft to
    // load, not even the earlier one.
    EXPECT_TRUE(s.saveDraft("t", " \n\t ", 2));
    EXPECT_FALSE(s.loadDraft());
    ScratchDir::write(s.draftPath(), "{damaged");
    EXPECT_FALSE(s.loadDraft());
}

TEST_F(JournalStoreTest, TheUsersFilesAreReadableByTheUserAlone) {
    // Even where the user's umask would let others read new files.
    const mode_t previous = ::umask(022);
    JournalStore s = loaded();
    s.create("Private", "thoughts");
    s.saveDraft("Private", "more thoughts", 1);
    ::umask(previous);
    EXPECT_EQ(mode(s.path()), 0600u);
    EXPECT_EQ(mode(s.draftPath()), 0600u);

    // A journal file someone else made readable is tightened at the next write.
    ::chmod(s.path().c_str(), 0644);
    s.create("Again", "x");
    EXPECT_EQ(mode(s.path()), 0600u);
}

TEST_F(JournalStoreTest, TheFileIsReadAgainOnlyWhenItChanged) {
    JournalStore s = loaded();
    EXPECT_TRUE(s.isCurrent());
    ASSERT_TRUE(s.create("Mine", "written here"));
    EXPECT_TRUE(s.isCurrent()) << "our own write is no change";
    // Written behind the store's back, so its entries no longer match the file until load runs
    // again.
    writeJournal(json::array({{{"id", 9}, {"title", "Elsewhere"}, {"content", "x"}}}));
    EXPECT_FALSE(s.isCurrent());
    s.load();
    EXPECT_TRUE(s.isCurrent());
    ASSERT_EQ(ids(s), std::vector<std::int64_t>{9});
    std::filesystem::remove(s.path());
    EXPECT_FALSE(s.isCurrent()) << "gone is a change too";
}

TEST_F(JournalStoreTest, AJournalFileMarkedReadOnlyIsNotWrittenOver) {
    JournalStore s = loaded();
    ASSERT_TRUE(s.create("First", "kept"));
    ::chmod(s.path().c_str(), 0400);
    const std::string before = ScratchDir::read(s.path());
    // The refused entry stays in memory as id 2. That is why the update further down can find it,
    // and why that one write puts both entries on disk.
    EXPECT_FALSE(s.create("Second", "not written"));
    EXPECT_EQ(ScratchDir::read(s.path()), before);
    // rfind with position 0 is a prefix test, leaving the rest of the message free to vary.
    EXPECT_EQ(s.saveErrorMessage().rfind("Your entry could not be saved.", 0), 0u);
    ::chmod(s.path().c_str(), 0600);
    EXPECT_TRUE(s.update(2, "written now", std::nullopt));
    EXPECT_EQ(loaded().entries.size(), 2u);
}

TEST_F(JournalStoreTest, TheDraftIsStillWrittenWhereNoNewFileCanBeMade) {
    // A folder that takes no new files stands in for a full disk: the draft
    // written earlier is rewritten in place. Root writes anywhere, so the
    // write is made as another user when the test runs as root.
    JournalStore s = loaded();
    ASSERT_TRUE(s.saveDraft("Title", "an earlier draft", std::nullopt));
    const std::string folder = Paths::dataDir();
    const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::getuid() == 0 && !nobody) {
        GTEST_SKIP() << "no unprivileged user to write as";
    }
    if (nobody) {
        // Drafts have mode 0600, so the other user must own the file to be able to rewrite it.
        ASSERT_EQ(::chown(s.draftPath().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ::chmod(folder.c_str(), 0555);
    // Longer than the earlier draft, so rewriting in place has to grow the file.
    const std::string typed(3000, 'w');
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, since giving up root also gives up the right to change group. Exit
        // code 2 marks a failure here, 1 a failed save.
        if (nobody && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            _exit(2);
        JournalStore inChild;
        // _exit ends the child without running the test framework's exit handlers or flushing
        // buffers copied from the parent.
        _exit(inChild.saveDraft("Title", typed, 7) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0755);
    // An exit code means something only if the child was not killed by a signal. The folder is
    // writable again by now, so a failure here does not leave it locked.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's store never saw the child's draft in memory, so this has to come from the file.
    const auto d = s.loadDraft();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->content, typed);
    EXPECT_EQ(d->entryID, 7);
}

} // namespace
