/*
 * Checks the sentences spoken for a lookup: the summary of a good result, the messages for error
 * codes, the tags and labels put beside a word, and the cleaning that removes unsuitable
 * definitions. The methods are called on results built by hand, so no request or cache file is
 * involved. They do depend on the shared word data for the block list and for recognising real
 * words, and the fixture loads it before the first test.
 */
#include "data/WordData.h"
#include "lookup/WordService.h"
#include "speech/ContentFilter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

class SpokenLookupText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WordData::shared().loadSmall();
        WordData::shared().loadSpellingNow();
    }
    // One definition has a part of speech, a label and an example and the other has none of them,
    // and just one synonym has a label. A single summary can then show that missing parts leave no
    // stray comma or bracket.
    static LookupResult bright() {
        LookupResult r;
        r.valid = true;
        r.word = "bright";
        r.definitions = {Definition{"adjective", "Full of light.", "A bright room.", {"informal"}},
                         Definition{"", "Clever.", "", {}}};
        r.synonyms = {"shiny", "vivid"};
        r.synonymLabels = {{"vivid", {"literary"}}};
        return r;
    }
};

TEST_F(SpokenLookupText, SummaryReadsDefinitionsExamplesAndLabelledSynonyms) {
    EXPECT_EQ(WordService::formatWordInfo(bright()),
              "bright. Definition 1, adjective, informal: Full of light. Example: A bright room. "
              "Definition 2: Clever. Synonyms: shiny, vivid (literary).");
    // The additions make four definitions and seven synonyms, past the three and five that are
    // read out.
    auto many = bright();
    many.definitions.push_back(Definition{"noun", "Third.", "", {}});
    many.definitions.push_back(Definition{"noun", "Fourth.", "", {}});
    many.synonyms = {"a", "b", "c", "d", "e", "f", "g"};
    many.antonyms = {"dim"};
    // The empty label is skipped, which leaves (rare) with no comma in front.
    many.antonymLabels = {{"dim", {"", "rare"}}};
    const auto text = WordService::formatWordInfo(many);
    EXPECT_THAT(text, ::testing::HasSubstr("Definition 3, noun: Third."));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Fourth")));
    EXPECT_THAT(text, ::testing::EndsWith("Synonyms: a, b, c, d, e. Antonyms: dim (rare)."));
}

TEST_F(SpokenLookupText, EveryErrorCodeHasItsSentence) {
    struct Case {
        std::optional<std::string> code;
        std::string word;
        bool known;
        std::string want;
    };
    // Comes first when the word is known, except for inappropriate and not_a_word: their rows set
    // the flag too and still get the plain sentence.
    const std::string real = "obfuscate is a real word, but I cannot look up its meaning. ";
    // An empty word is spoken as "that word", and a code that is not recognised is treated like a
    // missing one.
    const Case cases[] = {
        {"inappropriate", "x", true, ContentFilter::inappropriateResponse()},
        {"not_a_word", "zzq", true, "zzq is not in the dictionary. Check the spelling and try again."},
        {"no_content", "", false, "There is no definition of that word that is suitable to read out."},
        {"busy", "obfuscate", true,
         real + "The dictionary service is busy right now. Please try again in a few minutes."},
        {"service_down", "obfuscate", false,
         "The dictionary service is not answering right now. Please try again later."},
        {"offline", "obfuscate", true,
         real + "There is no internet connection, so only the built-in words are available."},
        {"no_network", "", true,
         "that word is a real word, but I cannot look up its meaning. There is no internet connection, so "
         "only the "
         "built-in words are available."},
        {std::nullopt, "obfuscate", false, "The dictionary is not available right now."},
        {"strange", "obfuscate", true, real + "The dictionary is not available right now."},
    };
    for (const auto& c : cases) {
        LookupResult r;
        r.word = c.word;
        r.error = c.code;
        r.knownWord = c.known;
        EXPECT_EQ(WordService::friendlyError(r), c.want) << c.code.value_or("none");
    }
    LookupResult empty;
    empty.valid = true;
    empty.word = "obfuscate";
    // Valid but without definitions, so an error sentence is given in place of an empty summary.
    EXPECT_EQ(WordService::formatWordInfo(empty), real + "The dictionary is not available right now.");
}

TEST_F(SpokenLookupText, TagsAndLabelsSkipEmptiesAndRepeats) {
    // The part of speech is trimmed before comparing, so the label noun counts as a repeat of it.
    EXPECT_THAT(WordService::senseTags(Definition{" noun ", "x", "", {"noun", "", "rare"}}),
                ElementsAre("noun", "rare"));
    EXPECT_EQ(WordService::posAndLabels(Definition{"verb", "x", "", {"slang"}}), "verb, slang");
    EXPECT_EQ(WordService::labelled("pal", std::vector<std::string>{"", ""}), "pal");
    EXPECT_EQ(WordService::labelled("pal", std::nullopt), "pal");
}

TEST_F(SpokenLookupText, CleaningMakesAResultSafeToRead) {
    const auto& blocked = WordData::shared().wholeWordBlock;
    ASSERT_FALSE(blocked.empty());
    const std::string w = *blocked.begin();

    LookupResult offensiveOnly;
    offensiveOnly.valid = true;
    offensiveOnly.word = "x";
    offensiveOnly.definitions = {Definition{"noun", "a " + w, "", {}}};
    offensiveOnly.synonyms = {"fine"};
    const auto a = WordService::clean(offensiveOnly);
    // Losing its one definition makes the result invalid, and the harmless synonym goes as well.
    EXPECT_FALSE(a.valid);
    EXPECT_EQ(a.error, "no_content");
    EXPECT_TRUE(a.synonyms.empty());

    LookupResult noDefinitions;
    noDefinitions.valid = true;
    noDefinitions.word = "obfuscate";
    noDefinitions.synonyms = {"muddle"};
    const auto b = WordService::clean(noDefinitions);
    EXPECT_FALSE(b.valid);
    // Nothing was removed here, as there were no definitions to begin with, so no_content is not
    // set. Cleaning fills in knownWord instead.
    EXPECT_EQ(b.error, std::nullopt);
    EXPECT_TRUE(b.knownWord);
    EXPECT_TRUE(b.synonyms.empty());

    LookupResult keptCode = offensiveOnly;
    keptCode.error = "busy";
    // A code that is already there is kept, and no_content does not replace it.
    EXPECT_EQ(WordService::clean(keptCode).error, "busy");
}

} // namespace
