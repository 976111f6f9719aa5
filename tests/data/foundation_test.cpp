/*
 * Tests constants and addresses, the data and resource folders, English date texts and named
 * notifications. Much of this rests on process-wide state, such as environment variables, the
 * override folder, the working folder and ICU's default locale, so tests that change it clear it
 * or put it back. The notification test follows one sequence of posts while observers come and go.
 */
#include "ScratchDir.h"
#include "data/C.h"
#include "data/Dates.h"
#include "data/Paths.h"
#include "platform/Notifications.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>
#include <vector>

namespace fs = std::filesystem;

TEST(Constants, ScoreKeysLevelsAndAddresses) {
    // The key category maps to another name, while word_chain and even a capitalised Category pass
    // through unchanged.
    EXPECT_EQ(C::scoreKey("category"), "category_guess");
    EXPECT_EQ(C::scoreKey("word_chain"), "word_chain");
    EXPECT_EQ(C::scoreKey("Category"), "Category");

    // Asserted, because the next lines index the list.
    ASSERT_EQ(C::speechLevels.size(), 3u);
    EXPECT_EQ(C::speechLevels[0].first, C::speechAll);
    EXPECT_EQ(C::speechLevels[1].first, C::speechEssential);
    EXPECT_EQ(C::speechLevels[2].first, C::speechNone);

    EXPECT_EQ(C::gameName("category"), "Category Challenge");
    EXPECT_EQ(C::mailto(), "mailto:" + std::string(C::supportEmail) + "?subject=Tarvelo%20Feedback");
    EXPECT_EQ(C::updateFeedURL().rfind("https://", 0), 0u);
    EXPECT_TRUE(C::updateFeedURL().ends_with("/updates/tarvelo-linux.json"));
    EXPECT_TRUE(C::feedbackURL().ends_with("/beta/feedback"));
    EXPECT_EQ(C::mailto().find(' '), std::string::npos);
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A value left from the shell or an earlier test would win over the folder under test, so
        // both sources are cleared and the standard one points into the scratch folder.
        unsetenv("TARVELO_DATA_DIR");
        setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
        Paths::overrideDataDir.reset();
    }
    void TearDown() override {
        unsetenv("TARVELO_DATA_DIR");
        unsetenv("XDG_DATA_HOME");
        Paths::overrideDataDir.reset();
    }
    ScratchDir dir;
};

// The override wins, then a non-empty TARVELO_DATA_DIR, then Tarvelo under XDG_DATA_HOME. No
// answer may be cached, since the sources change between calls.
TEST_F(DataFolder, ResolvedInOrderOnEveryRead) {
    const std::string standard = dir.file("xdg/Tarvelo");
    EXPECT_EQ(Paths::dataDir(), standard);

    setenv("TARVELO_DATA_DIR", "", 1);
    EXPECT_EQ(Paths::dataDir(), standard) << "an empty variable counts as not set";

    setenv("TARVELO_DATA_DIR", dir.file("env").c_str(), 1);
    EXPECT_EQ(Paths::file("scores.json"), dir.file("env/scores.json"));

    Paths::overrideDataDir = dir.file("override");
    EXPECT_EQ(Paths::dataDir(), dir.file("override"));
    Paths::overrideDataDir.reset();
    EXPECT_EQ(Paths::dataDir(), dir.file("env"));

    // The folder ends in a slash and the name begins with one, yet the joined path has a single
    // slash between them.
    setenv("TARVELO_DATA_DIR", (dir.file("env") + "/").c_str(), 1);
    EXPECT_EQ(Paths::file("/saves/a.json"), dir.file("env/saves/a.json")) << "exactly one separator";
    EXPECT_EQ(Paths::soundsDir(), Paths::file("sounds"));

    setenv("XDG_DATA_HOME", "relative/path", 1);
    unsetenv("TARVELO_DATA_DIR");
    // A relative XDG_DATA_HOME must not make the data folder depend on the working folder.
    EXPECT_TRUE(fs::path(Paths::dataDir()).is_absolute());
}

TEST_F(DataFolder, OnlyEnsureDataDirCreatesTheFolder) {
    setenv("TARVELO_DATA_DIR", dir.file("a/b/c").c_str(), 1);
    (void)Paths::dataDir();
    (void)Paths::file("x.json");
    EXPECT_FALSE(fs::exists(dir.file("a")));
    Paths::ensureDataDir();
    EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
    EXPECT_NO_THROW(Paths::ensureDataDir());

    // A plain file where a parent folder is needed makes creation fail, and the error reaches the
    // caller.
    ScratchDir::write(dir.file("file"), "x");
    setenv("TARVELO_DATA_DIR", dir.file("file/sub").c_str(), 1);
    EXPECT_THROW(Paths::ensureDataDir(), fs::filesystem_error);
}

TEST(Resources, FoundBesideTheExecutableFromAnyWorkingFolder) {
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path before = fs::current_path();
    // From the root folder a path relative to the working folder would miss, so the result has to
    // come from the executable's place.
    fs::current_path("/");
    EXPECT_EQ(Paths::resource("data/word_lists.json"), (exeDir / "resources/data/word_lists.json").string());
    fs::current_path(before);
}

namespace {

Dates::Date localDate(int year, int month, int day, int hour, int minute, int second, int millis) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime work out daylight saving for that day.
    tm.tm_isdst = -1;
    // time_t is read here as whole seconds, so the milliseconds are added afterwards.
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

} // namespace

TEST(Dates, StampsAndPatternsAreEnglishWhateverTheLanguage) {
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // With German as the default, a formatter that followed it would write Januar.
    icu::Locale::setDefault(icu::Locale::getGermany(), status);

    const auto date = localDate(2025, 1, 2, 3, 4, 5, 500);
    EXPECT_EQ(Dates::localStamp(date), "2025-01-02T03:04:05.500000");
    EXPECT_EQ(Dates::format(date, "MMMM d, yyyy"), "January 2, 2025");
    EXPECT_EQ(Dates::format(localDate(2025, 1, 2, 15, 30, 0, 0), "yyyy-MM-dd HH:mm"), "2025-01-02 15:30");
    EXPECT_EQ(Dates::format(localDate(2024, 3, 5, 15, 7, 0, 0), "MMMM dd, yyyy 'at' hh:mm a"),
              "March 05, 2024 at 03:07 PM");

    icu::Locale::setDefault(previous, status);
}

TEST(Notifications, ObserversHearTheirNameUntilRemoved) {
    std::vector<std::string> heard;
    int dummy = 0;
    {
        Notifications::Observer a("one", [&](const auto& n) { heard.push_back("a:" + n.name); });
        auto token = Notifications::observe(
            "two", [&](const auto& n) { heard.push_back(n.object == &dummy ? "b:sender" : "b:?"); });
        // An observer may remove another from inside its own callback.
        Notifications::Observer remover("one", [&](const auto&) { Notifications::remove(token); });
        // This post reaches b. The next one reaches a and makes remover drop b's token, so the
        // second "two" finds nobody, and "three" has no observer. After the block a and remover
        // are gone as well.
        Notifications::post("two", &dummy);
        Notifications::post("one");
        Notifications::post("two", &dummy);
        Notifications::post("three");
    }
    Notifications::post("one");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:sender", "a:one"}));
}
