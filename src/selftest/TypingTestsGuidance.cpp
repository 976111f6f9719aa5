/*
 * Checks what is said about a key: its name, its row and place, and the finger to use. The suite
 * builds keyboards by hand from the US table plus a few changed characters and compares whole
 * texts from describe(), so new wording there must be matched here. It ends with the layout of the
 * machine it runs on, where looser checks have to do.
 */
#include "data/Unicode.h"
#include "platform/KeyEvent.h"
#include "platform/PlatformWords.h"
#include "selftest/SelfTester.h"
#include "selftest/TypingTests.h"
#include "typing/KeyGuidance.h"

namespace TypingTests {

namespace {

namespace K = platform::KeyCode;
using Place = KeyGuidance::Place;

// Starts from the full US table and overwrites single characters, so a test lists just the keys
// that differ. A character the table lacks is added by the same assignment.
KeyGuidance layout(std::map<std::string, Place> replaced, std::string sourceID, bool iso = false) {
    auto places = KeyGuidance::usPlaces();
    for (auto& [ch, place] : replaced)
        places[ch] = place;
    return KeyGuidance(std::move(places), std::move(sourceID), iso);
}

} // namespace

void guidance(SelfTester& t) {
    t.section("Typing: keyboard guidance");
    const KeyGuidance us = layout({}, "xkb:us");
    // Both letters have to be given: with z alone moved, y would still sit on the same key as z.
    const KeyGuidance german = layout({{"z", {K::y, false, false}}, {"y", {K::z, false, false}}}, "xkb:de");
    // The first flag of a Place is Shift, the second the third-level key: # with false, true is
    // described as that key plus 3, the pound sign with true, false as Shift plus 3.
    const KeyGuidance british =
        layout({{"#", {K::three, false, true}}, {"\u00A3", {K::three, true, false}}}, "xkb:gb(mac)");
    // No character is replaced here, yet at sign is expected on the apostrophe key, so the source
    // ID decides.
    const KeyGuidance britishPC = layout({}, "xkb:gb");
    const std::string altGr(PlatformWords::thirdLevelKey);
    const std::string control = "left " + Unicode::lower(PlatformWords::commandKey);

    t.equal("F, as Windows said it", us.describe("f"),
            std::string("F. home row, left index finger - HOME POSITION with bump. Use your left index."));
    t.equal(
        "a capital", us.describe("T"),
        std::string("capital T. top row, left index finger stretch. Use your left index. Hold Shift with the "
                    "opposite hand for the capital."));
    t.equal(
        "a shifted symbol", us.describe("!"),
        std::string("exclamation mark. number row, Shift plus 1, right Shift with your right little finger. "
                    "Use your left little finger."));
    t.equal("space", us.describe(" "), std::string("space. the long bar along the bottom. Use your thumb."));
    t.equal("a named key", us.describe("backspace"),
            std::string("backspace. top right, the last key of the number row - deletes the character before "
                        "the cursor. Use your right little finger."));
    t.equal("a modifier", us.describe(control),
            control + ". bottom row, far left corner. Use your left little finger.");
    t.equal("an unknown glyph is just named", us.describe("\u20AC"), std::string("\u20AC."));
    t.equal("a moved letter is described where it is", german.describe("z"),
            std::string("Z. top row, right index finger stretch. Use your right index."));
    t.equal(altGr + " symbols are described", british.describe("#"),
            "hash. number row, " + altGr + " plus 3. Use your left middle.");
    t.equal("Shift symbols name the opposite Shift", british.describe("\u00A3"),
            std::string(
                "\u00A3. number row, Shift plus 3, right Shift with your right little finger. Use your left "
                "middle."));
    t.equal("British PC uses the Windows UK table", britishPC.describe("@"),
            std::string(
                "at sign. home row, Shift plus apostrophe, left Shift with your left little finger. Use your "
                "right little finger."));

    // Depends on the machine, so the check asks for just the letter a and more than 40 places.
    const KeyGuidance live = KeyGuidance::live();
    t.check("the live layout can be read (" + live.sourceID + ")",
            !live.places.empty() && live.places.count("a") && live.places.size() > 40,
            [&] { return std::to_string(live.places.size()); });
    if (live.isUS())
        t.equal("on this US keyboard the live layout agrees with the US table", live.describe("@"),
                us.describe("@"));
}

} // namespace TypingTests
