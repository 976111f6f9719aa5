/*
 * Tests reading, checking and writing the JSON files the program keeps. Strict readers turn single
 * values into numbers, booleans, texts and lists or refuse them; parse adds a nesting limit; load
 * and loadObject also decide what becomes of the file. A LoadResult carries three answers: the
 * value, a sentence for the user, and whether the file may be written later. Damaged or unusable
 * content normally moves to a numbered .corrupt copy, while a path that cannot be opened as a file
 * is left alone and must not be saved to. The save tests look at permissions, temporary files and
 * a writer killed midway.
 */
#include "OtherUser.h"
#include "ScratchDir.h"
#include "data/SafeJSON.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One input with the answers of both readers: asInt and asDouble must accept and refuse the same
// inputs and differ only in the fraction.
struct NumberCase {
    const char* label;
    std::optional<json> value; // none: the value is absent
    std::optional<std::int64_t> asInt;
    std::optional<double> asDouble;
};

const std::optional<std::int64_t> none;
const std::optional<double> noneD;

// Integers drop the fraction towards zero: -3.9 gives -3 and the text -0.5 gives 0. Both readers
// stop at 9e15 either way, with the bound itself still inside; up to 2^53, about 9.007e15, a
// double holds every whole number exactly. Spaces, tabs and a no-break space around a text are
// trimmed but a line break is not, and what remains must be a number in full, so 42abc is refused.
std::vector<NumberCase> numberCases() {
    return {
        {"absent", std::nullopt, none, noneD},
        {"true", json(true), none, noneD},
        {"false", json(false), none, noneD},
        {"null", json(nullptr), none, noneD},
        {"array", json::array({1}), none, noneD},
        {"object", json::object({{"a", 1}}), none, noneD},
        {"42", json(42), 42, 42.0},
        {"42.9", json(42.9), 42, 42.9},
        {"12.7", json(12.7), 12, 12.7},
        {"-3.9", json(-3.9), -3, -3.9},
        {"9e15 as a double", json(9e15), 9000000000000000, 9e15},
        {"-9e15 as an integer", json(std::int64_t{-9000000000000000}), -9000000000000000, -9e15},
        {"just beyond 9e15", json(std::int64_t{9000000000000001}), none, noneD},
        {"largest unsigned", json(std::uint64_t{18446744073709551615u}), none, noneD},
        {"1e300", json(1e300), none, noneD},
        {"-1e19", json(-1e19), none, noneD},
        {"20 digits as parsed", json::parse("99999999999999999999"), none, noneD},
        {"infinity", json(std::numeric_limits<double>::infinity()), none, noneD},
        {"not a number", json(std::numeric_limits<double>::quiet_NaN()), none, noneD},
        {"text 42", json("42"), 42, 42.0},
        {"text 42 between spaces", json(" 42 "), 42, 42.0},
        {"text 42 between tabs", json("\t42\t"), 42, 42.0},
        {"text after a no-break space", json("\u00a042"), 42, 42.0},
        {"text +7", json("+7"), 7, 7.0},
        {"text -7", json("-7"), -7, -7.0},
        {"text 007", json("007"), 7, 7.0},
        {"text 7.9", json("7.9"), 7, 7.9},
        {"text 1e3", json("1e3"), 1000, 1000.0},
        {"text -0.5", json("-0.5"), 0, -0.5},
        {"empty text", json(""), none, noneD},
        {"spaces only", json("   "), none, noneD},
        {"words", json("abc"), none, noneD},
        {"number then words", json("42abc"), none, noneD},
        {"space inside", json("4 2"), none, noneD},
        {"a line break is not trimmed", json("\n42"), none, noneD},
        {"decimal comma", json("1,5"), none, noneD},
        {"20-digit text", json("99999999999999999999"), none, noneD},
        {"text -1e19", json("-1e19"), none, noneD},
        {"text inf", json("inf"), none, noneD},
        {"text nan", json("nan"), none, noneD},
        {"two signs", json("+-5"), none, noneD},
    };
}

} // namespace

TEST(StrictReaders, NumbersFromValuesAndTexts) {
    for (const auto& c : numberCases()) {
        // An absent value reaches the readers as a null pointer. The temporary table lives until
        // the loop ends, so the address stays valid.
        const json* value = c.value ? &*c.value : nullptr;
        EXPECT_EQ(SafeJSON::asInt(value), c.asInt) << c.label;
        EXPECT_EQ(SafeJSON::asDouble(value), c.asDouble) << c.label;
    }
}

