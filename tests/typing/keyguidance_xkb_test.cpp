// Key guidance on real keymaps compiled by name with xkbcommon: no X server needed.
#include "data/WordData.h"
#include "platform/KeyEvent.h"
#include "platform/KeyboardLayout.h"
#include "platform/desktop/XkbKeyboard.h"
#include "typing/KeyGuidance.h"
#include "typing/TypingText.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace {

using platform::desktop::XkbLayout;
using platform::desktop::XkbLiveKeyboard;
using platform::desktop::XkbNames;
using Place = KeyGuidance::Place;
namespace K = platform::KeyCode;

class XkbGuidanceTest : public ::testing::Test {
protected:
    // The British variants test below reads keyPositionsUK and fingerMapUK, so the tables have to
    // be loaded before it runs.
    static void SetUpTestSuite() { WordData::shared().loadSmall(); }

    // Goes from layout names to places in one call. A keymap that does not compile is recorded as
    // a failure and yields a default KeyGuidance, so a loop over cases can carry on. A fatal
    // assertion is not possible here because the function returns a value.
    static KeyGuidance compiled(const std::string& layout, const std::string& variant = {},
                                const std::string& model = "pc105") {
        // The five names are rules, model, layout, variant and options, in that order.
        const auto keymap = XkbLayout::fromNames({"evdev", model, layout, variant, ""});
        EXPECT_NE(keymap, nullptr) << layout;
        return keymap ? KeyGuidance::from(*keymap) : KeyGuidance();
    }
};

// The character is UTF-8 text, and the place reads as key, Shift, AltGr.
struct PlaceCase {
    const char* layout;
    const char* variant;
    const char* character;
    Place place;
};

TEST_F(XkbGuidanceTest, CharactersSitWhereEachLayoutPutsThem) {
    // Key codes stand for positions named after the US legends. German z is therefore expected on
    // K::y and French a on K::q.
    const PlaceCase cases[] = {
        {"us", "", "a", {K::a, false, false}},
        {"us", "", "@", {K::two, true, false}},
        {"us", "", "#", {K::three, true, false}},
        {"gb", "", "#", {K::backslash, false, false}},
        {"gb", "", "\"", {K::two, true, false}},
        {"gb", "", "\u00A3", {K::three, true, false}},
        {"gb", "", "@", {K::quote, true, false}},
        {"gb", "", "\\", {K::isoSection, false, false}},
        {"gb", "", "\u20AC", {K::four, false, true}},
        {"de", "", "z", {K::y, false, false}},
        {"de", "", "y", {K::z, false, false}},
        {"de", "", "Z", {K::y, true, false}},
        {"de", "", "@", {K::q, false, true}},
        {"fr", "", "a", {K::q, false, false}},
        {"fr", "", "q", {K::a, false, false}},
        {"fr", "", "m", {K::semicolon, false, false}},
        {"fr", "", "1", {K::one, true, false}},
        {"fr", "", "&", {K::one, false, false}},
        // Dead keys count with their spacing character.
        {"us", "intl", "\u00B4", {K::quote, false, false}},
        {"us", "intl", "`", {K::grave, false, false}},
        {"us", "intl", "~", {K::grave, true, false}},
        {"us", "intl", "^", {K::six, true, false}},
        {"us", "intl", "'", {K::quote, false, true}},
        {"us", "intl", "\"", {K::quote, true, true}},
    };
    for (const auto& c : cases) {
        const KeyGuidance g = compiled(c.layout, c.variant);
        const auto it = g.places.find(c.character);
        // Fatal, because the next check dereferences the iterator.
        ASSERT_NE(it, g.places.end()) << c.layout << "(" << c.variant << ") " << c.character;
        EXPECT_EQ(it->second, c.place) << c.layout << "(" << c.variant << ") " << c.character;
    }
}

