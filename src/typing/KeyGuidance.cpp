/*
 * Tells a learner where a character or named key is and which finger presses it, for the keyboard
 * layout in use. from() asks the layout what each known key types with and without Shift and AltGr
 * and keeps the answers as places. guidance() looks a key up there and takes its wording from the
 * word tables or the named keys, or has byCode() build it from the key's position; where() and
 * describe() make sentences of the result. One shared instance is made on first use through
 * current(), and refresh() replaces its contents when the layout changes.
 */
#include "typing/KeyGuidance.h"

#include "data/Unicode.h"
#include "data/WordData.h"
#include "platform/KeyEvent.h"
#include "platform/KeyboardLayout.h"
#include "platform/PlatformWords.h"
#include "speech/CharacterNames.h"
#include "typing/CharacterClass.h"

namespace K = platform::KeyCode;

namespace {

using CharacterClass::isLetter;
using CharacterClass::isUpperLetter;

// A missing entry gives nullopt, so callers can tell it from an empty text. These maps compare
// std::string only, hence the copy of the key.
std::optional<std::string> entry(const std::map<std::string, std::string>& table, std::string_view key) {
    if (auto it = table.find(std::string(key)); it != table.end())
        return it->second;
    return std::nullopt;
}

// Position texts begin with the row, so "home row, far right, between apostrophe and Return" gives
// "home row". Without a comma find() returns npos and the whole text is kept.
std::string upToComma(const std::string& text) {
    return text.substr(0, text.find(','));
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty())
            out += separator;
        out += w;
    }
    return out;
}

// The order is fixed, AltGr before Shift, so that how() and byCode() name a combination alike.
std::vector<std::string> modifierWords(const KeyGuidance::Place& place) {
    std::vector<std::string> words;
    if (place.option)
        words.emplace_back(PlatformWords::thirdLevelKey);
    if (place.shift)
        words.emplace_back("Shift");
    return words;
}

// Holds only digits and punctuation; usPlaces() works out the capitals from the letters.
const std::map<std::string, std::string>& usShifted() {
    static const std::map<std::string, std::string> table{
        {"`", "~"}, {"1", "!"},  {"2", "@"}, {"3", "#"},  {"4", "$"}, {"5", "%"}, {"6", "^"},
        {"7", "&"}, {"8", "*"},  {"9", "("}, {"0", ")"},  {"-", "_"}, {"=", "+"}, {"[", "{"},
        {"]", "}"}, {"\\", "|"}, {";", ":"}, {"'", "\""}, {",", "<"}, {".", ">"}, {"/", "?"},
    };
    return table;
}

// What the key beside left Shift and the key beside Return are called when
// they are the modifier's partner in "Shift plus ...".
std::optional<std::string> isoBase(std::uint16_t code) {
    if (code == K::isoSection)
        return "the key left of Z";
    if (code == K::backslash)
        return "the key left of Return";
    // how() and byCode() dereference the result unchecked, so any key that isIsoKey() accepts must
    // have a name above.
    return std::nullopt;
}

// Where the British PC layout types the characters that its own position texts describe.
const std::map<std::string, KeyGuidance::Place>& britishPlaces() {
    static const std::map<std::string, KeyGuidance::Place> table{
        {"@", {K::quote, true, false}},      {"\"", {K::two, true, false}},
        {"\u00A3", {K::three, true, false}}, {"#", {K::backslash, false, false}},
        {"~", {K::backslash, true, false}},  {"\\", {K::isoSection, false, false}},
        {"|", {K::isoSection, true, false}}, {"\u00AC", {K::grave, true, false}},
        {"\u20AC", {K::four, false, true}},
    };
    return table;
}

