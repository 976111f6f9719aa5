// The dictionary screen's fixed texts, result rows and keys, and the lookup
// service's spoken summary, all from a result built by hand.
#include "lookup/WordService.h"
#include "platform/PlatformWords.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsTests.h"
#include "writing/DictionaryScreen.h"

namespace WordsTests {

namespace {

// Seven definitions and four examples are more than the menu part of the screen shows, so its
// limits can be seen. The values are numbered, which makes a row that is missing or out of place
// easy to name.
LookupResult runResult() {
    LookupResult r;
    r.valid = true;
    r.word = "run";
    r.phonetic = "/r\u028cn/";
    for (int n = 1; n <= 7; ++n) {
        Definition d;
        // Definition 1 has a part of speech, definition 2 a label, and the rest neither, so each
        // way of opening a row occurs.
        d.partOfSpeech = n == 1 ? "verb" : "";
        d.text = "meaning " + std::to_string(n);
        // The fourth example is one too many for the menu rows and appears only when browsing;
        // definitions 5 to 7 show a row without an example.
        d.example = n <= 4 ? "ex " + std::to_string(n) : "";
        if (n == 2)
            d.labels = {"informal"};
        r.definitions.push_back(d);
    }
    r.synonyms = {"dash", "sprint"};
    r.antonyms = {"walk"};
    // Only dash is labelled, so a row with brackets and a plain one stand side by side.
    r.synonymLabels = {{"dash", {"informal sense"}}};
    return r;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

} // namespace

void dictionary(SelfTester& t) {
    t.section("Dictionary screen");
    const LookupResult r = runResult();
    std::vector<std::string> texts;
    for (const auto& row : DictionaryScreen::rows(r, "run"))
        texts.push_back(row.text);
    // The menu part stops at five definitions and three examples, then the browsing part lists all
    // seven definitions, each with its example. Where the part of speech is blank the label takes
    // its place, and with neither the brackets disappear, as in "Definition 3: meaning 3".
    t.equal("rows as the Windows menu, then browsing for every definition", texts,
            std::vector<std::string>{"Word: run",
                                     "Pronunciation (phonetic symbols): /r\u028cn/",
                                     "Definition 1 (verb): meaning 1",
                                     "Definition 2 (informal): meaning 2",
                                     "Definition 3: meaning 3",
                                     "Definition 4: meaning 4",
                                     "Definition 5: meaning 5",
                                     "Example 1: ex 1",
                                     "Example 2: ex 2",
                                     "Example 3: ex 3",
                                     "All definitions (7)",
                                     "1 of 7. verb: meaning 1. Example: ex 1",
                                     "2 of 7. informal: meaning 2. Example: ex 2",
                                     "3 of 7. meaning 3. Example: ex 3",
                                     "4 of 7. meaning 4. Example: ex 4",
                                     "5 of 7. meaning 5",
                                     "6 of 7. meaning 6",
                                     "7 of 7. meaning 7",
                                     "Synonyms (2)",
                                     "dash (informal sense)",
                                     "sprint",
                                     "Antonyms (1)",
                                     "walk"});

    // A valid result with word lists but no definitions, the one case in which the synonym and
    // antonym rows must be held back.
    LookupResult bare;
    bare.valid = true;
    bare.word = "x";
    bare.synonyms = {"blob"};
    bare.antonyms = {"y"};
    bool orphan = false;
    // Collects over all rows, so a heading or the synonym itself anywhere in the list is enough to
    // fail the check.
    for (const auto& row : DictionaryScreen::rows(bare, "x"))
        orphan = orphan || row.text.starts_with("Synonyms") || row.text.starts_with("Antonyms") ||
                 row.text == "blob";
    t.check("no synonyms or antonyms without a definition", !orphan);

    t.equal("still looking", DictionaryScreen::stillLooking("zork"), std::string("Still looking up zork."));
    t.equal("stopped looking", DictionaryScreen::stopped("zork"), std::string("Stopped looking up zork."));
    bool allowed = true;
    // allowed() is asked about one character at a time, as a string. The phrase holds a letter, an
    // apostrophe, a hyphen and a space, so each permitted kind is tried.
    for (const char c : std::string("don't-stop me"))
        allowed = allowed && DictionaryScreen::allowed(std::string(1, c));
    t.check("letters, space, apostrophe and hyphen are allowed",
            allowed && !DictionaryScreen::allowed("7") && !DictionaryScreen::allowed("?"));

    const std::string intro = DictionaryScreen::intro();
    bool foreign = false;
    // The intro must name this platform's command key and none of the words listed as foreign to
    // it; one hit is enough to fail.
    for (const auto word : PlatformWords::foreignKeyWords)
        foreign = foreign || contains(intro, word);
    t.check("the intro names the " + std::string(PlatformWords::commandKey) + " keys",
            contains(intro, std::string(PlatformWords::commandKey) + " 1") && !foreign,
            [&] { return intro; });

    auto screen = std::make_shared<DictionaryScreen>();
    t.check("the dictionary answers " + std::string(PlatformWords::commandKey) + "+1, 2, 3 and R",
            screen->canHandle(Command::definitions) && screen->canHandle(Command::synonyms) &&
                screen->canHandle(Command::antonyms) && screen->canHandle(Command::repeatPrompt));
    t.check("no music in the dictionary", screen->music == MusicChoice::silence());

    // Uses the same result as the rows, but the summary is prose: the label follows a comma,
    // "Definition 2, informal", where the row has brackets, and the synonyms run on in one
    // sentence closed by a full stop.
    const std::string spoken = WordService::formatWordInfo(r);
    t.check("spoken summary carries labels", contains(spoken, "Definition 2, informal: meaning 2"),
            [&] { return spoken; });
    t.check("spoken summary labels synonyms", contains(spoken, "Synonyms: dash (informal sense), sprint."),
            [&] { return spoken; });
}

} // namespace WordsTests
