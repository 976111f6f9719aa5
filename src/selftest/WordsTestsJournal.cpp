// The journal store against files of every shape it can meet on disk.
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsTests.h"
#include "writing/JournalStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace WordsTests {

namespace {

// Worked out on each call and never stored, because every scenario moves the data folder.
std::string journalPath() {
    return Paths::file(Paths::journalFile);
}

// The name expected for the first copy set aside; the number is 1 because each scenario has a
// folder of its own.
std::string keptCopy() {
    return journalPath() + ".corrupt-1";
}

// Reads the bytes unchanged, in binary. A file that cannot be opened gives an empty string, so a
// contains() check on it fails.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// A fresh store on a fresh scratch data folder.
JournalStore scenario(SelfTester& t, const std::string& name,
                      const std::optional<ojson>& file = std::nullopt) {
    // The folder has to be set before write() and load(), since both find the journal through
    // Paths. Without a file the store loads from a folder that has no journal.
    Paths::overrideDataDir = t.scratch("words-" + name);
    if (file)
        write(*file);
    JournalStore store;
    store.load();
    return store;
}

std::vector<std::string> titles(const std::vector<JournalStore::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.title());
    return out;
}

} // namespace

// Goes around the store, so a test can put down shapes that the store would not write itself.
void write(const ojson& value) {
    std::error_code ec;
    fs::create_directories(Paths::dataDir(), ec);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a store loads it.
    std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << value.dump();
}