TEST_F(XkbGuidanceTest, SourceAndShapeComeFromTheNames) {
    // The source ID is the prefix xkb:, the layout name and, when there is one, the variant in
    // brackets.
    EXPECT_EQ(compiled("us").sourceID, "xkb:us");
    EXPECT_TRUE(compiled("us").isUS());
    EXPECT_TRUE(compiled("gb").isBritishPC());
    EXPECT_EQ(compiled("us", "intl").sourceID, "xkb:us(intl)");
    EXPECT_TRUE(compiled("de").isISO);
    EXPECT_FALSE(compiled("us", "", "pc104").isISO);
    // The key beside left Shift does not exist on an ANSI keyboard, whatever the keymap says.
    for (const auto& [ch, place] : compiled("us", "", "pc104").places)
        EXPECT_NE(place.code, K::isoSection) << ch;
}

TEST_F(XkbGuidanceTest, HowASymbolIsTypedSaysWhatALinuxUserPresses) {
    EXPECT_EQ(compiled("us", "", "pc104").how("@"), "Shift plus 2");
    // British # sits unshifted on the key whose code is K::backslash. On an ISO keyboard that key
    // is named by its position.
    EXPECT_EQ(compiled("gb").how("#"), "the key left of Return");
    EXPECT_EQ(compiled("gb").how("\u20AC"), "AltGr plus 4");
    EXPECT_EQ(compiled("gb").how("|"), "Shift plus the key left of Z");
    EXPECT_EQ(compiled("de").how("@"), "AltGr plus Q");
    // The bare apostrophe key is dead in this variant and is placed as the acute accent, so the
    // apostrophe itself needs AltGr on the same key.
    EXPECT_EQ(compiled("us", "intl").how("'"), "AltGr plus apostrophe");
    // No key of the plain US layout types é, so there is no value rather than an empty text.
    EXPECT_EQ(compiled("us").how("\u00E9"), std::nullopt);
    // The tip takes its examples from the layout: the mac variant has hash on AltGr plus 3, where
    // the British PC layout types it without a modifier.
    EXPECT_EQ(
        TypingText::symbolsTip(compiled("gb", "mac")),
        "Symbols are typed with a modifier and another key. On your keyboard, at sign is Shift plus 2 and "
        "hash is AltGr plus 3. Keyboard Feedback tells you where any key is.");
}

