/*
 * Supplies what the word games share: speaking and playing sounds through a host, scoring, the
 * save slot, the end of a game and helpers for words. A derived game calls beginGame() or, after
 * restore(), beginResumedGame(), then newPrompt(), correct() or wrong() as play goes on, and
 * leaves through finishGame(), cannotContinue() or suspend(). Those three set finished, which
 * stops later autosaves. The host is asked for at each use and may be null, in which case speech
 * and sound are dropped and the clock reads 0.
 */
#include "games/GameEngine.h"

#include "data/C.h"
#include "data/Numbers.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "speech/CharacterNames.h"
#include "speech/ContentFilter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

using json = nlohmann::json;

std::string decimal(std::int64_t n) {
    return Numbers::decimal(n);
}

} // namespace

GameEngine::GameEngine(std::string key_, std::string difficulty_, Scores& scores_)
    : key(std::move(key_))
    , difficulty(std::move(difficulty_))
    , scores(scores_) {}

GameEngine::~GameEngine() = default;

std::string GameEngine::scoreKey() const {
    return std::string(C::scoreKey(key));
}

std::string GameEngine::name() const {
    return std::string(C::gameName(key));
}

std::string GameEngine::difficultyTitle() const {
    return Unicode::titleCase(difficulty);
}

std::string GameEngine::musicName() const {
    return musicFor(key);
}

// std::less<> lets the map be searched with a string_view without building a string. A key outside
// the table gets the menu music.
std::string GameEngine::musicFor(std::string_view key) {
    static const std::map<std::string, std::string, std::less<>> beds{
        {"word_scramble", "scramble_music"},  {"hangman", "hangman_music"},
        {"speed_spell", "speed_spell_music"}, {"category", "category_music"},
        {"word_chain", "chain_music"},
    };
    auto it = beds.find(key);
    return it == beds.end() ? "menu_music" : it->second;
}

std::string GameEngine::info() const {
    return "Score: " + decimal(scores.currentScore);
}

std::string GameEngine::savedMessage() const {
    return SavedGames::savedMessage(name());
}

void GameEngine::say(const std::string& text, bool interrupt) {
    if (auto* h = currentHost())
        h->say(text, interrupt);
}

void GameEngine::play(const std::string& sound) {
    if (auto* h = currentHost())
        h->play(sound);
}

double GameEngine::hostNow() const {
    auto* h = currentHost();
    return h ? h->now() : 0;
}

// The score is reset before statsStart(), which takes its starting marks from scores.
void GameEngine::beginGame() {
    started = true;
    scores.resetCurrent();
    statsStart(nullptr);
    play("game_start");
    if (auto* h = currentHost())
        h->startMusic(musicName());
}

// Leaves the score and statistics alone, because restore() has already filled them; beginGame()
// would wipe them.
void GameEngine::beginResumedGame() {
    started = true;
    play("game_start");
    if (auto* h = currentHost())
        h->startMusic(musicName());
}

void GameEngine::newPrompt() {
    ++generation;
    promptPostedAt = hostNow();
}

Scores::Award GameEngine::correct(std::int64_t points) {
    ++correctCount;
    return scores.correctAnswer(points);
}

void GameEngine::wrong() {
    ++wrongCount;
    scores.wrongAnswer();
}

bool GameEngine::refuseUnlessPlain(const std::string& text) {
    if (isPlainWord(text))
        return false;
    play("menu_back");
    if (auto* h = currentHost())
        h->clearInput();
    say(std::string(lettersOnly), true);
    if (auto* h = currentHost())
        h->refresh();
    return true;
}

void GameEngine::refuse() {
    play("menu_back");
    say(std::string(ContentFilter::gameRefusal), true);
    if (auto* h = currentHost()) {
        h->clearInput();
        h->refresh();
    }
}

