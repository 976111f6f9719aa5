// The journal's spell checker beside Hunspell (Debian's hunspell with
// hunspell-en-us, run as `hunspell -a` the way editors run it) on the same
// text, loading included, and the first-suggestion hit rate of both on
// Debian's codespell list of common misspellings.
#include "data/Paths.h"
#include "data/WordData.h"
#include "writing/SpellChecker.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Compares two spell checkers in speed and in the quality of their first suggestion. For speed, a
// text with planted slips goes through our checker in this process and through a Hunspell process
// fed from a temporary file. For quality, a sample of known misspellings is given to both, and a
// hit is a first suggestion equal to the listed correction. Both paths share the helpers that
// write the input file and collect Hunspell's output, and both are skipped when the tools they
// need are not installed.
const char* const codespellDictionary = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt";

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool hunspellInstalled() {
    // The shell returns 0 only if both the program and its US English dictionary are found.
    return std::system("command -v hunspell >/dev/null 2>&1 && test -f /usr/share/hunspell/en_US.dic") == 0;
}

// A journal entry of real sentences, about 2,000 words, in which every
// twentieth word of four letters or more carries a typing slip of one of the
// usual kinds: swapped letters, a dropped letter, a doubled letter, a wrong vowel.
std::string entryWithSlips() {
    // The last argument turns exceptions off: bad or missing JSON gives a discarded value, which
    // fails the is_object test and leads to an empty text.
    const auto data = nlohmann::json::parse(readFile(Paths::resource("data/sentences.json")), nullptr, false);
    std::vector<std::string> sentences;
    if (data.is_object() && data.contains("levels"))
        for (const auto& level : data["levels"])
            for (const auto& s : level.value("sentences", nlohmann::json::array()))
                if (s.is_string())
                    sentences.push_back(s.get<std::string>());
    // Also protects the loop below, where an empty list would mean a remainder by zero.
    if (sentences.empty())
        return {};
    std::string text;
    int words = 0;
    int eligible = 0;
    int slip = 0;
    // Starts over with the first sentence when the list runs out. The count is tested between
    // sentences, so the text ends on a whole one and may run a little past 2,000 words.
    for (std::size_t i = 0; words < 2000; ++i) {
        std::string sentence = sentences[i % sentences.size()];
        std::string out;
        std::size_t start = 0;
        // After the last word, start is one past the size and the loop ends: "a cat" has size 5
        // and leaves start at 6. A trailing space gives one empty word, which keeps the spacing
        // intact.
        while (start <= sentence.size()) {
            std::size_t end = sentence.find(' ', start);
            if (end == std::string::npos)
                end = sentence.size();
            std::string word = sentence.substr(start, end - start);
            // Counts leading letters only, so "lamp," has four and qualifies while "don't" has
            // three and does not. The cast is needed because isalpha must not be given a negative
            // char.
            std::size_t letters = 0;
            while (letters < word.size() && std::isalpha(static_cast<unsigned char>(word[letters])))
                ++letters;
            // The counter moves only for words that are long enough. Four letters also guarantee
            // that the positions 1 and 2 changed below exist.
            if (letters >= 4 && ++eligible % 20 == 0) {
                // The kinds take turns, so each run plants the same slips. "lantern" would become
                // "lnatern", "latern", "lanntern" or "lentern" in the four cases.
                switch (slip++ % 4) {
                case 0:
                    std::swap(word[1], word[2]);
                    break;
                case 1:
                    word.erase(2, 1);
                    break;
                case 2:
                    word.insert(2, 1, word[2]);
                    break;
                default:
                    word[1] = word[1] == 'e' ? 'a' : 'e';
                    break;
                }
            }
            out += (out.empty() ? "" : " ") + word;
            ++words;
            start = end + 1;
        }
        // A blank line follows every sixth sentence (i = 5, 11, ...), which gives the text
        // paragraphs.
        text += out + (i % 6 == 5 ? "\n\n" : " ");
    }
    return text;
}