// A Shift key is found from its neighbour on the bottom row; on an ISO keyboard the extra key sits between
// left Shift and Z.
KeyGuidance::NamedKey shiftKey(bool left, bool iso, const std::string& neighbour) {
    if (left)
        return {"bottom row, far left, " + std::string(iso ? "two keys left of " : "left of ") + neighbour +
                    " - hold it to type a capital with your RIGHT hand",
                "left little finger"};
    // The extra ISO key is on the left side only, so iso makes no difference here.
    return {"bottom row, far right, right of " + neighbour +
                " - hold it to type a capital with your LEFT hand",
            "right little finger"};
}

// Empty until current() or setCurrent() fills it. As a function-local static it is built on first
// use, whatever the order in which other statics are set up.
std::optional<KeyGuidance>& currentSlot() {
    static std::optional<KeyGuidance> value;
    return value;
}

// True once a watch on the layout has been set up; startWatching() tests it so that only one is
// registered.
bool& watchingFlag() {
    static bool watching = false;
    return watching;
}

// Turns away empty or ill-formed text and all white space except the plain space.
bool isRecordable(const std::string& ch) {
    // The space bar with AltGr types a no-break space on many layouts: not a place to learn.
    return CharacterClass::firstCodePoint(ch) >= 0 && (ch == " " || !CharacterClass::isWhite(ch));
}

} // namespace

// Pairs each key code with the character that stands for it in the US tables. The order settles
// ties in from(): when two keys type the same character with the same modifiers, the earlier entry
// wins, so a character on both the backslash key and the ISO key is recorded at the backslash key.
// The section sign only stands for the ISO key, which usPlaces() leaves out.
const std::vector<std::pair<std::uint16_t, std::string>>& KeyGuidance::physical() {
    static const std::vector<std::pair<std::uint16_t, std::string>> table{
        // number row
        {K::grave, "`"},
        {K::one, "1"},
        {K::two, "2"},
        {K::three, "3"},
        {K::four, "4"},
        {K::five, "5"},
        {K::six, "6"},
        {K::seven, "7"},
        {K::eight, "8"},
        {K::nine, "9"},
        {K::zero, "0"},
        {K::minus, "-"},
        {K::equal, "="},
        // top row
        {K::q, "q"},
        {K::w, "w"},
        {K::e, "e"},
        {K::r, "r"},
        {K::t, "t"},
        {K::y, "y"},
        {K::u, "u"},
        {K::i, "i"},
        {K::o, "o"},
        {K::p, "p"},
        {K::leftBracket, "["},
        {K::rightBracket, "]"},
        {K::backslash, "\\"},
        // home row
        {K::a, "a"},
        {K::s, "s"},
        {K::d, "d"},
        {K::f, "f"},
        {K::g, "g"},
        {K::h, "h"},
        {K::j, "j"},
        {K::k, "k"},
        {K::l, "l"},
        {K::semicolon, ";"},
        {K::quote, "'"},
        // bottom row
        {K::z, "z"},
        {K::x, "x"},
        {K::c, "c"},
        {K::v, "v"},
        {K::b, "b"},
        {K::n, "n"},
        {K::m, "m"},
        {K::comma, ","},
        {K::period, "."},
        {K::slash, "/"},
        // the ISO key (beside left Shift on a PC keyboard), the space bar
        {K::isoSection, "\u00A7"},
        {K::space, " "},
    };
    return table;
}