TEST(StrictReaders, BooleansStringsAndLists) {
    EXPECT_EQ(SafeJSON::asBool(json(true)), true);
    EXPECT_EQ(SafeJSON::asBool(json(false)), false);
    // Neither numbers nor texts stand in for a boolean, so 0, 1 and "true" give nullopt instead of
    // a guess.
    for (const json& refused : {json(0), json(1), json("true"), json("false"), json(nullptr)})
        EXPECT_EQ(SafeJSON::asBool(refused), std::nullopt) << refused.dump();
    EXPECT_EQ(SafeJSON::asBool(nullptr), std::nullopt);

    EXPECT_EQ(SafeJSON::asString(json(" a ")), " a ");
    EXPECT_EQ(SafeJSON::asString(json(5)), std::nullopt);

    // Items that are not strings are skipped, the inner list included, and the order and the
    // repeated a are kept.
    EXPECT_EQ(SafeJSON::stringList(json::parse(R"(["a", 1, "b", null, ["c"], "a"])")),
              (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_TRUE(SafeJSON::stringList(json("a")).empty());
    EXPECT_TRUE(SafeJSON::stringList(nullptr).empty());
}

TEST(StrictReaders, ArraysOfObjectsAreWholeOrNothing) {
    const json whole = json::parse(R"([{"a": 1}, {}])");
    // The result is the address passed in, not a copy, so it lives as long as the caller's value.
    // An empty list counts as whole.
    EXPECT_EQ(SafeJSON::arrayOfObjects(&whole), &whole);
    const json empty = json::array();
    EXPECT_EQ(SafeJSON::arrayOfObjects(&empty), &empty);
    // One element that is not an object refuses the whole list, unlike stringList, which skips
    // what does not fit.
    for (const char* text : {R"([{"a": 1}, 2])", R"([[]])", R"({"a": {}})", "null"}) {
        const json v = json::parse(text);
        EXPECT_EQ(SafeJSON::arrayOfObjects(&v), nullptr) << text;
    }
    EXPECT_EQ(SafeJSON::arrayOfObjects(nullptr), nullptr);
}

TEST(Parse, RefusesNestingBeyondTheOneLimit) {
    const int limit = SafeJSON::maxDepth;
    auto lists = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    auto objects = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "{\"k\":";
        return text + "1" + std::string(depth, '}');
    };
    // The limit itself is still allowed and one more level is not. The text a million deep has to
    // come back as a refusal without using up the stack, and brackets inside strings must not
    // count, even after an escaped quote.
    const struct {
        const char* label;
        std::string text;
        bool parses;
    } cases[] = {
        {"lists at the limit", lists(limit), true},
        {"lists one deeper", lists(limit + 1), false},
        {"objects at the limit", objects(limit), true},
        {"objects one deeper", objects(limit + 1), false},
        {"a million deep", lists(1000000), false},
        {"brackets inside a string do not count", "\"" + std::string(100000, '[') + "\"", true},
        {"nor after an escaped quote", R"(["\"[[[[", 1])", true},
        {"a bare number", "42", true},
        {"not json", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto value = SafeJSON::parse(c.text);
        ASSERT_EQ(value.has_value(), c.parses);
        if (c.parses) {
            // What was let in can be copied and written back without running out of stack.
            const json copy = *value;
            EXPECT_EQ(SafeJSON::parse(copy.dump()), copy);
        }
    }
}

// A bare number, a string and null are valid documents here; the demand for an object belongs to
// loadObject. An empty file is damage, not a missing file, so it produces a copy and a message.
TEST(LoadContract, OutcomesByContent) {
    struct Case {
        const char* label;
        std::string bytes;
        bool parses;
    };
    const std::vector<Case> cases = {
        {"object after a byte order mark", "\xEF\xBB\xBF{\"a\": 1}", true},
        {"a bare number", "42", true},
        {"a bare string", "\"s\"", true},
        {"null", "null", true},
        {"a list", "[1, 2]", true},
        {"empty file", "", false},
        {"byte order mark only", "\xEF\xBB\xBF", false},
        {"not json", "{not json", false},
        {"trailing garbage", "{} x", false},
        {"invalid UTF-8 in a string", "\"\xff\"", false},
        {"nested far too deeply", std::string(200000, '['), false},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps the copy's number at 1.
        ScratchDir dir;
        const std::string path = dir.file("x.json");
        ScratchDir::write(path, c.bytes);
        const LoadResult r = SafeJSON::load(path);
        // Damaged files still allow saving, because the bad bytes have been moved out of the way.
        EXPECT_TRUE(r.canSave) << c.label;
        if (c.parses) {
            EXPECT_TRUE(r.value.has_value()) << c.label;
            EXPECT_EQ(r.error, std::nullopt) << c.label;
            EXPECT_TRUE(fs::exists(path)) << c.label;
        } else {
            EXPECT_FALSE(r.value.has_value()) << c.label;
            EXPECT_EQ(r.error,
                      "x.json was damaged and could not be read. A copy was saved as x.json.corrupt-1.")
                << c.label;
            EXPECT_FALSE(fs::exists(path)) << c.label;
            EXPECT_EQ(ScratchDir::read(path + ".corrupt-1"), c.bytes)
                << "the user's bytes are kept: " << c.label;
        }
    }
}

TEST(LoadContract, StoresTakeOnlyAnObject) {
    struct Case {
        const char* label;
        std::string bytes;
        // The store's own sentence for a file that parses but holds no object. Without one,
        // loadObject names the file in a general sentence; either way the name of the copy is
        // added.
        std::optional<std::string> notAnObject;
        bool used;
        std::optional<std::string> error;
    };
    const std::string wrong = "Not an object.";
    const std::vector<Case> cases = {
        {"an object", "{\"a\": 1}", wrong, true, std::nullopt},
        {"a list, in the store's words", "[1]", wrong, false,
         wrong + " A copy was saved as x.json.corrupt-1."},
        {"a list, in the file's name", "[1]", std::nullopt, false,
         "x.json was in an unexpected format and was not used. A copy was saved as x.json.corrupt-1."},
        {"damage wins over shape", "{oops", wrong, false,
         "x.json was damaged and could not be read. A copy was saved as x.json.corrupt-1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        const std::string path = dir.file("x.json");
        ScratchDir::write(path, c.bytes);
        const LoadResult r = SafeJSON::loadObject(path, c.notAnObject);
        EXPECT_EQ(r.value.has_value(), c.used);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.canSave);
        // Whatever is not used is kept aside, so the next save loses nothing.
        EXPECT_EQ(fs::exists(path), c.used);
        if (!c.used) {
            EXPECT_EQ(ScratchDir::read(path + ".corrupt-1"), c.bytes);
        }
    }
}

// Some editors save "Unicode" text as UTF-16 or UTF-32 with a byte order mark.
TEST(LoadContract, WideUnicodeWithAByteOrderMarkIsRead) {
    // {"name": "Zoë 🦊"} in each encoding, built from its code points.
    const std::u32string text = U"{\"name\": \"Zo\u00EB \U0001F98A\"}";
    // Writes the text as units of width bytes after a byte order mark. The shift picks the byte:
    // with width 2 the mark 0xFEFF becomes FE FF when big is set and FF FE when it is not.
    auto encode = [&](int width, bool big) {
        std::string out;
        auto put = [&](char32_t unit) {
            for (int i = 0; i < width; ++i) {
                const int shift = 8 * (big ? width - 1 - i : i);
                out += static_cast<char>((unit >> shift) & 0xFF);
            }
        };
        put(0xFEFF);
        for (char32_t c : text) {
            // UTF-16 needs two units beyond U+FFFF. For U+1F98A the rest is 0xF98A: its upper bits
            // 0x3E give D83E and its lower ten bits 0x18A give DD8A.
            if (width == 2 && c > 0xFFFF) {
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                put(c);
            }
        }
        return out;
    };
    struct Case {
        const char* label;
        std::string bytes;
        bool parses;
    };
    const std::string utf16le = encode(2, false);
    // A little-endian UTF-32 mark, FF FE 00 00, begins with the UTF-16 one, so the two must be
    // told apart by more than their first two bytes. In the lone surrogate case D800 is followed
    // by a brace instead of its second half; the length 6 is given because the bytes contain
    // zeros.
    const std::vector<Case> cases = {
        {"UTF-16 little-endian", utf16le, true},
        {"UTF-16 big-endian", encode(2, true), true},
        {"UTF-32 little-endian", encode(4, false), true},
        {"UTF-32 big-endian", encode(4, true), true},
        {"UTF-16 cut in the middle of a unit", utf16le.substr(0, utf16le.size() - 1), false},
        {"UTF-16 with a lone surrogate", utf16le.substr(0, 2) + std::string("\x00\xD8{\x00}\x00", 6), false},
        {"a mark and nothing else", "\xFF\xFE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        const std::string path = dir.file("user_profile.json");
        ScratchDir::write(path, c.bytes);
        const LoadResult r = SafeJSON::load(path);
        ASSERT_EQ(r.value.has_value(), c.parses);
        if (c.parses) {
            EXPECT_EQ((*r.value)["name"], "Zo\xC3\xAB \xF0\x9F\xA6\x8A");
            EXPECT_EQ(r.error, std::nullopt);
        } else {
            EXPECT_EQ(ScratchDir::read(path + ".corrupt-1"), c.bytes);
        }
    }
}

TEST(LoadContract, ALinkToAFileThatIsGoneIsAMissingFile) {
    ScratchDir dir;
    const std::string path = dir.file("visual_settings.json");
    // The link itself exists but its target does not. Load answers as for a missing file, with no
    // message and saving allowed, and what is then saved to that path must be readable through it.
    fs::create_symlink(dir.file("moved-away/visual_settings.json"), path);
    const LoadResult r = SafeJSON::load(path);
    EXPECT_FALSE(r.value);
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_TRUE(r.canSave);
    ASSERT_TRUE(SafeJSON::save(json{{"a", 1}}, path).ok);
    EXPECT_EQ(SafeJSON::load(path).value, (json{{"a", 1}}));

    // A link to a folder is no file of the user's either way: it is left alone.
    const std::string toFolder = dir.file("scores.json");
    fs::create_directories(dir.file("folder"));
    fs::create_symlink(dir.file("folder"), toFolder);
    EXPECT_FALSE(SafeJSON::load(toFolder).canSave);
}

TEST(LoadContract, MissingFileMeansDefaults) {
    ScratchDir dir;
    // No value together with no error is how a caller tells a missing file from a damaged one.
    const LoadResult r = SafeJSON::load(dir.file("nothing/here.json"));
    EXPECT_FALSE(r.value);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.canSave);
}

// Root reads every file, so "unreadable" is made of things no one can read as a file.
TEST(LoadContract, WhatCannotBeReadAsAFileIsLeftAloneAndNeverWritten) {
    ScratchDir dir;
    const std::string folder = dir.file("settings.json");
    fs::create_directories(folder + "/inside");
    const std::string fifo = dir.file("pipe.json");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so load
    // has to recognise it without such an open or the test hangs.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // canSave is false here because nothing was moved aside: a later save would write over
    // something load could not read.
    for (const std::string& path : {folder, fifo}) {
        const LoadResult r = SafeJSON::load(path);
        const std::string name = fs::path(path).filename().string();
        EXPECT_FALSE(r.value) << name;
        EXPECT_FALSE(r.canSave) << name;
        EXPECT_EQ(r.error, name + " could not be opened, so nothing new will be saved to it this time.");
    }
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    EXPECT_FALSE(fs::exists(folder + ".corrupt-1"));
}

TEST(MoveAside, TakesTheFirstFreeNumberUpTo99) {
    ScratchDir dir;
    const std::string path = dir.file("scores.json");
    ScratchDir::write(path + ".corrupt-1", "first");
    ScratchDir::write(path + ".corrupt-3", "third");

    // Numbers 1 and 3 are taken, so the gap at 2 is used and the first copy keeps its bytes.
    ScratchDir::write(path, "{broken");
    EXPECT_EQ(SafeJSON::moveAside(path), path + ".corrupt-2");
    EXPECT_EQ(ScratchDir::read(path + ".corrupt-1"), "first");

    // With 1 to 3 present, these leave 99 as the last free number.
    for (int n = 4; n <= 98; ++n)
        ScratchDir::write(path + ".corrupt-" + std::to_string(n), "old");
    ScratchDir::write(path, "{broken 99");
    const LoadResult at99 = SafeJSON::load(path);
    EXPECT_EQ(at99.error,
              "scores.json was damaged and could not be read. A copy was saved as scores.json.corrupt-99.");
    EXPECT_EQ(ScratchDir::read(path + ".corrupt-99"), "{broken 99");

    // With every name taken the file stays where it is and the shorter sentence is given.
    ScratchDir::write(path, "{broken 100");
    EXPECT_EQ(SafeJSON::moveAside(path), std::nullopt);
    const LoadResult full = SafeJSON::load(path);
    EXPECT_EQ(full.error, "scores.json was damaged and could not be read.");
    EXPECT_TRUE(full.canSave);
    EXPECT_EQ(ScratchDir::read(path), "{broken 100");
    EXPECT_FALSE(fs::exists(path + ".corrupt-100"));
}

TEST(MoveAside, NothingToMove) {
    ScratchDir dir;
    EXPECT_EQ(SafeJSON::moveAside(dir.file("absent.json")), std::nullopt);
}

TEST(Save, WritesSortedPrettyJSONWithPlainSlashes) {
    ScratchDir dir;
    // The keys go in as b, a, c and come out sorted. The missing folders deep/er are made on the
    // way, accented letters are written as they are, and the text ends without a line break.
    json value = json::object();
    value["b"] = "a/b";
    value["a"] = json::array({1, 0.5});
    value["c"] = "\u00e9t\u00e9";
    const std::string path = dir.file("deep/er/x.json");
    const auto result = SafeJSON::save(value, path);
    ASSERT_TRUE(result.ok) << result.error.value_or("");
    EXPECT_EQ(ScratchDir::read(path),
              "{\n  \"a\": [\n    1,\n    0.5\n  ],\n  \"b\": \"a/b\",\n  \"c\": \"\u00e9t\u00e9\"\n}");
    EXPECT_EQ(SafeJSON::load(path).value, value);
}

TEST(Save, FailuresReportASentenceAndLeaveNoTemporaryFile) {
    ScratchDir dir;
    ScratchDir::write(dir.file("plain"), "x");
    const auto noFolder = SafeJSON::save(json::object(), dir.file("plain/x.json"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.value_or("").empty());

    fs::create_directories(dir.file("taken.json"));
    const auto overFolder = SafeJSON::save(json::object(), dir.file("taken.json"));
    EXPECT_FALSE(overFolder.ok);
    EXPECT_NE(overFolder.error.value_or("").find("taken.json"), std::string::npos);

    // A byte that is not valid UTF-8 cannot be written as JSON, and that has to come back as a
    // failed result, not an exception, with no file left behind.
    const auto badText = SafeJSON::save(json("\xff"), dir.file("bad.json"));
    EXPECT_FALSE(badText.ok);
    EXPECT_FALSE(fs::exists(dir.file("bad.json")));

    // A temporary file left by one of the three failed saves would make a third entry.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2) << "only the plain file and the folder remain";
}

TEST(Save, EveryFileIsForTheUserAloneAndAnUnreadableOneIsNeverReplaced) {
    ScratchDir dir;
    // With the umask at 0 nothing is masked off, so the 0600 found below is save's own doing. The
    // umask belongs to the whole process and is put back after the saves.
    const mode_t umaskBefore = ::umask(0);
    const std::string fresh = dir.file("fresh.json");
    ASSERT_TRUE(SafeJSON::save(json::object(), fresh).ok);
    const std::string older = dir.file("older.json");
    ScratchDir::write(older, "{}");
    // An existing file readable by others must be narrowed too, so save may not carry the old mode
    // over.
    ASSERT_EQ(chmod(older.c_str(), 0644), 0);
    ASSERT_TRUE(SafeJSON::save(json::object({{"a", 1}}), older).ok);
    ::umask(umaskBefore);
    for (const std::string& path : {fresh, older}) {
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }

    if (!OtherUser::available())
        GTEST_SKIP() << "no other user to be";
    OtherUser::ownFolder(dir.path());
    const std::string theirs = dir.file("personal_words.json");
    ScratchDir::write(theirs, R"(["mine"])");
    OtherUser::makeUnreadable(theirs);
    // The callback returns its outcome as text and the comparison is made out here: "replaced" if
    // the save went through, otherwise its sentence.
    EXPECT_EQ(OtherUser::run([&theirs]() -> std::string {
                  const auto r = SafeJSON::save(json::array({"new"}), theirs);
                  if (r.ok)
                      return "replaced";
                  return r.error.value_or("");
              }),
              "personal_words.json could not be opened, so nothing new will be saved to it this time.");
    OtherUser::restore(theirs);
    EXPECT_EQ(ScratchDir::read(theirs), R"(["mine"])");
}

TEST(LoadContract, AFileOverItsLimitIsKeptAsideUnread) {
    ScratchDir dir;
    const std::string path = dir.file("scores.json");
    const struct {
        const char* label;
        std::uint64_t size;
        bool used;
    } cases[] = {
        {"at the limit", SafeJSON::sizeLimit, true},
        {"one byte over", SafeJSON::sizeLimit + 1, false},
        {"300 MB", std::uint64_t(300) << 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A list padded with spaces, sparse where it is not read at all.
        ScratchDir::write(path, "[");
        // Grows the file to the wanted size with zero bytes. Those would not parse, so a message
        // about size instead of damage shows that the length is checked first.
        fs::resize_file(path, c.size);
        if (c.used) {
            // The brackets and size - 2 spaces make a valid list of exactly the limit.
            std::string bytes = "[" + std::string(c.size - 2, ' ') + "]";
            ScratchDir::write(path, bytes);
        }
        const LoadResult r = SafeJSON::load(path);
        EXPECT_EQ(r.value.has_value(), c.used);
        EXPECT_TRUE(r.canSave);
        if (!c.used) {
            EXPECT_EQ(r.error,
                      "scores.json was larger than 8 MB, far more than Tarvelo ever writes, so it was "
                      "not read. A copy was saved as scores.json.corrupt-1.");
            EXPECT_EQ(fs::file_size(path + ".corrupt-1"), c.size);
            // Otherwise the next refused case would get number 2.
            fs::remove(path + ".corrupt-1");
        }
    }
}

TEST(Leftovers, OnlyOurOwnTemporaryCopiesGo) {
    ScratchDir dir;
    // A leftover is a dot, a listed file name, a dot and six letters or digits, or a listed name
    // followed by .tmp. The near misses fail on the length, a dash, an unlisted name or more text
    // after .tmp.
    const struct {
        std::string name;
        bool ours;
    } entries[] = {
        {".scores.json.aB3dE9", true},    {".journal_entries.json.ZZZZZZ", true},
        {"saved_hangman.json.tmp", true}, {"scores.json", false},
        {".scores.json.aB3dE", false},   // five letters: not what a save makes
        {".scores.json.aB3dE9x", false}, // seven
        {".scores.json.aB-dE9", false},   {".holiday.json.aB3dE9", false}, // not one of our files
        {"scores.json.tmp.bak", false},
    };
    for (const auto& e : entries)
        ScratchDir::write(dir.file(e.name), "x");
    // Never a folder and never through a link, whatever their names.
    fs::create_directories(dir.file(".session_data.json.Folder"));
    ScratchDir::write(dir.file("elsewhere"), "kept");
    // Linked and Folder have six letters, so these two names fit the pattern and their kind alone
    // keeps them.
    fs::create_symlink(dir.file("elsewhere"), dir.file(".user_profile.json.Linked"));

    auto removed =
        SafeJSON::removeLeftovers(dir.path(), {"scores.json", "journal_entries.json", "saved_hangman.json",
                                               "session_data.json", "user_profile.json"});
    // A folder listing has no fixed order, so the names are sorted before comparing.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{".journal_entries.json.ZZZZZZ", ".scores.json.aB3dE9",
                                                 "saved_hangman.json.tmp"}));
    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(dir.file(e.name)), !e.ours) << e.name;
    EXPECT_TRUE(fs::is_directory(dir.file(".session_data.json.Folder")));
    EXPECT_TRUE(fs::is_symlink(dir.file(".user_profile.json.Linked")));
    EXPECT_EQ(ScratchDir::read(dir.file("elsewhere")), "kept");
}

