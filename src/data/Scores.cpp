/*
 * Counts points and answer streaks while a game runs, then ranks the final score in that game's
 * table and writes tables and totals to disk as JSON. A round runs from resetCurrent() through
 * addPoints(), correctAnswer() and wrongAnswer() to endGame(), which saves. The answer methods
 * change memory only, so their counts reach the file with the next save(). load() decides through
 * canSave whether save() may write, and keeps entries it does not use in unknown so that save()
 * can put them back. Tables stay in descending score order with at most maxEntries rows, and
 * ranking depends on that order.
 */
#include "data/Scores.h"

#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"

#include <algorithm>
#include <cmath>

// Points and streaks come from the game engines; a runaway value saturates
// instead of overflowing.
using Numbers::saturatingAdd;

namespace {

// Unlike the totals, a high score is not held to the readers' bound: a table
// row keeps any whole score a 64-bit integer can hold.
std::optional<std::int64_t> wholeScore(const nlohmann::json* score) {
    // A missing score arrives as null and drops the row, like a score of the wrong type.
    if (!score)
        return std::nullopt;
    // This test has to come before is_number_integer(), which is also true for unsigned values.
    // Without it, a number above INT64_MAX would be read as signed and could turn negative.
    if (score->is_number_unsigned()) {
        const auto u = score->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(INT64_MAX) ? std::optional(static_cast<std::int64_t>(u))
                                                          : std::nullopt;
    }
    if (score->is_number_integer())
        return score->get<std::int64_t>();
    if (!score->is_number_float())
        return std::nullopt;
    // The fraction is cut toward zero before the range test, so 12.9 gives 12 and -0.5 gives 0.
    // The range test must precede the cast, because casting a double that does not fit is
    // undefined.
    const double whole = std::trunc(score->get<double>());
    // -2^63 is exact as a double; 2^63 is the first whole number that does not fit.
    if (!std::isfinite(whole) || whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

} // namespace

// Gives each known game an empty table from the start. checkHighScore() refuses a key that has no
// table, so a game missing here could not record its first score.
std::map<std::string, std::vector<Scores::Entry>> Scores::emptyTables() {
    std::map<std::string, std::vector<Entry>> tables;
    for (auto key : knownGames)
        tables[std::string(key)] = {};
    return tables;
}

std::string Scores::path() {
    return Paths::file(Paths::scoresFile);
}

// endGame() leaves the score and streak in place, so a new game must call this first or it
// continues from the old values. The lifetime totals are untouched.
void Scores::resetCurrent() {
    currentScore = 0;
    currentStreak = 0;
}

std::int64_t Scores::addPoints(std::int64_t points) {
    currentScore = saturatingAdd(currentScore, points);
    return currentScore;
}

// Scores one right answer with a bonus for the streak that came before it, and returns the points
// given and the new streak. With 5 answers already in a row and 10 base points, the multiplier is
// 1.5 and the award is 15.
Scores::Award Scores::correctAnswer(std::int64_t basePoints) {
    // The multiplier uses the streak as it was before this answer, so it is read before the
    // increment.
    const std::int64_t before = currentStreak;
    currentStreak = saturatingAdd(currentStreak, 1);
    totalCorrect = saturatingAdd(totalCorrect, 1);
    // From times 1.0 on the first answer of a streak to times 2.0 from the eleventh on.
    const double multiplier = static_cast<double>(std::min<std::int64_t>(before, 10)) * 0.1 + 1.0;
    const double product = multiplier * static_cast<double>(basePoints);
    // The fraction is dropped: 5 base points at times 1.1 make 5.5 and award 5. The limit 9.2e18
    // lies just below 2^63, so the cast stays in range; a larger product becomes the extreme value
    // of its own sign.
    const auto points = std::isfinite(product) && std::fabs(product) < 9.2e18
                            ? static_cast<std::int64_t>(product)
                            : (product > 0 ? INT64_MAX : INT64_MIN);
    currentScore = saturatingAdd(currentScore, points);
    bestStreak = std::max(bestStreak, currentStreak);
    return {points, currentStreak};
}

void Scores::wrongAnswer() {
    currentStreak = 0;
    totalWrong = saturatingAdd(totalWrong, 1);
}

// Closes a game under its table key: counts it, ranks the current score and saves once for all of
// it.
Scores::GameEnd Scores::endGame(std::string_view key) {
    gamesPlayed = saturatingAdd(gamesPlayed, 1);
    // The record test must run before checkHighScore() inserts the row. Afterwards the table would
    // hold this very score, and nothing is greater than itself.
    const bool record = isNewRecord(key, currentScore);
    const auto rank = checkHighScore(key, currentScore);
    save();
    // isNewRecord() is also true for a key without a table, so a record counts only if the score
    // got a rank.
    return {currentScore, record && rank.has_value(), rank};
}

// A record must beat every row outright; a tie with the best is none. An empty table makes any
// positive score a record, while zero or less never is one.
bool Scores::isNewRecord(std::string_view key, std::int64_t score) const {
    if (score <= 0)
        return false;
    const auto table = highScores.find(std::string(key));
    if (table == highScores.end())
        return true;
    return std::all_of(table->second.begin(), table->second.end(),
                       [&](const Entry& e) { return score > e.score; });
}

// Inserts the score in its place and returns its rank counted from 1, or nothing if it does not
// enter the table. It changes memory only; endGame() does the saving. The row also takes the
// current streak, so it must run before resetCurrent().
std::optional<std::int64_t> Scores::checkHighScore(std::string_view key, std::int64_t score) {
    const auto found = highScores.find(std::string(key));
    if (found == highScores.end() || score <= 0)
        return std::nullopt;
    auto& table = found->second;
    // An equal score does not push out the last row.
    if (table.size() >= maxEntries && table.back().score >= score)
        return std::nullopt;
    const Entry entry{score, Dates::format(std::chrono::system_clock::now(), "yyyy-MM-dd HH:mm"),
                      currentStreak};
    // The first lower row marks the place, so an equal score goes behind the ones already there.
    // In 50, 40, 40, 30 a new 40 lands at index 3 and ranks 4th.
    const auto at = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.score < score; });
    // Worked out before the insert, which can reallocate the vector and invalidate the iterator.
    const auto position = at - table.begin();
    table.insert(at, entry);
    if (table.size() > maxEntries)
        table.resize(maxEntries);
    return position + 1;
}

