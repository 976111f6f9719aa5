// Reading a layout into places, and the guidance texts of keys a layout cannot place.
#include "data/WordData.h"
#include "platform/KeyEvent.h"
#include "platform/KeyboardLayout.h"
#include "typing/KeyGuidance.h"

#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace {

namespace K = platform::KeyCode;
using Place = KeyGuidance::Place;

// A layout given as a table of (key, Shift, AltGr) to character.
class TableLayout : public platform::KeyboardLayout {
public:
    // A combination that is not listed types nothing; translate returns an empty string for it.
    std::map<std::tuple<std::uint16_t, bool, bool>, std::string> keys;
    bool iso = false;

    std::string sourceID() const override { return "xkb:test"; }
    bool isISO() const override { return iso; }
    std::string translate(std::uint16_t code, bool shift, bool third) const override {
        const auto it = keys.find({code, shift, third});
        return it == keys.end() ? std::string() : it->second;
    }
};

class KeyGuidanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WordData::shared().loadSmall(); }
};

TEST_F(KeyGuidanceTest, TheFirstPlaceFoundWins) {
    TableLayout layout;
    layout.keys = {
        {{K::q, false, false}, "x"},     {{K::w, false, false}, "x"},         // same state: the earlier key
        {{K::e, true, false}, "y"},      {{K::r, false, false}, "y"},         // no modifier beats Shift
        {{K::t, false, true}, "z"},      {{K::u, true, false}, "z"},          // Shift beats AltGr
        {{K::space, false, false}, " "}, {{K::space, false, true}, "\u00A0"}, // no-break space never counts
        {{K::i, false, false}, "\t"},
    };
    const KeyGuidance g = KeyGuidance::from(layout);
    EXPECT_EQ(g.places.at("x"), (Place{K::q, false, false}));
    EXPECT_EQ(g.places.at("y"), (Place{K::r, false, false}));
    EXPECT_EQ(g.places.at("z"), (Place{K::u, true, false}));
    EXPECT_EQ(g.places.at(" "), (Place{K::space, false, false}));
    // The no-break space and the tab are typed by keys in the table, yet they get no place, and
    // the plain space keeps its own.
    EXPECT_EQ(g.places.count("\u00A0"), 0u);
    EXPECT_EQ(g.places.count("\t"), 0u);
    EXPECT_EQ(g.sourceID, "xkb:test");
}

TEST_F(KeyGuidanceTest, ALayoutThatTypesNothingFallsBackToUS) {
    // An empty table makes every translate call return an empty string, so no place is found and
    // the US places are used. Their 95 entries match the number of printable ASCII characters,
    // 0x20 to 0x7E.
    const KeyGuidance g = KeyGuidance::from(TableLayout());
    EXPECT_EQ(g.places, KeyGuidance::usPlaces());
    EXPECT_EQ(KeyGuidance::usPlaces().size(), 95u);
}

TEST_F(KeyGuidanceTest, IsoKeysAreNamedByWhereTheySit) {
    auto places = KeyGuidance::usPlaces();
    // Replaces the US entries, which have < and > on comma and period with Shift, as on a layout
    // that types them with the ISO key.
    places["<"] = {K::isoSection, false, false};
    places[">"] = {K::isoSection, true, false};
    const KeyGuidance iso(places, "xkb:us", true);
    EXPECT_EQ(iso.how("<"), "the key left of Z");
    // The same key code as in the ANSI case below; the ISO flag changes what the key is called and
    // which row it is said to be in.
    EXPECT_EQ(iso.how("\\"), "the key left of Return");
    EXPECT_EQ(iso.describe("<"),
              "less than. bottom row, far left, between left Shift and Z. Use your left little finger.");
    // The key left of Z belongs to the left hand, so the text names right Shift, the opposite one.
    EXPECT_EQ(iso.describe(">"),
              "greater than. bottom row, Shift plus the key left of Z, right Shift with your "
              "right little finger. Use your left little finger.");
    EXPECT_EQ(iso.describe("\\"),
              "backslash. home row, far right, between apostrophe and Return. Use your right little "
              "finger.");
    // On an ANSI keyboard the same key is above Return.
    const KeyGuidance ansi(KeyGuidance::usPlaces(), "xkb:us", false);
    EXPECT_EQ(ansi.how("\\"), "backslash");
    EXPECT_EQ(ansi.describe("\\"),
              "backslash. top row, far right above Return, right little finger stretch. Use your right "
              "little finger.");
}

TEST_F(KeyGuidanceTest, NamedAndUnknownKeys) {
    const KeyGuidance us(KeyGuidance::usPlaces(), "xkb:us", false);
    // Keys such as tab are found by name and need no place in the layout.
    EXPECT_EQ(us.describe("tab"), "tab. top left, above caps lock. Use your left little finger.");
    // No finger is given for this key, so the closing sentence is left out.
    EXPECT_EQ(us.describe("home"), "home. in the block of six keys above the arrow keys, top middle.");
    EXPECT_EQ(us.describe("keypad 5"),
              "keypad 5. number pad, middle row of digits, with the bump. Use your right middle.");
    // An unknown name is said back with a full stop. é, which has no US place, is treated the same
    // way but in upper case.
    EXPECT_EQ(us.describe("no such key"), "no such key.");
    EXPECT_EQ(us.describe("\u00E9"), "\u00C9.");
    EXPECT_EQ(us.describe(""), "");
    EXPECT_EQ(us.guidance(""), KeyGuidance::Guidance{});
}

TEST_F(KeyGuidanceTest, KeyTablesAndCharactersAtAPlace) {
    EXPECT_EQ(KeyGuidance::physical().size(), 49u);
    EXPECT_EQ(KeyGuidance::usChar(K::semicolon), ";");
    // Return types no character and has no row, so the lookups answer with fallbacks: no value
    // here, then "key", an empty row and "left" below.
    EXPECT_EQ(KeyGuidance::usChar(K::returnKey), std::nullopt);
    EXPECT_EQ(KeyGuidance::baseName(K::a), "A");
    EXPECT_EQ(KeyGuidance::baseName(K::seven), "7");
    EXPECT_EQ(KeyGuidance::baseName(K::quote), "apostrophe");
    EXPECT_EQ(KeyGuidance::baseName(K::returnKey), "key");
    EXPECT_EQ(KeyGuidance::row(K::j), "home row");
    EXPECT_EQ(KeyGuidance::row(K::returnKey), "");
    EXPECT_EQ(KeyGuidance::hand(K::j), "right");
    EXPECT_EQ(KeyGuidance::hand(K::returnKey), "left");
    const KeyGuidance us(KeyGuidance::usPlaces(), "xkb:us", false);
    EXPECT_EQ(us.characterAt(K::two, true, false), "@");
    EXPECT_EQ(us.characterAt(K::two, false, true), std::nullopt);
    // False because no character in the US places needs AltGr.
    EXPECT_FALSE(us.usesThirdLevel());
}

} // namespace