// Each block has its own folder and store and does not depend on the others; within a block the
// steps build on each other.
void journal(SelfTester& t) {
    t.section("Journal storage (test_journal_storage.py)");

    {
        JournalStore s = scenario(t, "ids");
        s.create("one", "1");
        s.create("two", "2");
        s.create("three", "3");
        // A new store numbers its entries from 1, so id 2 is "two".
        t.check("delete removes the entry", s.remove(2));
        const auto four = s.create("four", "4");
        std::vector<std::int64_t> ids;
        for (const auto& e : s.entries)
            ids.push_back(e.id());
        // Equal sizes mean that no id occurs twice; the search for 2 shows that the gap left by
        // the deletion was not filled.
        const std::set<std::int64_t> distinct(ids.begin(), ids.end());
        t.check("a new entry never reuses a deleted id",
                distinct.size() == ids.size() && !distinct.contains(2),
                [&] { return SelfTester::plain(ids); });
        // Falls back to 0 if create() failed, so the optional is not read while empty.
        const std::int64_t fourID = four ? four->id() : 0;
        // The arguments are id, content and an optional new title; nullopt leaves the title alone.
        const bool edited = s.update(fourID, "EDITED", std::nullopt);
        const auto three = std::find_if(s.entries.begin(), s.entries.end(),
                                        [](const auto& e) { return e.title() == "three"; });
        t.check("editing the newest changes only it", edited && three != s.entries.end() &&
                                                          three->content() == "3" && s.entry(fourID) &&
                                                          s.entry(fourID)->content() == "EDITED");
        t.check("an update can rename", s.update(fourID, "EDITED", "renamed") && s.entry(fourID) &&
                                            s.entry(fourID)->title() == "renamed");
        t.check("an update stamps modified", s.entry(fourID) && s.entry(fourID)->raw.contains("modified"));
        // A second store sees only what is on disk, which proves that create, remove and update
        // each saved without a separate call.
        JournalStore again;
        again.load();
        t.equal("entries round trip", titles(again.entries),
                std::vector<std::string>{"one", "three", "renamed"});
    }

    {
        const ojson a{
            {"id", 1},        {"title", "a"}, {"content", "a"}, {"created", "x"}, {"timestamp", "2020-01-01"},
            {"word_count", 1}};
        const ojson b{
            {"id", 1},        {"title", "b"}, {"content", "b"}, {"created", "x"}, {"timestamp", "2020-01-02"},
            {"word_count", 1}};
        // Both entries claim id 1. The first must keep it and the second get another, or remove()
        // could not tell them apart.
        JournalStore s = scenario(t, "dup", ojson::array({a, b}));
        t.check("duplicate ids on disk are repaired",
                s.entries.size() == 2 && s.entries[0].id() != s.entries[1].id());
        t.equal("the first claimant keeps its id", s.entries.empty() ? 0 : s.entries[0].id(),
                std::int64_t(1));
        if (!s.entries.empty())
            s.remove(s.entries[0].id());
        t.equal("delete removes exactly one", s.entries.size(), std::size_t(1));
    }

    {
        // Set up by hand because write() takes a JSON value, and this text is not valid JSON: it
        // breaks off inside a string.
        Paths::overrideDataDir = t.scratch("words-trunc");
        std::error_code ec;
        fs::create_directories(Paths::dataDir(), ec);
        std::ofstream(journalPath(), std::ios::binary | std::ios::trunc)
            << R"([{"id":1,"title":"a","content":"hello wor)";
        JournalStore s;
        s.load();
        t.check("a truncated journal is reported", s.entries.empty() && s.loadError.has_value());
        t.check("and kept for recovery",
                fs::exists(keptCopy()) && contains(readText(keptCopy()), "hello wor"));
        // Saving puts a new journal at the usual path. The copy is then all that is left of the
        // old text, so it must not be touched.
        s.create("new", "new");
        t.check("a new save does not destroy the kept copy", contains(readText(keptCopy()), "hello wor"));
    }

    {
        Paths::overrideDataDir = t.scratch("words-locked");
        std::error_code ec;
        // A folder at the journal's path exists but cannot be read as a file. The store must then
        // refuse to save, since it does not know what it would replace.
        fs::create_directories(journalPath(), ec);
        JournalStore s;
        s.load();
        t.check("an unreadable but present file blocks saving", !s.canSave && !s.create("x", "y"));
        t.check("with the honest sentence",
                s.saveErrorMessage().starts_with("Your journal file could not be opened"));
    }

    {
        // This parses without error, so the check on the shape has to catch it, and the file is
        // set aside like a damaged one.
        JournalStore s = scenario(t, "object", ojson{{"not", "a list"}});
        t.check("an object instead of a list is set aside",
                s.entries.empty() && contains(s.loadError.value_or(""), "format") && fs::exists(keptCopy()));
    }

    {
        // One entry with a blank title, null content and no timestamp, one bare string that has to
        // go, and one entry whose id is text.
        const ojson file = ojson::array({ojson{{"id", 5}, {"title", ""}, {"content", nullptr}}, "junk",
                                         ojson{{"id", "7"}, {"title", "ok"}, {"content", "two words"}}});
        JournalStore s = scenario(t, "repair", file);
        t.equal("non-dict entries are dropped, the rest repaired", s.entries.size(), std::size_t(2));
        t.equal("a blank title becomes Untitled entry",
                s.entries.empty() ? std::string() : s.entries[0].title(), std::string("Untitled entry"));
        const auto all = s.all();
        t.check("a missing timestamp does not crash the list",
                all.size() == 2 && !s.entries.empty() && s.entries[0].timestamp().empty());
        // The text "7" is not taken as a number. The highest real id is 5, so the fresh one is 6.
        t.equal("a string id gets a fresh one", s.entries.empty() ? 0 : s.entries.back().id(),
                std::int64_t(6));
        t.equal("word count recomputed", s.entries.empty() ? 0 : s.entries.back().wordCount(),
                std::int64_t(2));
        t.check("a repair is reported", contains(s.loadError.value_or(""), "repaired"));
    }

    {
        JournalStore s = scenario(t, "fail");
        s.create("kept", "k");
        // Switched on only after "kept" is saved, so there is an entry for update and remove to
        // fail on.
        s.failWrites = true;
        t.check("create returns nil when the write fails", !s.create("x", "y"));
        const std::int64_t first = s.entries.empty() ? 0 : s.entries.front().id();
        t.check("update returns false when the write fails", !s.update(first, "z", std::nullopt));
        // Counted after the failed create and update, so the next check concerns the deletion
        // alone: the entry must still be in memory.
        const std::size_t before = s.entries.size();
        t.check("delete is rolled back when the write fails", !s.remove(first) && s.entries.size() == before);
        s.failWrites = false;
    }

    {
        JournalStore s = scenario(t, "utf8");
        const std::string title = "Zo\u00eb's caf\u00e9 \u2615";
        const std::string content = "na\u00efve\nsecond line";
        s.create(title, content);
        JournalStore again;
        again.load();
        t.check("non-ASCII text and line breaks round trip", !again.entries.empty() &&
                                                                 again.entries[0].title() == title &&
                                                                 again.entries[0].content() == content);
        // Looks at the raw file, because escaped text would load back equal and pass the round
        // trip above.
        t.check("written as UTF-8, not escaped", contains(readText(journalPath()), "caf\u00e9"));
        const std::string created = again.entries.empty() ? std::string() : again.entries[0].created();
        // Day, hour and minute need two digits, as in "March 05, 2026 at 09:07 PM".
        static const std::regex windowsDate(R"(^[A-Z][a-z]+ \d\d, \d{4} at \d\d:\d\d [AP]M$)");
        t.check("created in the Windows format", std::regex_match(created, windowsDate),
                [&] { return created; });
        t.check("date part for the list",
                !again.entries.empty() && !contains(again.entries[0].datePart(), " at "));
    }

    {
        // The older entry comes first in the file, so returning file order would fail.
        const ojson file = ojson::array(
            {ojson{{"id", 1}, {"title", "old"}, {"content", ""}, {"timestamp", "2020-01-01T10:00:00"}},
             ojson{{"id", 2}, {"title", "new"}, {"content", ""}, {"timestamp", "2026-01-01T10:00:00"}}});
        JournalStore s = scenario(t, "order", file);
        t.equal("newest first", titles(s.all()), std::vector<std::string>{"new", "old"});
        // Replaces the file behind the store's back and loads it again into the same store.
        write(ojson::array(
            {ojson{{"id", 1}, {"title", "t"}, {"content", "c"}, {"timestamp", ""}, {"mood", "happy"}}}));
        s.load();
        // Makes the store rewrite the file; without this step the check would find the key in the
        // handwritten one.
        s.update(1, "changed", std::nullopt);
        const LoadResult onDisk = SafeJSON::load(journalPath());
        std::string mood;
        // front() needs a non-empty array; in any other case mood stays empty and the comparison
        // fails.
        if (onDisk.value && onDisk.value->is_array() && !onDisk.value->empty())
            mood = SafeJSON::asString(SafeJSON::member(onDisk.value->front(), "mood")).value_or("");
        t.equal("unknown keys are kept", mood, std::string("happy"));
    }

    {
        JournalStore s = scenario(t, "draft");
        t.check("no draft to begin with", !s.loadDraft());
        s.saveDraft("Mine", "half a story", std::nullopt);
        const auto draft = s.loadDraft();
        t.check("a draft round trips", draft && draft->title == "Mine" && draft->content == "half a story");
        // The content is nothing but spaces, so it counts as blank even though an entry id is
        // given.
        s.saveDraft("", "   ", 3);
        t.check("a blank draft is not offered", !s.loadDraft());
        // The id is that of the entry being edited; the first draft had nullopt there.
        s.saveDraft("x", "y", 3);
        const auto kept = s.loadDraft();
        t.equal("draft keeps the entry id", kept ? kept->entryID.value_or(0) : 0, std::int64_t(3));
        s.clearDraft();
        t.check("a cleared draft is gone", !s.loadDraft());
    }
}

} // namespace WordsTests