TEST_F(XkbGuidanceTest, DescriptionsFollowTheLayout) {
    struct Case {
        const char* layout;
        const char* variant;
        const char* key;
        const char* said;
    };
    // A capital gets general advice about Shift at the end, while a shifted symbol names its key
    // and the Shift opposite the hand that presses it. For !, the 1 key belongs to the left hand,
    // so right Shift is named. AltGr is named without a hand, and £ is said as the character
    // itself.
    const Case cases[] = {
        {"us", "", "f", "F. home row, left index finger - HOME POSITION with bump. Use your left index."},
        {"us", "", "T",
         "capital T. top row, left index finger stretch. Use your left index. Hold Shift with the opposite "
         "hand for "
         "the capital."},
        {"us", "", "!",
         "exclamation mark. number row, Shift plus 1, right Shift with your right little finger. Use your "
         "left little finger."},
        {"de", "", "z", "Z. top row, right index finger stretch. Use your right index."},
        {"de", "", "Z",
         "capital Z. top row, right index finger stretch. Use your right index. Hold Shift with the opposite "
         "hand "
         "for the capital."},
        {"gb", "mac", "#", "hash. number row, AltGr plus 3. Use your left middle."},
        {"gb", "mac", "\u00A3",
         "\u00A3. number row, Shift plus 3, right Shift with your right little finger. Use your left "
         "middle."},
        {"gb", "", "@",
         "at sign. home row, Shift plus apostrophe, left Shift with your left little finger. Use your right "
         "little finger."},
        {"gb", "", "#",
         "hash. home row, far right, the key left of Return, right little finger stretch. Use your right "
         "little finger."},
        {"fr", "", "a", "A. top row, left little finger reach up. Use your left little finger."},
        {"fr", "", "1",
         "one. number row, Shift plus 1, right Shift with your right little finger. Use your left little "
         "finger."},
        {"us", "intl", "'", "apostrophe. home row, AltGr plus apostrophe. Use your right little finger."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compiled(c.layout, c.variant).describe(c.key), c.said) << c.layout << " " << c.key;
}

// Debian and the X server give every layout the pc105 model. A US layout only repeats on the key
// beside left Shift what its other keys type, so the keyboard is taken as the ANSI one US users have;
// a US variant that needs that key, and every other ISO layout, keeps it.
TEST_F(XkbGuidanceTest, AUSLayoutIsAnsiUnlessItNeedsTheKeyBesideLeftShift) {
    struct Case {
        const char* layout;
        const char* variant;
        const char* model;
        bool iso;
    };
    // Plain us appears with both models and expects the same answer, while symbolic differs from
    // it on the same pc105; neither the model nor the layout name decides alone.
    const Case cases[] = {
        {"us", "", "pc105", false},        {"us", "intl", "pc105", false}, {"us", "dvorak", "pc105", false},
        {"us", "colemak", "pc105", false}, {"us", "", "pc104", false},     {"us", "symbolic", "pc105", true},
        {"gb", "", "pc105", true},         {"de", "", "pc105", true},      {"fr", "", "pc105", true},
    };
    for (const auto& c : cases) {
        const KeyGuidance g = compiled(c.layout, c.variant, c.model);
        EXPECT_EQ(g.isISO, c.iso) << c.layout << "(" << c.variant << ") " << c.model;
        // On an ANSI keyboard nothing is placed on a key it does not have.
        if (!c.iso) {
            // The flag and the places have to agree, or the guidance could send a learner to a key
            // the keyboard lacks.
            for (const auto& [ch, place] : g.places)
                EXPECT_NE(place.code, K::isoSection) << c.layout << "(" << c.variant << ") " << ch;
        }
    }
}

// The keys a learner asked about, described on the two keyboards most learners here have.
TEST_F(XkbGuidanceTest, SymbolAndShiftKeysOnUSAndUKKeyboards) {
    struct Case {
        const char* layout;
        const char* key;
        const char* said;
    };
    // The endings of the Shift descriptions are the same for the three layouts below; the part
    // before them changes with the neighbouring keys.
    const std::string leftShift =
        " - hold it to type a capital with your RIGHT hand. Use your left little finger.";
    const std::string rightShift =
        " - hold it to type a capital with your LEFT hand. Use your right little finger.";
    // Which Shift is named depends on the key, not on the symbol. The US vertical bar is on a
    // right-hand key, so it takes left Shift; the British one is on the key left of Z, a left-hand
    // key, so it takes right Shift.
    const Case cases[] = {
        {"us", "\\",
         "backslash. top row, far right above Return, right little finger stretch. Use your right little "
         "finger."},
        {"us", "<",
         "less than. bottom row, Shift plus comma, left Shift with your left little finger. Use your right "
         "middle."},
        {"us", ">",
         "greater than. bottom row, Shift plus period, left Shift with your left little finger. Use your "
         "right ring."},
        {"us", "^",
         "caret. number row, Shift plus 6, left Shift with your left little finger. Use your right index."},
        {"us", "|",
         "vertical bar. top row, Shift plus backslash, left Shift with your left little finger. Use your "
         "right little finger."},
        {"us", "{",
         "open brace. top row, Shift plus open bracket, left Shift with your left little finger. Use your "
         "right little finger."},
        {"us", "}",
         "close brace. top row, Shift plus close bracket, left Shift with your left little finger. Use "
         "your right little finger."},
        {"gb", "\\",
         "backslash. bottom row, far left, between left Shift and Z, left little finger reach down and left. "
         "Use "
         "your left little finger."},
        {"gb", "<",
         "less than. bottom row, Shift plus comma, left Shift with your left little finger. Use your right "
         "middle."},
        {"gb", ">",
         "greater than. bottom row, Shift plus period, left Shift with your left little finger. Use your "
         "right ring."},
        {"gb", "^",
         "caret. number row, Shift plus 6, left Shift with your left little finger. Use your right index."},
        {"gb", "|",
         "vertical bar. bottom row, Shift plus the key left of Z, right Shift with your right little "
         "finger. Use your left little finger."},
        {"gb", "{",
         "open brace. top row, Shift plus open bracket, left Shift with your left little finger. Use your "
         "right little finger."},
        {"gb", "}",
         "close brace. top row, Shift plus close bracket, left Shift with your left little finger. Use "
         "your right little finger."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compiled(c.layout).describe(c.key), c.said) << c.layout << " " << c.key;

    // The Shift keys, found from the keys beside them as each keyboard has them.
    const struct {
        // Neighbours are named as the layout types them. The British ISO keyboard has one more key
        // between Shift and Z, hence two keys left of Z. In German the K::z key types y and the
        // key beside right Shift types a hyphen, so those are named instead.
        const char* layout;
        const char* left;
        const char* right;
    } shifts[] = {
        {"us", "bottom row, far left, left of Z", "bottom row, far right, right of slash"},
        {"gb", "bottom row, far left, two keys left of Z", "bottom row, far right, right of slash"},
        {"de", "bottom row, far left, two keys left of Y", "bottom row, far right, right of hyphen"},
    };
    for (const auto& s : shifts) {
        const KeyGuidance g = compiled(s.layout);
        EXPECT_EQ(g.describe("left shift"), "left shift. " + std::string(s.left) + leftShift) << s.layout;
        EXPECT_EQ(g.describe("right shift"), "right shift. " + std::string(s.right) + rightShift) << s.layout;
    }
    EXPECT_EQ(compiled("us").how("<"), "Shift plus comma");
    // The key is called by its unshifted character: the one that types ~ is backtick, and the one
    // that types _ is hyphen.
    EXPECT_EQ(compiled("us").how("~"), "Shift plus backtick");
    EXPECT_EQ(compiled("us").how("_"), "Shift plus hyphen");
}

// The British texts describe the keys of the British PC keyboard. Each British variant,
// compiled for an ISO and a 104-key keyboard, gets them for exactly the symbols it types
// where the British PC layout does; everything else is described as on any layout.
TEST_F(XkbGuidanceTest, BritishVariantsGetTheBritishTextsWhereTheirKeysAreBritish) {
    // The plain British layout on pc105 is the yardstick: a symbol counts as British when a
    // variant types it with the same key and modifiers.
    const KeyGuidance reference = compiled("gb");
    ASSERT_TRUE(reference.isBritishPC());
    const auto& uk = WordData::shared().keyPositionsUK;
    // With an empty table the innermost loop below would check nothing and still pass.
    ASSERT_FALSE(uk.empty());
    const char* const variants[] = {"",           "extd", "intl", "dvorak",    "dvorakukp", "colemak",
                                    "colemak_dh", "pl",   "gla",  "sun_type6", "mac",       "mac_intl"};
    for (const char* model : {"pc105", "pc104"}) {
        for (const char* variant : variants) {
            // Not done through compiled(), so that a variant that fails to compile is reported by
            // name and the remaining ones are still tested.
            const auto keymap = XkbLayout::fromNames({"evdev", model, "gb", variant, ""});
            if (!keymap) {
                ADD_FAILURE() << "gb(" << variant << ") does not compile";
                continue;
            }
            const KeyGuidance g = KeyGuidance::from(*keymap);
            // Covers both mac and mac_intl, which do not count as the British PC keyboard.
            const bool mac = std::string_view(variant).starts_with("mac");
            EXPECT_EQ(g.isBritishPC(), !mac) << g.sourceID;
            // The same keys under a name that is not British.
            const KeyGuidance plain(g.places, "xkb:xx", g.isISO);
            for (const auto& [character, position] : uk) {
                const auto here = g.places.find(character);
                const auto there = reference.places.find(character);
                // The end checks come before the places are dereferenced; a symbol missing from
                // either layout counts as not British.
                const bool british = !mac && here != g.places.end() && there != reference.places.end() &&
                                     here->second == there->second;
                // A British text replaces position and finger together. The at call throws if a
                // character of the position table has no entry in fingerMapUK.
                const KeyGuidance::Guidance want =
                    british ? KeyGuidance::Guidance{position, WordData::shared().fingerMapUK.at(character)}
                            : plain.guidance(character);
                EXPECT_EQ(g.guidance(character), want) << g.sourceID << " " << model << " " << character;
            }
        }
    }
    // As the keyboards are: the British keys of the extended and Colemak layouts, but not
    // Dvorak's at sign or a backslash on a keyboard without a key left of Z.
    EXPECT_EQ(compiled("gb", "extd").guidance("#").position, uk.at("#"));
    EXPECT_EQ(compiled("gb", "colemak").guidance("\u20AC").position, uk.at("\u20AC"));
    EXPECT_EQ(compiled("gb", "intl").guidance("~").position, uk.at("~"));
    EXPECT_NE(compiled("gb", "dvorak").guidance("@").position, uk.at("@"));
    EXPECT_NE(compiled("gb", "", "pc104").guidance("\\").position, uk.at("\\"));
}

TEST_F(XkbGuidanceTest, AKeymapSwitchIsReadAgainOnceItSettles) {
    // No X server here: the notify handling is handed the keymaps the server would send.
    XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::server, nullptr, {});
    const auto compile = [](const char* layout) {
        const std::string name(layout);
        // rmlvo holds a bare pointer into name, which has to live until the keymap is compiled.
        // The keymap returned belongs to the caller and is released with xkb_keymap_unref at the
        // end of the test.
        const xkb_rule_names rmlvo{"evdev", "pc105", name.c_str(), nullptr, nullptr};
        return xkb_keymap_new_from_names(platform::desktop::sharedXkbContext(), &rmlvo,
                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
    };
    xkb_keymap* us = compile("us");
    xkb_keymap* de = compile("de,us");
    ASSERT_TRUE(us && de);

    int notices = 0;
    keyboard.watch([&] { ++notices; });
    // A change stays pending until flushPendingChange settles it; this first pair accounts for the
    // first of the notices counted below.
    keyboard.keymapChanged(us, {"evdev", "pc105", "us", "", ""});
    keyboard.flushPendingChange();
    const auto first = KeyGuidance::from(*keyboard.read());
    EXPECT_EQ(first.sourceID, "xkb:us");
    EXPECT_EQ(first.places.at("z").code, K::z);

    // A burst of events tells the watchers once.
    keyboard.keymapChanged(de, {"evdev", "pc105", "de,us", ",", ""});
    keyboard.groupChanged(0);
    EXPECT_TRUE(keyboard.changePending());
    keyboard.flushPendingChange();
    // One notice for the first US keymap and one for the two events above, which were pending
    // together.
    EXPECT_EQ(notices, 2);
    const auto german = KeyGuidance::from(*keyboard.read());
    EXPECT_EQ(german.sourceID, "xkb:de");
    EXPECT_EQ(german.places.at("z").code, K::y);

    // Switching to the second group of the same keymap.
    keyboard.groupChanged(1);
    keyboard.flushPendingChange();
    EXPECT_EQ(notices, 3);
    const auto second = KeyGuidance::from(*keyboard.read());
    EXPECT_EQ(second.sourceID, "xkb:us");
    EXPECT_EQ(second.places.at("z").code, K::z);
    xkb_keymap_unref(us);
    xkb_keymap_unref(de);
}

TEST_F(XkbGuidanceTest, TheWatchFollowsASwitchIntoTheCurrentLayout) {
    XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::server, nullptr, {});
    const xkb_rule_names us{"evdev", "pc105", "us", nullptr, nullptr};
    const xkb_rule_names fr{"evdev", "pc105", "fr", nullptr, nullptr};
    xkb_keymap* usMap =
        xkb_keymap_new_from_names(platform::desktop::sharedXkbContext(), &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_keymap* frMap =
        xkb_keymap_new_from_names(platform::desktop::sharedXkbContext(), &fr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    keyboard.keymapChanged(usMap, {"evdev", "pc105", "us", "", ""});
    // Flushed before watch is called, so the watcher is not there yet for the US keymap.
    keyboard.flushPendingChange();
    // The watcher gets no layout passed in; it reads the keyboard again and stores the result as
    // the guidance that KeyGuidance::current() returns.
    keyboard.watch([&] { KeyGuidance::setCurrent(KeyGuidance::from(*keyboard.read())); });
    keyboard.keymapChanged(frMap, {"evdev", "pc105", "fr", "", ""});
    keyboard.flushPendingChange();
    EXPECT_EQ(KeyGuidance::current().sourceID, "xkb:fr");
    EXPECT_EQ(KeyGuidance::current().places.at("a").code, K::q);
    xkb_keymap_unref(usMap);
    xkb_keymap_unref(frMap);
}

TEST_F(XkbGuidanceTest, ConfiguredLayoutIsCompiledAtEachRead) {
    XkbNames names{"", "pc104", "us", "", ""};
    // The callback holds names by reference, so assigning a new value below changes what the next
    // read compiles, with no notice or flush needed.
    XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::configured, nullptr, [&] { return names; });
    EXPECT_EQ(keyboard.read()->sourceID(), "xkb:us");
    EXPECT_FALSE(keyboard.read()->isISO());
    names = {"", "pc105", "de", "nodeadkeys", ""};
    // Kept in a variable so that the checks below look at one compiled layout instead of compiling
    // it again for each.
    const auto layout = keyboard.read();
    EXPECT_EQ(layout->sourceID(), "xkb:de(nodeadkeys)");
    EXPECT_TRUE(layout->isISO());
    EXPECT_EQ(layout->translate(K::y, false, false), "z");
    // No value means the state is not known, which differs from Caps Lock being off.
    EXPECT_EQ(keyboard.capsLockOn(), std::nullopt);
    // A layout that does not exist reads as none, and the tutor falls back to its US table.
    names = {"", "pc105", "no-such-layout", "", ""};
    // A null result is possible here, so code that reads a configured layout has to test for it
    // before dereferencing.
    EXPECT_EQ(keyboard.read(), nullptr);
}

TEST(XkbNamesTest, ServerPropertyAndSourceIDs) {
    const char bytes[] = "evdev\0pc105\0gb,de\0,nodeadkeys\0grp:alt_shift_toggle";
    // The length is passed because zero bytes separate the five fields; built from the bare
    // pointer, the string would stop after evdev. sizeof also counts the closing zero. A field
    // beginning with an octal digit would be drawn into the \0 escape before it, so take care when
    // changing the literal.
    const std::string property(bytes, sizeof bytes);
    const XkbNames names = XkbNames::fromServerProperty(property);
    EXPECT_EQ(names, (XkbNames{"evdev", "pc105", "gb,de", ",nodeadkeys", "grp:alt_shift_toggle"}));
    // Layouts and variants are split at commas and paired by index. In ,nodeadkeys the first
    // variant is empty, so gb gets no brackets.
    EXPECT_EQ(names.sourceID(0), "xkb:gb");
    EXPECT_EQ(names.sourceID(1), "xkb:de(nodeadkeys)");
    // An index past the end of the list gives the US name, not an error.
    EXPECT_EQ(names.sourceID(5), "xkb:us");
    EXPECT_TRUE(names.isISO());
    EXPECT_FALSE((XkbNames{"evdev", "pc104", "us", "", ""}).isISO());
}

} // namespace