// The places of a US keyboard, built once from physical(). The key for "a" gives "a" plain and "A"
// with Shift; the key for "2" gives "2" plain and "@" with Shift. Besides describing US keys, the
// table stands in when no layout can be read or a layout yields no characters, and AltGr is never
// needed in it.
const std::map<std::string, KeyGuidance::Place>& KeyGuidance::usPlaces() {
    static const std::map<std::string, Place> table = [] {
        std::map<std::string, Place> out;
        for (const auto& [code, ch] : physical()) {
            if (code == K::isoSection)
                continue;
            out.emplace(ch, Place{code, false, false});
            if (ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z')
                out.emplace(std::string(1, static_cast<char>(ch[0] - 'a' + 'A')), Place{code, true, false});
            if (auto it = usShifted().find(ch); it != usShifted().end())
                out.emplace(it->second, Place{code, true, false});
        }
        return out;
    }();
    return table;
}

// Each position must start with the row followed by a comma, because byCode() cuts the text there
// when it describes a key held with a modifier. A key added here also needs a name in isoBase().
const std::map<std::uint16_t, KeyGuidance::NamedKey>& KeyGuidance::isoPlaces() {
    // On a PC keyboard the extra ISO key sits beside left Shift, and the key
    // above Return on ANSI keyboards moves down beside it.
    static const std::map<std::uint16_t, NamedKey> table{
        {K::isoSection, {"bottom row, far left, between left Shift and Z", "left little finger"}},
        {K::backslash, {"home row, far right, between apostrophe and Return", "right little finger"}},
    };
    return table;
}

// Keys that are looked up by name rather than by what they type. Lookups are exact, so a caller
// must spell a name as it is here, with the words after "left" and "right" in lower case.
// guidance() answers the two Shift keys before it reaches this table, since their neighbours
// depend on the layout; the entries here name the fixed neighbours Z and slash.
const std::map<std::string, KeyGuidance::NamedKey>& KeyGuidance::namedKeys() {
    static const std::map<std::string, NamedKey> table = [] {
        const std::string alt(PlatformWords::optionKey);
        // The locals are named for the key described, not for the constant: commandKey supplies
        // the word for the corner key, and controlKey the word for the key between it and the
        // optionKey one.
        const std::string control(PlatformWords::commandKey);
        const std::string super(PlatformWords::controlKey);
        const std::string altGr(PlatformWords::thirdLevelKey);
        const std::string reader(PlatformWords::screenReader);
        std::map<std::string, NamedKey> out{
            {"backspace",
             {"top right, the last key of the number row - deletes the character before the cursor",
              "right little finger"}},
            {"delete",
             {"in the block of six keys above the arrow keys, below Insert; on a laptop, top right - deletes "
              "the "
              "character after the cursor",
              "right middle"}},
            {"insert",
             {"in the block of six keys above the arrow keys, top left of the block; " + reader +
                  " may keep it as its own key",
              "right index"}},
            {"return", {"right side, level with the home row", "right little finger"}},
            {"enter", {"number pad, bottom right", "right little finger"}},
            {"tab", {"top left, above caps lock", "left little finger"}},
            {"escape", {"top left corner, leaves the current screen", "left little finger"}},
            {"space", {"the long bar along the bottom", "thumb"}},
            {"caps lock",
             {"far left, above left Shift - locks capitals on, avoid it while learning",
              "left little finger"}},
            {"left shift", shiftKey(true, false, "Z")},
            {"right shift", shiftKey(false, false, "slash")},
            {"left " + Unicode::lower(control), {"bottom row, far left corner", "left little finger"}},
            {"right " + Unicode::lower(control),
             {"bottom row, right of the space bar, just left of the arrow keys", "right little finger"}},
            {"left " + Unicode::lower(alt), {"bottom row, just left of the space bar", "left thumb"}},
            {"right " + Unicode::lower(alt), {"bottom row, just right of the space bar", "right thumb"}},
            {altGr,
             {"bottom row, just right of the space bar - hold it to type the third symbol on a key",
              "right thumb"}},
            {"left " + Unicode::lower(super),
             {"bottom row, between left " + control + " and " + alt + "; the desktop keeps it for itself",
              std::nullopt}},
            {"right " + Unicode::lower(super),
             {"bottom row, right of " + altGr + " on keyboards that have it; the desktop keeps it for itself",
              std::nullopt}},
            {"menu", {"bottom row, left of right " + control + " on keyboards that have it", std::nullopt}},
            {"up", {"bottom right, the arrow keys, the upper one", "right middle"}},
            {"down", {"bottom right, the arrow keys, the middle of the bottom three", "right middle"}},
            {"left", {"bottom right, the arrow keys, the left of the bottom three", "right index"}},
            {"right", {"bottom right, the arrow keys, the right of the bottom three", "right ring"}},
            {"home", {"in the block of six keys above the arrow keys, top middle", std::nullopt}},
            {"end", {"in the block of six keys above the arrow keys, bottom middle", std::nullopt}},
            {"page up", {"in the block of six keys above the arrow keys, top right", std::nullopt}},
            {"page down", {"in the block of six keys above the arrow keys, bottom right", std::nullopt}},
            {"num lock", {"number pad, top left - switches the pad between digits and arrows", std::nullopt}},
            {"keypad 0", {"number pad, the wide key at the bottom", "right thumb"}},
            {"keypad decimal", {"number pad, bottom row, right of 0", "right ring"}},
            {"keypad divide", {"number pad, top row, right of num lock", "right middle"}},
            {"keypad multiply", {"number pad, top row, third key", "right ring"}},
            {"keypad minus", {"number pad, top right", "right little finger"}},
            {"keypad plus", {"number pad, the tall key on the right", "right little finger"}},
            {"keypad equals", {"number pad, top row", std::nullopt}},
        };
        // The digits of the number pad, three rows of three; 5 carries a bump.
        const char* rows[] = {"bottom row of digits", "middle row of digits", "top row of digits"};
        const char* fingers[] = {"right index", "right middle", "right ring"};
        for (int d = 1; d <= 9; ++d) {
            // Dividing picks the row and the remainder picks the finger: for 7, 6 / 3 = 2 is the
            // top row and 6 % 3 = 0 the right index finger.
            std::string position = std::string("number pad, ") + rows[(d - 1) / 3];
            if (d == 5)
                position += ", with the bump";
            out["keypad " + std::to_string(d)] = {position, fingers[(d - 1) % 3]};
        }
        return out;
    }();
    return table;
}

// Fills the slot on first use. If setCurrent() has already put a guidance there, this neither
// reads the layout nor starts watching it.
KeyGuidance& KeyGuidance::current() {
    auto& slot = currentSlot();
    if (!slot) {
        startWatching();
        slot = live();
    }
    return *slot;
}

void KeyGuidance::setCurrent(KeyGuidance guidance) {
    // When the slot is already filled, the assignment goes into the existing object. A reference
    // from current() therefore stays valid and shows the new layout, but references into its old
    // places do not survive.
    currentSlot() = std::move(guidance);
}

KeyGuidance KeyGuidance::live() {
    const auto layout = platform::readKeyboardLayout();
    // Without a readable layout the US places are used. The name "unknown" makes both isUS() and
    // isBritishPC() false, so the British texts are not used either.
    if (!layout)
        return KeyGuidance(usPlaces(), "unknown", false);
    return from(*layout);
}

// Builds the places by trying every key of physical() at four modifier levels. On a US layout the
// first pass records "a", the second "A"; if an AltGr pass yields "a" again, it is dropped because
// the character already has a place. Learners are thus shown the way that needs the fewest
// modifiers, with Shift preferred to AltGr.
KeyGuidance KeyGuidance::from(const platform::KeyboardLayout& layout) {
    const std::string id = layout.sourceID().empty() ? "unknown" : layout.sourceID();
    const bool iso = layout.isISO();
    std::map<std::string, Place> places;
    // Without modifiers first, then Shift, AltGr and both: the first place found wins.
    for (const auto& [shift, option] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        for (const auto& [code, usChar] : physical()) {
            // An ANSI keyboard has no key beside left Shift, whatever the keymap says.
            if (code == K::isoSection && !iso)
                continue;
            std::string ch = layout.translate(code, shift, option);
            if (ch.empty() || places.count(ch) || !isRecordable(ch))
                continue;
            places.emplace(std::move(ch), Place{code, shift, option});
        }
    }
    // The layout's own name and shape are kept even when the US places stand in for its keys;
    // typesWhereBritishPCDoes() relies on the name in that case.
    if (places.empty())
        return KeyGuidance(usPlaces(), id, iso);
    return KeyGuidance(std::move(places), id, iso);
}

void KeyGuidance::refresh() {
    setCurrent(live());
}

void KeyGuidance::startWatching() {
    if (watchingFlag())
        return;
    // The flag takes the result of the attempt: after a failure the next call tries again, and
    // after a success no second callback is registered.
    watchingFlag() = platform::watchKeyboardLayout([] { refresh(); });
}

bool KeyGuidance::isWatching() {
    return watchingFlag();
}

// Reads the layout afresh instead of asking current(), so a guidance installed with setCurrent()
// has no influence. An unreadable layout counts as not ISO.
bool KeyGuidance::physicalIsISO() {
    const auto layout = platform::readKeyboardLayout();
    return layout && layout->isISO();
}

bool KeyGuidance::isUS() const {
    return sourceID == "xkb:us";
}

// "xkb:gb" and "xkb:gb(dvorak)" pass, "xkb:gb(mac)" does not. Passing only says that the British
// texts may fit; typesWhereBritishPCDoes() then checks each character.
bool KeyGuidance::isBritishPC() const {
    // The Mac variants put the symbols where a Mac keyboard has them.
    return sourceID == "xkb:gb" || (sourceID.starts_with("xkb:gb(") && !sourceID.starts_with("xkb:gb(mac"));
}

bool KeyGuidance::typesWhereBritishPCDoes(const std::string& character) const {
    const auto british = britishPlaces().find(character);
    if (british == britishPlaces().end())
        return false;
    // Without the layout's own keys (the US table stands in) the layout's name is all there is to go by.
    if (places == usPlaces())
        return true;
    // A variant may move a symbol (Dvorak's at sign), make it a dead key (the international
    // quotation mark) or have no key left of Z for it (a 104-key keyboard).
    const auto here = places.find(character);
    // The at sign, for example, must be on the quote key with Shift alone for its British text to
    // be used.
    return here != places.end() && here->second == british->second;
}

// The result is the key into the US position and finger tables. Codes outside physical() give
// nullopt, so only codes known to be listed there may be dereferenced unchecked.
std::optional<std::string> KeyGuidance::usChar(std::uint16_t code) {
    for (const auto& [c, ch] : physical())
        if (c == code)
            return ch;
    return std::nullopt;
}

std::string KeyGuidance::baseName(std::uint16_t code) {
    // Handled before the table lookup, because the section sign listed for this key is not what a
    // learner should hear it called.
    if (code == K::isoSection)
        return *isoBase(code);
    const auto ch = usChar(code);
    if (!ch)
        return "key";
    // Letter keys are named by their capital, as in "Shift plus A".
    if (ch->size() == 1 && (*ch)[0] >= 'a' && (*ch)[0] <= 'z')
        return Unicode::upper(*ch);
    if (ch->size() == 1 && (*ch)[0] >= '0' && (*ch)[0] <= '9')
        return *ch;
    // The name the lessons and exercise prompts use for the key's character, "hyphen" and "backtick"
    // among them, so a learner hears one name for one key.
    return CharacterNames::speak(*ch);
}

// Empty when the code is not in physical() or the US table has no position for its character.
std::string KeyGuidance::row(std::uint16_t code) {
    const auto ch = usChar(code);
    if (!ch)
        return {};
    const auto position = entry(WordData::shared().keyPositionsUS, *ch);
    return position ? upToComma(*position) : std::string();
}

std::string KeyGuidance::hand(std::uint16_t code) {
    const auto ch = usChar(code);
    if (!ch)
        return "left";
    const auto finger = entry(WordData::shared().fingerMapUS, *ch);
    // Anything that does not start with "right" counts as left, including a missing finger or a
    // plain "thumb".
    return finger && finger->starts_with("right") ? "right" : "left";
}

// The backslash key counts only on an ISO keyboard, where it has moved to the home row; on other
// keyboards its US description holds.
bool KeyGuidance::isIsoKey(std::uint16_t code) const {
    // The key beside left Shift exists only on ISO keyboards, so it is always described as one.
    return code == K::isoSection || (isISO && isoPlaces().count(code));
}

// Names the keys to press: with the US places "@" is recorded on the 2 key with Shift, which gives
// "Shift plus 2". The lookup is exact, with no fall back to the small letter, and a character the
// layout cannot type gives nullopt.
std::optional<std::string> KeyGuidance::how(std::string_view character) const {
    const auto it = places.find(std::string(character));
    if (it == places.end())
        return std::nullopt;
    const Place& place = it->second;
    auto words = modifierWords(place);
    words.push_back(isIsoKey(place.code) ? *isoBase(place.code) : baseName(place.code));
    return joined(words, " plus ");
}

// Tries the most specific source first: names of several characters, then the British texts, then
// a capital by way of its small letter, and last the place recorded for this layout. Position and
// finger are separate optionals, so a key can have a position without a finger; with no position
// where() says nothing.
KeyGuidance::Guidance KeyGuidance::guidance(std::string_view key) const {
    const WordData& data = WordData::shared();
    // Counts user-perceived characters, not bytes, so an accented letter of two bytes is still
    // looked up as one character and not as a key name.
    const auto characters = CharacterNames::characters(key);
    if (characters.empty())
        return {};
    if (characters.size() >= 2) {
        if (key == "left shift" || key == "right shift") {
            // Named by the key this layout has beside it: Y on a German keyboard, not Z.
            const bool left = key == "left shift";
            const std::uint16_t code = left ? K::z : K::slash;
            // characterAt() finds nothing when this key's character was recorded at another key,
            // and the US character then serves. Z and slash are both in physical(), so the
            // dereference is sound.
            const std::string beside = characterAt(code, false, false).value_or(*usChar(code));
            const NamedKey shift = shiftKey(left, isISO, CharacterNames::speak(beside));
            return {shift.position, shift.finger};
        }
        if (auto it = namedKeys().find(std::string(key)); it != namedKeys().end())
            return {it->second.position, it->second.finger};
        return {entry(data.keyPositionsUS, key), entry(data.fingerMapUS, key)};
    }

    const std::string ch(key);
    const std::string lower = Unicode::lower(key);
    // When the British table has no text for the character, the search simply goes on below.
    if (isBritishPC() && typesWhereBritishPCDoes(ch))
        if (auto position = entry(data.keyPositionsUK, key))
            return {position, entry(data.fingerMapUK, key)};

    // A capital is found where its small letter is; describe() adds the Shift.
    if (isUpperLetter(ch) && lower != ch && places.count(lower))
        return guidance(lower);

    auto found = places.find(ch);
    if (found == places.end())
        found = places.find(lower);
    if (found == places.end()) {
        if (auto it = namedKeys().find(ch); it != namedKeys().end())
            return {it->second.position, it->second.finger};
        return {};
    }
    const Place place = found->second;
    const std::string tableKey = data.keyPositionsUS.count(ch) ? ch : lower;
    // Must come before the US comparison. On an ISO keyboard a backslash typed from the key beside
    // Return has the same code as on a US one, and would otherwise be given the US position of
    // that key.
    if (isIsoKey(place.code))
        return byCode(place);

    auto us = usPlaces().find(ch);
    if (us == usPlaces().end())
        us = usPlaces().find(lower);
    if (us != usPlaces().end()) {
        // For a letter the key alone decides; any other character must need the same modifiers as
        // well. A German "z" sits on the US Y key, so the codes differ and byCode() describes that
        // key instead of the US place of Z.
        const bool samePlace = place == us->second || (isLetter(ch) && place.code == us->second.code);
        if (samePlace && data.keyPositionsUS.count(tableKey))
            return {entry(data.keyPositionsUS, tableKey), entry(data.fingerMapUS, tableKey)};
    }
    return byCode(place);
}

// Describes a place by its key, whatever character the layout puts there. The row, name and finger
// come from the US character of that key, or from the ISO texts for the keys that isIsoKey()
// accepts.
KeyGuidance::Guidance KeyGuidance::byCode(const Place& place) const {
    const WordData& data = WordData::shared();
    std::optional<std::string> finger;
    std::string rowText;
    std::string base;
    std::string fullPosition;
    if (isIsoKey(place.code)) {
        // at() cannot throw here: isIsoKey() accepts only the extra ISO key and keys found in
        // isoPlaces(), and the extra key is in that table.
        const NamedKey& iso = isoPlaces().at(place.code);
        finger = iso.finger;
        rowText = upToComma(iso.position);
        base = *isoBase(place.code);
        fullPosition = iso.position;
    } else {
        const auto u = usChar(place.code);
        if (!u)
            return {};
        finger = entry(data.fingerMapUS, *u);
        rowText = row(place.code);
        base = baseName(place.code);
        fullPosition = entry(data.keyPositionsUS, *u).value_or("");
    }
    // A plain key gets its full position text. With a modifier only the row is kept, and the
    // combination takes the place of the rest.
    if (!place.shift && !place.option)
        return {fullPosition, finger};

    std::string text = joined(modifierWords(place), " plus ") + " plus " + base;
    if (place.shift) {
        // Shift is held by the hand that does not press the key. A quotation mark on Shift and 2,
        // pressed by a left finger, gives "Shift plus 2, right Shift with your right little
        // finger" after the row. A key without a known finger is treated as a left-hand one.
        const std::string other = finger && finger->starts_with("right") ? "left" : "right";
        text += ", " + other + " Shift with your " + other + " little finger";
    }
    return {rowText + ", " + text, finger};
}

// Puts the name in front of where(): "tab" gives "tab. top left, above caps lock. Use your left
// little finger." Single characters are named by CharacterNames, longer names are repeated as
// given, and a key without a position yields just its name and a full stop.
std::string KeyGuidance::describe(std::string_view key) const {
    const auto characters = CharacterNames::characters(key);
    if (characters.empty())
        return {};
    const std::string name = characters.size() == 1 ? CharacterNames::speak(key) : std::string(key);
    const std::string place = where(key);
    return place.empty() ? name + "." : name + ". " + place;
}

std::string KeyGuidance::where(std::string_view key) const {
    const auto characters = CharacterNames::characters(key);
    const Guidance g = guidance(key);
    if (characters.empty() || !g.position)
        return {};
    std::string out = *g.position + ".";
    if (g.finger)
        out += " Use your " + *g.finger + ".";
    // guidance() describes a capital by its small letter's key, which says nothing of Shift, so
    // the hint is added here and reaches describe() too.
    if (characters.size() == 1 && isUpperLetter(key))
        out += " Hold Shift with the opposite hand for the capital.";
    return out;
}

// Searches the places in reverse, from key and modifiers to character. Because from() keeps only
// the first place of each character, nullopt can also mean that this key's character is recorded
// elsewhere, so callers need a fallback.
std::optional<std::string> KeyGuidance::characterAt(std::uint16_t code, bool shift, bool option) const {
    for (const auto& [ch, place] : places)
        if (place == Place{code, shift, option})
            return ch;
    return std::nullopt;
}

// from() records the levels without AltGr first, so this is true only when some character has no
// place without AltGr. It is false whenever the US places stand in.
bool KeyGuidance::usesThirdLevel() const {
    for (const auto& [ch, place] : places)
        if (place.option)
            return true;
    return false;
}
