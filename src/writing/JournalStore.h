#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one owner of the user's journal: the entries file, read and repaired as
// a list of records, and the editor's draft file. Every change writes the
// whole list back; a failed write never loses text (a failed create keeps the
// entry in memory, a failed update keeps the change, a failed delete puts the
// entry back). Both files are the user's own writing and readable by the user
// alone. The store speaks nothing: it keeps sentences its callers say.
// Main thread only.
class JournalStore {
public:
    // One entry, kept as the record read from the file so that keys this
    // program does not know are written back unchanged.
    struct Entry {
        nlohmann::json raw = nlohmann::json::object();

        std::int64_t id() const;
        std::string title() const;
        std::string content() const;
        std::string created() const;
        std::string timestamp() const;
        std::int64_t wordCount() const;
        // The created text up to " at ": the date without the time.
        std::string datePart() const;
    };

    // What the editor had not saved yet.
    struct Draft {
        std::string title;
        std::string content;
        std::optional<std::int64_t> entryID;
    };

    static constexpr std::string_view untitled = "Untitled entry";
    static constexpr std::string_view couldNotOpen =
        "Your journal file could not be opened, so nothing new can be saved yet. Your existing entries have "
        "not been changed.";
    static constexpr std::string_view writeFailed =
        "Your entry could not be saved. The journal file may be read-only, in use by another program, or the "
        "disk may be full. Your writing is still here, so you can try saving again.";

    // The user's own writing has a limit of its own: 64 MB is some ten
    // million words, a thousand words a day for 27 years, and still reads in
    // a few seconds. A larger file is kept aside like a damaged one.
    static constexpr std::size_t sizeLimit = std::size_t(64) << 20;
    // Up to this size the file is read on the spot (a few milliseconds); a
    // larger one is read on a worker while the user hears that it opens.
    static constexpr std::size_t quickReadSize = std::size_t(1) << 20;

    // Which version of the file the entries in memory came from.
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    // What a load reads: built on any thread, taken in by apply() on the main thread.
    struct Contents {
        std::vector<Entry> entries;
        std::optional<std::string> loadError;
        bool canSave = true;
        std::int64_t nextID = 1;
        FileStamp stamp;
    };

    static JournalStore& shared();

    std::vector<Entry> entries; // in file order, new entries last
    std::optional<std::string> loadError;
    bool canSave = true;
    std::int64_t nextID = 1;
    bool failWrites = false; // every journal write fails (a switch for tests)
    bool loaded = false;

    void ensureLoaded();
    // Reads the file afresh; what was only in memory is dropped.
    void load();
    // Touches nothing but the file: safe on a worker thread.
    static Contents read(const std::string& file);
    void apply(Contents contents);
    static FileStamp stampOf(const std::string& file);
    // Loaded, and the file is as it was then (or as this store last wrote it).
    bool isCurrent() const;
    // Whether reading the file now would keep the main thread waiting.
    bool slowToRead() const;
    // Writes every entry; false when nothing was written.
    bool save();
    std::string saveErrorMessage() const;

    // None when the write failed; the entry then stays in memory with its id.
    std::optional<Entry> create(const std::string& title, const std::string& content);
    // A blank or absent title keeps the old one.
    bool update(std::int64_t id, const std::string& content, const std::optional<std::string>& title);
    bool remove(std::int64_t id);
    std::optional<Entry> entry(std::int64_t id) const;
    // Newest first.
    std::vector<Entry> all() const;
    std::vector<Entry> recent(std::size_t limit) const;

    bool saveDraft(const std::string& title, const std::string& content, std::optional<std::int64_t> entryID,
                   bool durable = true);
    // A draft file that could not be used (unreadable, damaged or far too
    // large) reads as no draft; problem, when given, then gets the sentence
    // that says which file and why.
    std::optional<Draft> loadDraft(std::optional<std::string>* problem = nullptr) const;
    // A draft file that cannot be read is the user's and is left as it is.
    void clearDraft() const;

    // The quick note's own draft: what the panel held when the program last
    // stopped without saving or discarding it (title and message as typed).
    bool saveQuickNoteDraft(const std::string& title, const std::string& content,
                            std::optional<std::int64_t> entryID);
    std::optional<Draft> loadQuickNoteDraft(std::optional<std::string>* problem = nullptr) const;
    void clearQuickNoteDraft() const;

    std::string path() const;
    std::string draftPath() const;
    std::string quickNoteDraftPath() const;
    static constexpr std::string_view quickNoteDraftFile = "quick_note_draft.json";

    // "March 05, 2024 at 02:15 PM".
    static std::string stamp(std::chrono::system_clock::time_point date);
    // Runs of characters that are not white space.
    static std::int64_t words(std::string_view text);
    // Empty once spaces and tabs are gone from both ends (line breaks are not blank).
    static bool isBlankTitle(std::string_view title);

private:
    static std::vector<Entry> normalise(nlohmann::json&& list, std::optional<std::string>& loadError);
    static bool writeDraft(const std::string& file, const std::string& title, const std::string& content,
                           std::optional<std::int64_t> entryID, bool durable);
    // The record of a draft file; none when it is missing, damaged or not an object.
    static std::optional<Draft> readDraft(const std::string& file, std::optional<std::string>* problem);

    FileStamp stamp_;
};
