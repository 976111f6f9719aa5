#pragma once

#include "games/GameEngine.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class WordData;
struct LookupResult;

// Word Chain: each word begins with the last letter of the word before, and
// the chain grows until the player gives up or ends it. Easy trusts the
// built-in lists alone; Medium and Hard send a word the lists do not know to
// the dictionary service, and only a verdict that it is not a word counts
// against the player. The last word can be defined aloud. Saved after every word.
class WordChainGame : public GameEngine {
public:
    static constexpr std::string_view startLetters = "abcdefghilmnoprstw";

    WordChainGame(std::string difficulty, Scores& scores, std::optional<char> startLetter = std::nullopt);

    std::vector<std::string> chain;
    std::set<std::string> chainSet;
    char letter = 's';
    bool checking = false;
    std::optional<std::string> definitionPending;
    const std::optional<char> startLetter;
    bool online = true;
    std::int64_t minLength = 3;

    std::int64_t chainLength() const { return static_cast<std::int64_t>(chain.size()); }
    std::string upper() const;
    std::string endPrefix() const;

    static std::string resumeLabel(const nlohmann::json& save);
    static std::string confirmText(const nlohmann::json& save);
    // The start letters a word of at least this length in the built-in lists begins with.
    static std::vector<char> availableStartLetters(std::int64_t minLength, WordData& data);

    void start() override;
    void submit(const std::string& text) override;
    bool supportsDefine() const override { return true; }
    bool supportsGiveUp() const override { return true; }
    void define() override;
    void repeatPrompt() override;
    void sayScore() override;
    void continueAfterCancel() override;
    std::string quitQuestion() const override { return "End game?"; }
    void endNow() override;
    void resumeRestored() override;
    std::string heading() const override;
    std::string puzzle() const override;
    std::string info() const override;
    std::string footer() const override;
    std::string inputLabel() const override { return "Your word"; }
    bool saves() const override { return true; }
    bool hasProgress() const override { return !chain.empty(); }
    nlohmann::json snapshotState() const override;
    void restoreState(const nlohmann::json& state) override;
    std::string savedMessage() const override;
    std::string scorePhrase() const override { return "Score"; }
    std::optional<std::int64_t> chainToRecord() const override { return chainLength(); }

private:
    void verdict(const std::string& word, GameHost::Verdict v);
    void defined(const std::string& word, const LookupResult& result);
    std::string words() const;
};
