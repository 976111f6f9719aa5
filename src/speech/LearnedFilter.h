#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

// Words that dictionary lookups found to be offensive, kept in
// learned_filter.json so that a word refused once stays refused in later runs.
// Safe to use from any thread.
class LearnedFilter {
public:
    static constexpr std::string_view format = "tarvelo-learned-filter";
    static constexpr std::string_view fileName = "learned_filter.json";

    static LearnedFilter& shared();
    static std::string path();

    // Reads the file once and feeds its single words to the content filter.
    void ensureLoaded();
    // Records a word with its usage labels; false when it is empty or already known.
    bool learn(std::string_view word, const std::vector<std::string>& labels,
               std::string_view source = "wiktionary");
    // Forgets what was read, so that the next use reads the file again; the file stays.
    void reset();

    // Run with each newly learned word, after the file has been written.
    void setOnLearned(std::function<void(const std::string&)> callback);

    // The entries as held in memory (a copy).
    nlohmann::json words() const;

    // Runs with the learned word just before its snapshot is written; tests
    // hold a write back here.
    void setBeforeWrite(std::function<void(const std::string&)> hook);

private:
    void write(const nlohmann::json& content, std::uint64_t snapshot);

    // Guards loaded_, words_, canSave_, snapshots_ and onLearned_. Taken before
    // the content filter's own lock, never after it.
    mutable std::mutex lock_;
    bool loaded_ = false;
    nlohmann::json words_ = nlohmann::json::object();
    // False while the file failed to open at load: it is then never rewritten.
    bool canSave_ = true;
    std::uint64_t snapshots_ = 0;
    std::function<void(const std::string&)> onLearned_;
    std::function<void(const std::string&)> beforeWrite_;

    // Writes happen outside lock_, one at a time, and a snapshot older than
    // the last one written is dropped instead of written.
    std::mutex writeLock_;
    std::uint64_t written_ = 0;
};