// A writer killed at random moments must leave either the old or the new
// complete file, never a mixture or a truncated one.
TEST(Save, AKilledWriterNeverLeavesAHalfFile) {
    ScratchDir dir;
    const std::string path = dir.file("scores.json");
    // Thousands of rows make a save long enough for a kill to land inside it. The two fills differ
    // in letter and length, so a mixture or a cut file equals neither value.
    auto big = [](const std::string& fill) {
        json rows = json::array();
        for (int i = 0; i < 4000; ++i)
            rows.push_back({{"row", i}, {"text", fill}});
        return json::object({{"rows", rows}});
    };
    const json a = big("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    const json b = big("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    ASSERT_TRUE(SafeJSON::save(a, path).ok);

    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves in turn without end and must not return into the test framework; the
            // parent's SIGKILL ends it. It starts with b, as a is already on disk in the first
            // round.
            for (int i = 0;; ++i)
                SafeJSON::save(i % 2 ? a : b, path);
        }
        // The pause grows from 15 to 64 milliseconds over the eight rounds, so the kill can hit
        // different points of the save.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 7 * round));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so nothing is still writing when the file is
        // loaded, and leaves no zombie.
        waitpid(child, nullptr, 0);
        const LoadResult r = SafeJSON::load(path);
        ASSERT_TRUE(r.value.has_value()) << "round " << round << ": " << r.error.value_or("");
        EXPECT_TRUE(*r.value == a || *r.value == b) << "round " << round;
    }
}
