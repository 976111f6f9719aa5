/*
 * Turns a noun into the plurals it may have, as candidates and not as checked words. A noun in the
 * irregular table gets the table's answer and nothing else. Any other noun first gets the forms of
 * a compound it ends like, then what the spelling rules append, and repeats are dropped at the
 * end. Matching is by exact bytes, so a capital letter misses the table and the word sets.
 */
#include "speech/Plurals.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

namespace Plurals {

namespace {

using Forms = std::vector<std::string_view>;

// Nouns whose plural no rule gives, and nouns that stay the same.
const std::map<std::string_view, Forms>& irregular() {
    // Built at the first call and kept for the whole run; keys and forms view string literals, so
    // they stay valid. Every entry of compoundHeads needs a row here, because of() reads it with
    // at(), which throws when the key is missing.
    static const std::map<std::string_view, Forms> table{
        {"man", {"men"}},
        {"woman", {"women"}},
        {"child", {"children"}},
        {"person", {"people", "persons"}},
        {"mouse", {"mice"}},
        {"louse", {"lice"}},
        {"goose", {"geese"}},
        {"foot", {"feet"}},
        {"tooth", {"teeth"}},
        {"ox", {"oxen"}},
        {"die", {"dice"}},
        {"penny", {"pennies", "pence"}},
        {"quiz", {"quizzes"}},
        {"cactus", {"cacti", "cactuses"}},
        {"fungus", {"fungi", "funguses"}},
        {"octopus", {"octopuses", "octopi"}},
        {"hippopotamus", {"hippopotamuses", "hippopotami"}},
        {"radius", {"radii"}},
        {"nucleus", {"nuclei"}},
        {"stimulus", {"stimuli"}},
        {"criterion", {"criteria"}},
        {"phenomenon", {"phenomena"}},
        {"bacterium", {"bacteria"}},
        {"datum", {"data"}},
        {"medium", {"media", "mediums"}},
        {"index", {"indexes", "indices"}},
        {"appendix", {"appendixes", "appendices"}},
        {"matrix", {"matrices"}},
        {"sheep", {"sheep"}},
        {"deer", {"deer"}},
        {"fish", {"fish", "fishes"}},
        {"moose", {"moose"}},
        {"bison", {"bison"}},
        {"salmon", {"salmon"}},
        {"trout", {"trout"}},
        {"cod", {"cod"}},
        {"haddock", {"haddock"}},
        {"swine", {"swine"}},
        {"aircraft", {"aircraft"}},
        {"series", {"series"}},
        {"species", {"species"}},
        {"offspring", {"offspring"}},
        {"squid", {"squid", "squids"}},
        {"shrimp", {"shrimp", "shrimps"}},
        {"tuna", {"tuna", "tunas"}},
        {"buffalo", {"buffalo", "buffaloes", "buffalos"}},
    };
    return table;
}

// The last part of a compound that keeps its own plural: fireman, grandchild,
// salesperson, dormouse, goldfish, reindeer.
constexpr std::array compoundHeads{"man",  "woman", "child", "person", "mouse", "goose",
                                   "foot", "tooth", "fish",  "deer",   "sheep"};

// Looked up as whole words, unlike the -f sets, which also match an ending. A noun in -o that is
// in neither set takes a plain -s: piano, pianos.
const std::set<std::string_view> onlyOes{"tomato", "potato", "hero", "echo", "veto", "torpedo", "embargo"};
const std::set<std::string_view> bothOes{"mango", "volcano", "mosquito", "tornado", "flamingo", "domino",
                                         "cargo", "zero",    "motto",    "halo",    "grotto"};
const std::set<std::string_view> onlyVes{"calf", "elf",   "half",  "knife", "leaf", "life", "loaf",
                                         "self", "sheaf", "shelf", "thief", "wife", "wolf"};
const std::set<std::string_view> bothVes{"scarf", "hoof", "dwarf", "wharf"};
// A ch said as k takes a plain -s.
const std::set<std::string_view> hardCh{"stomach",   "monarch", "epoch",  "patriarch",
                                        "matriarch", "loch",    "eunuch", "tech"};

bool isVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// The member of a set that the noun is or ends with (penknife, bookshelf).
std::optional<std::string_view> endingIn(const std::set<std::string_view>& set, std::string_view noun) {
    for (std::string_view word : set)
        if (noun.ends_with(word))
            return word;
    return std::nullopt;
}

// Appends to out and leaves what is there, so compound forms stay in front. The first ending that
// settles the noun returns; a noun in -f or -fe that matches neither set falls through to the last
// line: cliff, cliffs.
void regular(std::string_view w, std::vector<std::string>& out) {
    const std::string noun(w);
    if (w.ends_with("f") || w.ends_with("fe")) {
        const auto only = endingIn(onlyVes, w);
        const auto both = endingIn(bothVes, w);
        if (only || both) {
            // Drops two letters for -fe and one for -f: knife gives kni + ves, wolf gives wol +
            // ves. Scarf gives scarves and then scarfs.
            out.push_back(noun.substr(0, noun.size() - (w.ends_with("fe") ? 2 : 1)) + "ves");
            if (both)
                out.push_back(noun + "s");
            return;
        }
    }
    if (w.ends_with("o")) {
        if (!onlyOes.contains(w))
            out.push_back(noun + "s");
        if (onlyOes.contains(w) || bothOes.contains(w))
            out.push_back(noun + "es");
        return;
    }
    // The length test guards the look at the letter before the y: day gives days, city gives
    // cities.
    if (w.size() >= 2 && w.ends_with("y")) {
        if (isVowel(w[w.size() - 2]))
            out.push_back(noun + "s");
        else
            out.push_back(noun.substr(0, noun.size() - 1) + "ies");
        return;
    }
    // No return here, so the -s rule below adds its form as well: iris gives ires and irises.
    if (w.ends_with("is"))
        out.push_back(noun.substr(0, noun.size() - 2) + "es"); // crisis, crises
    // Has to come before the -ch test, which would make stomaches of stomach.
    if (hardCh.contains(w)) {
        out.push_back(noun + "s");
        return;
    }
    if (w.ends_with("s") || w.ends_with("x") || w.ends_with("z") || w.ends_with("ch") || w.ends_with("sh")) {
        out.push_back(noun + "es");
        return;
    }
    out.push_back(noun + "s");
}

} // namespace

std::vector<std::string> of(std::string_view noun) {
    std::vector<std::string> out;
    if (noun.empty())
        return out;
    if (auto it = irregular().find(noun); it != irregular().end()) {
        for (std::string_view form : it->second)
            out.emplace_back(form);
        return out;
    }
    for (std::string_view head : compoundHeads) {
        // Strictly longer, since the bare head was answered by the table. The first head that fits
        // ends the search: policewoman matches man and gives policewo + men.
        if (noun.size() > head.size() && noun.ends_with(head)) {
            const std::string stem(noun.substr(0, noun.size() - head.size()));
            for (std::string_view form : irregular().at(head))
                out.push_back(stem + std::string(form));
            break;
        }
    }
    // A noun that only ends like a compound (human, mongoose) takes the rule; the word
    // list tells which candidate is English.
    regular(noun, out);
    // Compound and rule can agree: salesperson gets salespersons from both. The first one stays,
    // which keeps the order.
    std::vector<std::string> unique;
    for (auto& form : out)
        if (std::find(unique.begin(), unique.end(), form) == unique.end())
            unique.push_back(std::move(form));
    return unique;
}

} // namespace Plurals