std::string temporaryFile(const std::string& contents) {
    std::string path = (std::filesystem::temp_directory_path() / "tarvelo-bench-XXXXXX").string();
    // mkstemp writes the final name into path and creates the file; the descriptor is closed
    // because the stream opens the file again by name. Removing the file is left to the caller.
    const int fd = ::mkstemp(path.data());
    if (fd >= 0)
        ::close(fd);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

// Hunspell's pipe interface: a leading "^" makes every line plain text to check.
std::string hunspellInput(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    // Empty lines are kept as a lone "^": "a\n\nb" becomes "^a\n^\n^b\n". A last line without a
    // line break gets one.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out += "^" + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

std::string runHunspell(const std::string& inputPath) {
    std::string out;
    // The quotes keep a path with spaces together in the shell.
    const std::string command = "hunspell -a -d en_US < '" + inputPath + "'";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        // Reads until the pipe ends, so the process has written all its output before pclose waits
        // for it. If the pipe cannot be opened, the result is empty.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

void BM_SpellCheckAgainstHunspell(benchmark::State& state) {
    if (!hunspellInstalled()) {
        state.SkipWithError("hunspell and hunspell-en-us are not installed (scripts/install-deps)");
        return;
    }
    // Both the text and Hunspell's input file are made before the loop, so neither checker's time
    // includes them.
    const std::string text = entryWithSlips();
    const std::string input = temporaryFile(hunspellInput(text));
    const std::string dir = Paths::resource("data");
    double ours = 0, theirs = 0;
    std::int64_t problems = 0, flagged = 0;
    for (auto _ : state) {
        // Ours from nothing: the built-in word data read afresh, then the check with suggestions.
        auto start = Clock::now();
        {
            // The inner block destroys the data and the checker before the clock is read, so
            // freeing them counts as part of our time.
            WordData data(dir);
            data.loadSmall();
            data.loadSpellingNow();
            SpellChecker checker(&data);
            const auto found = checker.check(text);
            problems = found ? static_cast<std::int64_t>(found->size()) : 0;
        }
        const double took = seconds(Clock::now() - start);
        ours += took;
        state.SetIterationTime(took);

        // Summed by hand and kept out of the reported iteration time, which is ours alone. It
        // covers the shell, the process start, the dictionary loading and the reading of the
        // answers.
        start = Clock::now();
        const std::string answer = runHunspell(input);
        theirs += seconds(Clock::now() - start);
        flagged = 0;
        // Looks at the character after each line break, so the banner on the first line is never
        // counted. "&" marks a misspelling with suggestions and "#" one without.
        for (std::size_t at = 0; (at = answer.find('\n', at)) != std::string::npos; ++at)
            if (at + 1 < answer.size() && (answer[at + 1] == '&' || answer[at + 1] == '#'))
                ++flagged;
    }
    std::filesystem::remove(input);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["hunspell_ms"] = theirs / n * 1000;
    // Below 1 means that ours was faster: 50 ms against 100 ms gives 0.5.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ours_flagged"] = static_cast<double>(problems);
    state.counters["hunspell_flagged"] = static_cast<double>(flagged);
}
BENCHMARK(BM_SpellCheckAgainstHunspell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct Pair {
    std::string wrong;
    std::string right;
};

bool lowerLetters(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Every twentieth codespell entry with one plain correction that our vocabulary holds.
std::vector<Pair> codespellSample(SpellChecker& checker) {
    std::vector<Pair> out;
    std::ifstream in(codespellDictionary);
    std::string line;
    std::size_t eligible = 0;
    while (std::getline(in, line)) {
        // An entry has the form wrong->right; lines without the arrow are skipped.
        const auto arrow = line.find("->");
        if (arrow == std::string::npos)
            continue;
        Pair p{line.substr(0, arrow), line.substr(arrow + 2)};
        // A trailing comma is dropped, so "word," becomes "word". An entry with several
        // corrections still holds inner commas and spaces, as in "one, two", and fails the letters
        // test below.
        while (!p.right.empty() && (p.right.back() == ',' || p.right.back() == ' '))
            p.right.pop_back();
        if (!lowerLetters(p.wrong) || !lowerLetters(p.right) || !checker.isKnown(p.right))
            continue;
        // Counts only entries that passed the tests, so the 1st, 21st, 41st and so on are taken,
        // and the same list gives the same sample.
        if (eligible++ % 20 == 0)
            out.push_back(std::move(p));
    }
    return out;
}

// Hunspell's first suggestion for each word, in four processes at once to keep the run short.
std::vector<std::string> hunspellFirstSuggestions(const std::vector<Pair>& pairs) {
    constexpr std::size_t parts = 4;
    std::vector<std::future<std::vector<std::string>>> work;
    for (std::size_t k = 0; k < parts; ++k) {
        // pairs is shared by reference, which holds because every future is waited for before this
        // function returns; k is copied because the loop goes on changing it.
        work.push_back(std::async(std::launch::async, [&pairs, k] {
            std::string input;
            std::vector<std::size_t> mine;
            // Deals the pairs out in turn: with 10 pairs, part 1 gets 1, 5 and 9.
            for (std::size_t i = k; i < pairs.size(); i += parts) {
                input += "^" + pairs[i].wrong + "\n";
                mine.push_back(i);
            }
            const std::string path = temporaryFile(input);
            const std::string output = runHunspell(path);
            std::filesystem::remove(path);
            // After the banner, one answer line and one empty line per word.
            std::vector<std::string> answers;
            // start stands on the line break before the next row, so beginning at the first one
            // skips the banner. If the last row has no line break, end is npos: substr takes the
            // rest and the loop stops.
            std::size_t start = output.find('\n');
            while (start != std::string::npos && start + 1 < output.size()) {
                const std::size_t end = output.find('\n', start + 1);
                const std::string row = output.substr(start + 1, end - start - 1);
                if (!row.empty())
                    answers.push_back(row);
                start = end;
            }
            std::vector<std::string> first;
            for (const auto& row : answers) {
                const auto colon = row.find(": ");
                // A word that was accepted or has no suggestions still adds an empty string,
                // because results are matched to words by position.
                if (row[0] != '&' || colon == std::string::npos) {
                    first.emplace_back();
                    continue;
                }
                // From "& wrng 3 1: wrong, wring" the colon is at 10 and the comma at 17, so 5
                // characters from 12 give "wrong". A single suggestion has no comma and runs to
                // the end of the row.
                const auto comma = row.find(", ", colon + 2);
                first.push_back(row.substr(colon + 2, comma == std::string::npos ? std::string::npos
                                                                                 : comma - colon - 2));
            }
            return first;
        }));
    }
    std::vector<std::string> out(pairs.size());
    for (std::size_t k = 0; k < parts; ++k) {
        // Undoes the dealing: answer 2 of part 1 belongs to pair 1 + 2 * 4 = 9. Rows beyond the
        // number of pairs are ignored, and pairs without an answer keep an empty string, which
        // counts as a miss.
        const auto first = work[k].get();
        for (std::size_t j = 0; j < first.size(); ++j)
            if (k + j * parts < out.size())
                out[k + j * parts] = first[j];
    }
    return out;
}

void BM_FirstSuggestionHitRate(benchmark::State& state) {
    if (!hunspellInstalled() || !std::filesystem::exists(codespellDictionary)) {
        state.SkipWithError("hunspell, hunspell-en-us or codespell is not installed (scripts/install-deps)");
        return;
    }
    WordData::shared().loadSmall();
    WordData::shared().loadSpellingNow();
    SpellChecker checker;
    const auto pairs = codespellSample(checker);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        std::int64_t ourHits = 0, theirHits = 0;
        const auto hunspell = hunspellFirstSuggestions(pairs);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto mine = checker.checkWord(pairs[i].wrong);
            // A misspelling that our checker accepts as valid is a miss, as is a right correction
            // that is not in first place. Hunspell is held to the same rule, since its accepted
            // words come back empty and a correction is never empty.
            ourHits += !mine.valid && !mine.suggestions.empty() && mine.suggestions.front() == pairs[i].right;
            theirHits += hunspell[i] == pairs[i].right;
        }
        ours = static_cast<double>(ourHits);
        theirs = static_cast<double>(theirHits);
    }
    const double n = static_cast<double>(pairs.size());
    state.counters["pairs"] = n;
    // An empty sample reports 0 instead of dividing by zero.
    state.counters["ours_hit_pct"] = n > 0 ? ours / n * 100 : 0;
    state.counters["hunspell_hit_pct"] = n > 0 ? theirs / n * 100 : 0;
}
// One pass is enough, as the result is the two percentages; the reported time covers both checkers
// together.
BENCHMARK(BM_FirstSuggestionHitRate)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
