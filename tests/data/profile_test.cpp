/*
 * Tests how a user's name is title-cased and how the profile goes to and from user_profile.json.
 * Setting a name writes the file at once, so the tests read it back from disk as well as from the
 * object. Loading accepts odd values field by field, keeps unknown keys for the next save, and
 * sets aside a file that is not an object.
 */
#include "ScratchDir.h"
#include "data/Profile.h"

#include <gtest/gtest.h>
#include <string>

using nlohmann::json;

// A combining accent counts as part of its letter, so the m after e and U+0301 stays small, while
// the apostrophe in it's starts a new word.
TEST(ProfileTitleCase, LettersAfterNonLettersAreCapitals) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"north-west wing", "North-West Wing"},
        {"GOOD MORNING", "Good Morning"},
        {"it's", "It'S"},
        {"abc1def", "Abc1Def"},
        {"élan vital", "Élan Vital"},
        {"ÅSA ØSTBY", "Åsa Østby"},
        {"straße", "Straße"},
        {"e\u0301mile", "E\u0301mile"},
        {"", ""},
        {"  x", "  X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Profile::titleCase(c.in), c.out) << c.in;
}

class ProfileFile : public DataFolderTest {
protected:
    json written() const { return json::parse(ScratchDir::read(file("user_profile.json"))); }
};

TEST_F(ProfileFile, NoFileMeansTheDefaultName) {
    Profile p;
    p.load();
    EXPECT_EQ(p.displayName(), "Vantrel");
    EXPECT_FALSE(p.hasName());
    EXPECT_FALSE(p.loadError);
}

TEST_F(ProfileFile, SettingANameTrimsTitleCasesAndKeepsTheFirstDate) {
    Profile p;
    p.setName("  north-west wing\n");
    EXPECT_EQ(p.name, "North-West Wing");
    EXPECT_FALSE(p.createdDate.empty());
    EXPECT_EQ(written()["name"], "North-West Wing");
    EXPECT_EQ(written()["created_date"], p.createdDate);

    // A date already present is not replaced by a later setName.
    p.createdDate = "January 2, 2025";
    p.setName("ana");
    EXPECT_EQ(written()["created_date"], "January 2, 2025");

    Profile blank;
    // An all-blank name is stored as empty and still sets the date.
    blank.setName(" \t ");
    EXPECT_EQ(blank.name, "");
    EXPECT_EQ(blank.displayName(), "Vantrel");
    EXPECT_FALSE(blank.createdDate.empty());
}

TEST_F(ProfileFile, LoadingIsTolerantAndKeepsUnknownKeys) {
    // Play time given as text is read as a number and saved back as one; a date of the wrong type
    // becomes empty.
    ScratchDir::write(
        file("user_profile.json"),
        R"({"name": "\tmcDONALD\t", "created_date": 5, "total_play_time": "3600", "pets": ["cat"]})");
    Profile p;
    p.load();
    EXPECT_EQ(p.name, "mcDONALD") << "no title case is applied on loading";
    EXPECT_EQ(p.createdDate, "");
    EXPECT_EQ(p.totalPlayTime, 3600);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(written()["pets"], json::array({"cat"}));
    EXPECT_EQ(written()["total_play_time"], 3600);

    ScratchDir::write(file("user_profile.json"), R"({"name": 42, "total_play_time": true})");
    Profile q;
    q.load();
    EXPECT_FALSE(q.hasName());
    EXPECT_EQ(q.totalPlayTime, 0);

    ScratchDir::write(file("user_profile.json"), R"(["Ana"])");
    Profile r;
    r.load();
    EXPECT_EQ(r.loadError, "user_profile.json was in an unexpected format and was not used. A copy was saved "
                           "as user_profile.json.corrupt-1.");
    EXPECT_FALSE(r.hasName());
    // Saving stays allowed because the old bytes are in the copy.
    EXPECT_TRUE(r.canSave);
}