// finished is set first, so a second call does nothing and the score is entered once. The slot is
// discarded because a completed game must not be resumed.
void GameEngine::finishGame(const std::string& prefix) {
    if (finished)
        return;
    finished = true;
    acceptingInput = false;
    if (saves())
        slot().discard();
    if (auto* h = currentHost())
        h->stopMusic();
    result = scores.endGame(scoreKey());
    const std::string score = decimal(result->score);
    if (result->isRecord) {
        play("high_score");
        endLine = prefix + "New high score: " + score + " points!";
    } else {
        play("game_over");
        endLine = prefix + scorePhrase() + ": " + score + " points.";
        if (result->rank)
            endLine += " You made the top ten, number " + decimal(*result->rank) + ".";
    }
    say(endLine, false);
    if (auto* h = currentHost())
        h->gameEnded(*this);
}

// Ends a game without a result: no score is entered and, unlike in finishGame(), the sentence
// interrupts other speech.
void GameEngine::cannotContinue(const std::string& sentence) {
    if (finished)
        return;
    finished = true;
    acceptingInput = false;
    if (auto* h = currentHost())
        h->stopMusic();
    play("wrong");
    endLine = sentence;
    say(sentence, true);
    if (auto* h = currentHost())
        h->gameEnded(*this);
}

std::string GameEngine::noWordsSentence() const {
    return name() + " cannot be played: its built-in word list is empty or damaged.";
}

SaveSlot& GameEngine::slot() {
    if (!saveSlot)
        saveSlot = std::make_shared<SaveSlot>(key);
    return *saveSlot;
}

void GameEngine::statsStart(const json* stats) {
    for (auto& [name, value] : statsBase)
        value = SavedGames::integer(SafeJSON::member(stats, name)).value_or(0);
    // statsNow() counts from these marks. With 5 right answers in the save and a mark of 40, a
    // total of 43 gives 5 + 3 = 8.
    statsMark = {scores.totalCorrect, scores.totalWrong, hostNow()};
    bestStreakSeen = scores.currentStreak;
}

std::map<std::string, std::int64_t> GameEngine::statsNow() {
    bestStreakSeen = std::max(bestStreakSeen, scores.currentStreak);
    // The upper bound below keeps the cast to int64 in range, as casting a double too large to fit
    // is undefined.
    const double elapsed = hostNow() - statsMark.time;
    // A clock that ran backwards (or is not a number) adds nothing.
    const std::int64_t seconds =
        elapsed > 0 && elapsed < 9e15 ? static_cast<std::int64_t>(std::trunc(elapsed)) : 0;
    // max() with 0 keeps a total that fell below its mark from lowering the saved counts, and
    // saturatingAdd() stops at the limit where plain addition could overflow.
    return {
        {"correct",
         Numbers::saturatingAdd(statsBase["correct"],
                                std::max<std::int64_t>(0, scores.totalCorrect - statsMark.correct))},
        {"wrong", Numbers::saturatingAdd(statsBase["wrong"],
                                         std::max<std::int64_t>(0, scores.totalWrong - statsMark.wrong))},
        {"best_streak", std::max(statsBase["best_streak"], bestStreakSeen)},
        {"play_seconds", Numbers::saturatingAdd(statsBase["play_seconds"], seconds)},
    };
}

std::pair<std::int64_t, std::int64_t> GameEngine::answersInWholeGame() {
    auto totals = statsNow();
    return {totals["correct"], totals["wrong"]};
}

json GameEngine::buildSave() {
    return SavedGames::envelope(key, difficulty, scores.currentScore, scores.currentStreak, statsNow(),
                                snapshotState());
}

// started keeps a restored game that has not begun yet from writing over its save; finished keeps
// a closed one from saving again.
void GameEngine::autosave() {
    if (saves() && started && !finished && hasProgress())
        slot().save(buildSave(), false);
}

bool GameEngine::saveNow() {
    if (!saves() || !hasProgress())
        return false;
    return slot().save(buildSave(), true);
}

// Saves first and closes only on success, so a failed save leaves the game playable.
bool GameEngine::suspend() {
    if (finished || !saveNow())
        return false;
    finished = true;
    suspended = true;
    acceptingInput = false;
    if (auto* h = currentHost())
        h->stopMusic();
    scores.save();
    return true;
}