bool Scores::save() {
    if (!canSave)
        return false;
    // Starting from the unknown entries and then setting the known keys keeps foreign data and
    // lets current values win.
    nlohmann::json d = unknown.is_object() ? unknown : nlohmann::json::object();
    d["version"] = 1;
    nlohmann::json tables = nlohmann::json::object();
    for (const auto& [key, rows] : highScores) {
        nlohmann::json list = nlohmann::json::array();
        // A braced list of pairs that each begin with a string becomes a JSON object, so each row
        // is stored as one object.
        for (const auto& row : rows)
            list.push_back({{"score", row.score}, {"date", row.date}, {"streak", row.streak}});
        tables[key] = std::move(list);
    }
    d["high_scores"] = std::move(tables);
    d["stats"] = {{"games_played", gamesPlayed},
                  {"total_correct", totalCorrect},
                  {"total_wrong", totalWrong},
                  {"best_streak", bestStreak}};
    return SafeJSON::save(d, path()).ok;
}

void Scores::load() {
    LoadResult result =
        SafeJSON::loadObject(path(), "Saved scores were in an unexpected format and were not used.");
    loadError = result.error;
    // Set even when nothing could be read, so that a later save() respects what the loader decided
    // about the file.
    canSave = result.canSave;
    if (!result.value)
        return;
    const nlohmann::json& d = *result.value;
    unknown = SafeJSON::unknownEntries(d, {"version", "high_scores", "stats"});

    if (const auto* tables = SafeJSON::member(d, "high_scores"); tables && tables->is_object()) {
        for (auto it = tables->begin(); it != tables->end(); ++it) {
            if (!it.value().is_array())
                continue;
            std::vector<Entry> rows;
            for (const auto& row : it.value()) {
                // A score is the whole part of any number that fits 64 bits;
                // anything else, text included, drops the row.
                const auto value = wholeScore(SafeJSON::member(row, "score"));
                if (!value)
                    continue;
                rows.push_back({*value, SafeJSON::asString(SafeJSON::member(row, "date")).value_or(""),
                                SafeJSON::asInt(SafeJSON::member(row, "streak")).value_or(0)});
            }
            // The file's order is not relied on. A stable sort keeps equal scores in their stored
            // order, and sorting before the cut makes sure the lowest rows are the ones dropped.
            std::stable_sort(rows.begin(), rows.end(),
                             [](const Entry& a, const Entry& b) { return a.score > b.score; });
            if (rows.size() > maxEntries)
                rows.resize(maxEntries);
            // Replaces one table at a time, so a known game that the file lacks keeps the table it
            // had.
            highScores[it.key()] = std::move(rows);
        }
    }

    const auto* stats = SafeJSON::member(d, "stats");
    // A total that is absent or not usable as an integer becomes 0 and does not affect the others.
    gamesPlayed = SafeJSON::asInt(SafeJSON::member(stats, "games_played")).value_or(0);
    totalCorrect = SafeJSON::asInt(SafeJSON::member(stats, "total_correct")).value_or(0);
    totalWrong = SafeJSON::asInt(SafeJSON::member(stats, "total_wrong")).value_or(0);
    bestStreak = SafeJSON::asInt(SafeJSON::member(stats, "best_streak")).value_or(0);
}

void Scores::clearAll() {
    for (auto key : knownGames)
        highScores[std::string(key)].clear();
    currentScore = 0;
    currentStreak = 0;
    bestStreak = 0;
    gamesPlayed = 0;
    totalCorrect = 0;
    totalWrong = 0;
    // Clearing is the user's explicit wish: it replaces even a file that failed to open.
    canSave = true;
    save();
}

// Lifetime share of right answers in percent: 3 right and 1 wrong give 75. The counts are added as
// doubles because two saturated integers would overflow, and no answers at all give 0 instead of a
// division by zero.
double Scores::accuracy() const {
    const double answered = static_cast<double>(totalCorrect) + static_cast<double>(totalWrong);
    return answered == 0 ? 0 : static_cast<double>(totalCorrect) / answered * 100;
}
