// The templates that say what a sense points to (form-of, inflection, taxonomy and link
// templates), in each of the spellings pages use, and what a template the renderer has no
// rule for leaves behind.
#include "lookup/Wiktionary.h"

#include <gtest/gtest.h>

using Labels = Wiktionary::Labels;

namespace {

struct Case {
    const char* wikitext;
    const char* text;
    Labels labels = {};
};

void expectRendered(const Case& c) {
    Labels labels;
    EXPECT_EQ(Wiktionary::render(c.wikitext, labels), c.text) << c.wikitext;
    EXPECT_EQ(labels, c.labels) << c.wikitext;
}

TEST(FormOfTemplates, SayWhatTheFormIsOfInEverySpelling) {
    const Case cases[] = {
        // The language first, as lang=, left out, or implied by an "en-" name.
        {"{{simple past of|en|do}}", "Simple past of do"},
        {"{{simple past of|do|lang=en}}", "Simple past of do"},
        {"{{simple past of|do}}", "Simple past of do"},
        {"{{en-simple past of|do}}", "Simple past of do"},
        {"{{en-past of|walk}}", "Simple past and past participle of walk"},
        {"{{en-ing form of|walk}}", "Present participle and gerund of walk"},
        {"{{en-third-person singular of|walk}}", "Third-person singular simple present of walk"},
        {"{{past participle of|en|do}}", "Past participle of do"},
        {"{{present participle of|lang=en|walk}}", "Present participle of walk"},
        {"{{third-person singular of|en|be|nodot=1}}", "Third-person singular of be"},
        {"{{plural_of|en|goose}}", "Plural of goose"},
        // Display text and gloss: positions 3 and 4, or 2 and 3 after lang=, or by name.
        {"{{plural of|en|court martial#Noun|court-martial|a military trial}}",
         "Plural of court-martial (a military trial)"},
        {"{{abbreviation of|kilogram||unit of mass|lang=en}}", "Abbreviation of kilogram (unit of mass)"},
        {"{{synonym of|en|car|t=motor vehicle}}", "Synonym of car (motor vehicle)"},
        {"{{synonym of|en|car|gloss=motor vehicle}}", "Synonym of car (motor vehicle)"},
        {"see {{abbreviation of|en|Mister|nocap=1}}", "see abbreviation of Mister"},
        // Alternative forms: the short names read the target alone, the long ones say so.
        {"{{alt form|en|colour}}", "colour"},
        {"{{alt sp|colour|lang=en}}", "colour"},
        {"{{alt case|en|Internet}}", "Internet"},
        {"{{alt form|en|colour||a hue}}", "colour (a hue)"},
        {"{{alternative spelling of|en|colour}}", "Alternative spelling of colour"},
        {"{{alternative case form of|en|internet}}", "Alternative case form of internet"},
        {"{{alternative form of|en|Hallowe'en#English}}", "Alternative form of Hallowe'en"},
        // Obsolete, archaic, nonstandard and wrong spellings.
        {"{{obsolete form of|en|show}}", "Obsolete form of show"},
        {"{{obs sp|en|show}}", "Obsolete spelling of show"},
        {"{{archaic form of|en|you}}", "Archaic form of you"},
        {"{{nonstandard spelling of|en|definitely}}", "Nonstandard spelling of definitely"},
        {"{{misspelling of|en|definitely}}", "Misspelling of definitely"},
        // Shortenings.
        {"{{initialism of|lang=en|post meridiem}} {{gloss|after noon}}",
         "Initialism of post meridiem (after noon)"},
        {"{{init of|en|[[post]] [[meridiem]]}}", "Initialism of post meridiem"},
        {"{{acronym of|en|light amplification by stimulated emission of radiation}}",
         "Acronym of light amplification by stimulated emission of radiation"},
        {"{{abbr of|en|Mister}}", "Abbreviation of Mister"},
        {"{{clipping of|en|examination}}", "Clipping of examination"},
        {"{{clip of|examination|lang=en}}", "Clipping of examination"},
        {"{{short for|en|advertisement}}", "Short for advertisement"},
        {"{{ellipsis of|en|[[cotton]] [[candy]]}}", "Ellipsis of cotton candy"},
        {"{{ellip of|en|cotton candy}}", "Ellipsis of cotton candy"},
        // Degrees of comparison.
        {"{{superlative of|en|good}}", "Superlative of good"},
        {"{{en-comparative of|big}}", "Comparative of big"},
        // The generic template names the kind of form itself.
        {"{{form of|en|archaic plural|brother}}", "Archaic plural of brother"},
        {"{{form of|archaic plural|brother||kinsman|lang=en}}", "Archaic plural of brother (kinsman)"},
        {"{{only used in|en|[[in]] [[lieu]] [[of]]}}", "Only used in in lieu of"},
        // A form-of template without a target says what it can.
        {"{{plural of|en}}", "Plural of"},
        {"{{plural of}}", "Plural of"},
    };
    for (const auto& c : cases)
        expectRendered(c);
}

TEST(FormOfTemplates, InflectionTagsAreSpokenInWords) {
    const Case cases[] = {
        {"{{inflection of|en|be||2|s|simple|pres}}", "Second-person singular simple present of be"},
        {"{{inflection of|be||2|s|simple|pres|lang=en}}", "Second-person singular simple present of be"},
        {"{{infl of|en|ding||spast}}", "Simple past of ding"},
        {"{{infl of|en|cat||s-verb-form}} and {{infl of|en|walk||ing-form}}",
         "Third-person singular simple present of cat and Present participle and gerund of walk"},
        {"{{infl of|en|walk||ed-form}}", "Simple past and past participle of walk"},
        {"{{infl of|en|have||3s|spres|;|1p|spres}}",
         "Third-person singular simple present and first-person plural simple present of have"},
        {"{{infl of|en|be||1//3|s|past|subj}}", "First- and third-person singular past subjunctive of be"},
        {"{{infl of|en|be||123|p|pres}}", "First-, second- and third-person plural present of be"},
        {"{{infl of|en|ox||m//f|pl}}", "Masculine and feminine plural of ox"},
        // A tag the table does not know is read as written; display text and gloss as for any form.
        {"{{infl of|en|ding|dinged|archaic|2s|spast|t=to strike}}",
         "Archaic second-person singular simple past of dinged (to strike)"},
        {"{{inflection of|en|be}}", "Inflection of be"},
        {"{{inflection of|en|be||;|;}}", "Inflection of be"},
    };
    for (const auto& c : cases)
        expectRendered(c);
}

TEST(LinkTemplates, TaxonomyAndLinksKeepTheirText) {
    const Case cases[] = {
        {"A member of the family {{taxfmt|Ursidae|family}}.", "A member of the family Ursidae."},
        {"The {{taxlink|Ursus arctos|species|brown bear}}.", "The brown bear."},
        {"The {{taxlink|Ursus arctos|species}}.", "The Ursus arctos."},
        {"The {{vern|grizzly bear|pedia=1}}.", "The grizzly bear."},
        {"A {{soplink|golf|club}}.", "A golf club."},
        {"A {{soplink|sugar|-|free}} drink.", "A sugar-free drink."},
        {"Red{{,}} white and blue.", "Red, white and blue."},
        {"{{w|Ursidae|the bear family}} and {{w|Rome}}", "the bear family and Rome"},
        {"{{l|en|ursine|bearlike}} or {{l|en|bear||a large mammal}}", "bearlike or bear (a large mammal)"},
        {"{{m|en|bear|t=a large mammal}}", "bear (a large mammal)"},
        // Old-style context labels are labels, with or without the language.
        {"{{context|informal|lang=en}} A pal.", "A pal.", {"informal"}},
        {"{{cx|en|dated|_|slang}} A pal.", "A pal.", {"dated slang"}},
        {"{{context|chiefly|US}} A pal.", "A pal.", {"chiefly", "US"}},
    };
    for (const auto& c : cases)
        expectRendered(c);
}

TEST(UnknownTemplates, KeepTheirWordsButNeverCodesOrMarkup) {
    const Case cases[] = {
        // Text formatting the renderer has no rule for: the words stay.
        {"H{{sub|2}}O and the 1{{sup|st}} one", "H2O and the 1st one"},
        {"The phrase {{lang|la|ipse dixit}}.", "The phrase ipse dixit."},
        {"A {{unheard-of template|[[lantern]] light}}.", "A lantern light."},
        // Families that never carry sense text vanish as before.
        {"{{senseid|en|tool}} A tool.", "A tool."},
        {"A tool {{defdate|from 1800}}.", "A tool."},
        {"{{ux|en|He's my best zork.}}", ""},
        {"{{quote-book|en|year=1999|passage=A zork in need.}}", ""},
        {"{{cite-web|title=Zorks|url=https://example.org}}", ""},
        {"{{IPA|en|/zɔːk/}} {{IPAchar|/ʃ/}} {{audio|en|en-us-zork.ogg}} {{rhymes|en|ɔːk}}", ""},
        {"{{af|en|bar|tender}} {{compound|en|place|holder}} {{etyl|la|en}} {{blend|en|breakfast|lunch}}", ""},
        {"{{rfdef|en}} {{rfex|en}} {{rfv-sense|en}} {{attention|en|check this}}", ""},
        {"{{C|en|Bears}} {{topics|en|Bears}} {{catlangname|en|words}}", ""},
        {"{{en-noun}} {{head|en|noun}} {{wikipedia|lang=en}} {{R:Webster 1913}}", ""},
        {"{{#if:x|yes|no}} {{PAGENAME}}", ""},
        // Parameters that are codes, places or files, and a lone language code.
        {"{{place|en|city|s/Texas|c/USA}}", ""},
        {"{{zzsense|en|s/Texas}} {{zzpicture|lantern.jpg}} {{zzsound|en}}", ""},
        {"{{picture|Lantern.JPG}} {{pronounce|en|/zɔːk/}} {{home|https://example.org}}", ""},
    };
    for (const auto& c : cases)
        expectRendered(c);
}

} // namespace