// Order matters: score and streak are set before statsStart(), which seeds the best streak from
// the current one. A state that is missing or not an object becomes an empty object, so
// restoreState() falls back to its defaults.
void GameEngine::restore(const json& data) {
    scores.resetCurrent();
    scores.currentScore = SavedGames::integer(SafeJSON::member(data, "score")).value_or(0);
    scores.currentStreak = SavedGames::integer(SafeJSON::member(data, "streak")).value_or(0);
    const json* stats = SafeJSON::member(data, "stats");
    statsStart(stats && stats->is_object() ? stats : nullptr);
    const json* state = SafeJSON::member(data, "state");
    restoreState(state && state->is_object() ? *state : json::object());
}

// Tested from the highest step down, so a streak of 12 gives "streak_10".
std::string GameEngine::streakSound(std::int64_t streak) {
    if (streak >= 20)
        return "streak_20";
    if (streak >= 10)
        return "streak_10";
    if (streak >= 5)
        return "streak_5";
    if (streak >= 3)
        return "streak_3";
    return "correct";
}

std::string GameEngine::plural(std::int64_t n, std::string_view noun) {
    return decimal(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

bool GameEngine::isPlainWord(std::string_view text) {
    return SavedGames::isPlainWord(text);
}

bool GameEngine::isPlainLetter(std::string_view character) {
    return character.size() == 1 && isPlainWord(character);
}

// Reduces one character to a plain lower-case letter by splitting off its marks: "é" becomes "e"
// plus an accent, and the accent is dropped. A ligature such as "ﬁ" splits into two letters and
// gives no result.
std::optional<std::string> GameEngine::fold(std::string_view character) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status) || !nfkd)
        return std::nullopt;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(character.data(), static_cast<int32_t>(character.size())));
    icu::UnicodeString decomposed = nfkd->normalize(text, status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        const auto type = u_charType(c);
        if (type != U_NON_SPACING_MARK && type != U_COMBINING_SPACING_MARK && type != U_ENCLOSING_MARK)
            kept.append(c);
        // A character outside the basic plane takes two UTF-16 units, so the index moves by 1 or
        // 2.
        i += U16_LENGTH(c);
    }
    kept.toLower(icu::Locale::getRoot());
    std::string out;
    kept.toUTF8String(out);
    if (out.size() != 1 || !isPlainLetter(out))
        return std::nullopt;
    return out;
}

// Turns "_ a _" into "blank a blank"; a piece other than a lone "_" is passed on unchanged.
std::string GameEngine::spokenBoard(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        const std::string_view piece =
            text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        out += piece == "_" ? "blank" : std::string(piece);
        if (space == std::string_view::npos)
            break;
        out += ' ';
        start = space + 1;
    }
    return out;
}

// "cat" becomes "C, A, T"; the commas separate the letters in speech.
std::string GameEngine::spellOut(std::string_view word) {
    std::string out;
    for (const std::string& c : CharacterNames::characters(Unicode::upper(word))) {
        if (!out.empty())
            out += ", ";
        out += c;
    }
    return out;
}

std::vector<std::string> GameEngine::playable(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const std::string& word : words)
        if (std::string lower = Unicode::lower(word); isPlainWord(lower))
            out.push_back(std::move(lower));
    return out;
}

// "tiger" with "_" and a space gives "T _ _ _ R", and "ox" gives "O X". The early returns cover a
// word without letters and a single letter, which would otherwise appear twice.
std::string GameEngine::outline(std::string_view word, std::string_view filler, std::string_view separator) {
    const auto letters = CharacterNames::characters(Unicode::upper(word));
    if (letters.empty())
        return {};
    std::string out = letters.front();
    if (letters.size() == 1)
        return out;
    for (std::size_t i = 1; i + 1 < letters.size(); ++i)
        out += std::string(separator) + std::string(filler);
    return out + std::string(separator) + letters.back();
}

bool GameEngine::inappropriate(std::string_view word) {
    return ContentFilter::isInappropriate(word);
}

// count must be at least 1: for 0 the unsigned count - 1 wraps to the largest value. The generator
// is seeded once and shared by all calls.
std::size_t GameEngine::randomBelow(std::size_t count) {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}
