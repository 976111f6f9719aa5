#include "writing/JournalStore.h"

#include "data/Dates.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

using nlohmann::json;

namespace {

const json* field(const json& record, std::string_view key) {
    return SafeJSON::member(record, key);
}

std::optional<std::string> text(const json& record, std::string_view key) {
    return SafeJSON::asString(field(record, key));
}

// A JSON number that is a whole number a 64-bit id can hold exactly; booleans are not numbers here.
std::optional<std::int64_t> wholeNumber(const json* value) {
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return SafeJSON::asInt(value);
    const double d = value->get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > SafeJSON::largest)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// The text form of a content value that is not a string.
std::string textForm(const json& value) {
    return value.is_null() ? std::string() : value.dump();
}

std::string lastComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A journal file the user marked read-only is left as it is: the atomic
// replacement would otherwise write over it regardless.
bool markedReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// The draft is written with room to spare, so that on a full disk (or in a
// folder that no longer takes new files) it can still be rewritten in place.
std::string withReserve(std::string text) {
    const std::size_t wanted = std::max(text.size() + 2048, text.size() + text.size() / 4);
    const std::size_t size = (wanted + 4095) / 4096 * 4096;
    text += '\n';
    text.append(size - text.size(), ' ');
    return text;
}

// Rewrites an existing file within its present length: no new disk space is
// needed. JSON allows the trailing spaces that fill the rest.
bool overwriteInPlace(const std::string& path, const std::string& text, bool durable) {
    // Opened for reading too: a draft we may not read is never written over.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > text.size();
    if (ok) {
        std::string bytes = text;
        bytes += '\n';
        bytes.append(static_cast<std::size_t>(st.st_size) - bytes.size(), ' ');
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n =
                ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<std::size_t>(n);
        }
        if (ok && durable)
            ok = ::fdatasync(fd) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

// --- Entry ---------------------------------------------------------------------

std::int64_t JournalStore::Entry::id() const {
    return wholeNumber(field(raw, "id")).value_or(0);
}

std::string JournalStore::Entry::title() const {
    return text(raw, "title").value_or(std::string(untitled));
}

std::string JournalStore::Entry::content() const {
    return text(raw, "content").value_or(std::string());
}

std::string JournalStore::Entry::created() const {
    return text(raw, "created").value_or("Unknown date");
}

std::string JournalStore::Entry::timestamp() const {
    return text(raw, "timestamp").value_or(std::string());
}

std::int64_t JournalStore::Entry::wordCount() const {
    const json* count = field(raw, "word_count");
    if (count && count->is_number_integer())
        return SafeJSON::asInt(count).value_or(0);
    return words(content());
}

std::string JournalStore::Entry::datePart() const {
    const std::string c = created();
    const auto at = c.find(" at ");
    return at == std::string::npos ? c : c.substr(0, at);
}

// --- The store -----------------------------------------------------------------

JournalStore& JournalStore::shared() {
    static JournalStore store;
    return store;
}

std::string JournalStore::path() const {
    return Paths::file(Paths::journalFile);
}

std::string JournalStore::draftPath() const {
    return Paths::file(Paths::draftFile);
}

std::string JournalStore::quickNoteDraftPath() const {
    return Paths::file(quickNoteDraftFile);
}

void JournalStore::ensureLoaded() {
    if (!loaded)
        load();
}

void JournalStore::load() {
    apply(read(path()));
}

JournalStore::FileStamp JournalStore::stampOf(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {};
    return {true,
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

bool JournalStore::isCurrent() const {
    return loaded && stampOf(path()) == stamp_;
}

bool JournalStore::slowToRead() const {
    const FileStamp now = stampOf(path());
    return now.exists && now.size > quickReadSize;
}

JournalStore::Contents JournalStore::read(const std::string& file) {
    Contents out;
    // Taken before reading: a change made meanwhile then reads as a change next time.
    out.stamp = stampOf(file);
    LoadResult result = SafeJSON::load(file, sizeLimit);
    json list = json::array();
    if (result.error) {
        if (result.error->find("could not be opened") != std::string::npos)
            out.loadError = std::string(couldNotOpen);
        else
            out.loadError = *result.error;
        out.canSave = result.canSave;
    } else if (result.value && !result.value->is_array()) {
        const auto copy = SafeJSON::moveAside(file);
        std::string sentence = "Your journal file was not in a format I could read.";
        if (copy)
            sentence += " A copy was saved as " + lastComponent(*copy) + ".";
        out.loadError = sentence;
        out.canSave = copy.has_value();
    } else if (result.value) {
        list = std::move(*result.value);
    }
    // A file moved aside, or left where it could not be read: what is there now is what was read.
    if (out.loadError)
        out.stamp = stampOf(file);

    out.entries = normalise(std::move(list), out.loadError);
    std::int64_t highest = 0;
    for (const auto& e : out.entries)
        highest = std::max(highest, e.id());
    out.nextID = highest + 1;
    return out;
}

void JournalStore::apply(Contents contents) {
    loaded = true;
    entries = std::move(contents.entries);
    loadError = std::move(contents.loadError);
    canSave = contents.canSave;
    nextID = contents.nextID;
    stamp_ = contents.stamp;
}

std::vector<JournalStore::Entry> JournalStore::normalise(json&& list, std::optional<std::string>& loadError) {
    std::vector<Entry> out;
    out.reserve(list.size());
    std::int64_t repaired = 0;
    for (auto& element : list) {
        if (!element.is_object()) {
            ++repaired;
            continue;
        }
        json record = std::move(element);
        if (const json* content = field(record, "content"); !content || !content->is_string())
            record["content"] = content ? textForm(*content) : std::string();
        if (const auto title = text(record, "title"); !title || isBlankTitle(*title)) {
            record["title"] = std::string(untitled);
            ++repaired;
        }
        if (!record.contains("timestamp"))
            record["timestamp"] = "";
        if (!record.contains("created"))
            record["created"] = "Unknown date";
        if (const auto count = wholeNumber(field(record, "word_count")))
            record["word_count"] = *count;
        else
            record["word_count"] = words(record["content"].get<std::string>());
        out.push_back(Entry{std::move(record)});
    }

    const auto validID = [](const json& record) -> std::optional<std::int64_t> {
        const auto id = wholeNumber(field(record, "id"));
        return id && *id >= 1 ? id : std::nullopt;
    };
    std::int64_t highest = 0;
    for (const auto& e : out)
        highest = std::max(highest, validID(e.raw).value_or(0));
    // The first holder of an id keeps it; every other entry gets a fresh number above them all.
    std::set<std::int64_t> used;
    std::int64_t handedOut = highest;
    for (auto& e : out) {
        const auto id = validID(e.raw);
        if (id && !used.contains(*id)) {
            e.raw["id"] = *id;
            used.insert(*id);
            continue;
        }
        do
            ++handedOut;
        while (used.contains(handedOut));
        e.raw["id"] = handedOut;
        used.insert(handedOut);
    }

    if (repaired > 0 && !loadError)
        loadError = std::to_string(repaired) +
                    " journal entries were incomplete and have been repaired as best I could.";
    return out;
}

bool JournalStore::save() {
    if (!canSave || failWrites)
        return false;
    const std::string file = path();
    if (markedReadOnly(file))
        return false;
    json list = json::array();
    for (const auto& e : entries)
        list.push_back(e.raw);
    if (!SafeJSON::save(list, file).ok)
        return false;
    // Our own write is no reason to read the file again.
    stamp_ = stampOf(file);
    return true;
}

std::string JournalStore::saveErrorMessage() const {
    return std::string(canSave ? writeFailed : couldNotOpen);
}

std::optional<JournalStore::Entry> JournalStore::create(const std::string& title,
                                                        const std::string& content) {
    const auto now = std::chrono::system_clock::now();
    Entry e;
    e.raw = json{{"id", nextID},
                 {"title", title},
                 {"content", content},
                 {"created", stamp(now)},
                 {"timestamp", Dates::localStamp(now)},
                 {"word_count", words(content)}};
    entries.push_back(e);
    ++nextID;
    if (!save())
        return std::nullopt;
    return e;
}

bool JournalStore::update(std::int64_t id, const std::string& content,
                          const std::optional<std::string>& title) {
    auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id() == id; });
    if (it == entries.end())
        return false;
    it->raw["content"] = content;
    if (title && !isBlankTitle(*title))
        it->raw["title"] = *title;
    it->raw["modified"] = stamp(std::chrono::system_clock::now());
    it->raw["word_count"] = words(content);
    return save();
}

bool JournalStore::remove(std::int64_t id) {
    auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id() == id; });
    if (it == entries.end())
        return false;
    const auto position = it - entries.begin();
    Entry removed = std::move(*it);
    entries.erase(it);
    if (save())
        return true;
    entries.insert(entries.begin() + position, std::move(removed));
    return false;
}

std::optional<JournalStore::Entry> JournalStore::entry(std::int64_t id) const {
    for (const auto& e : entries)
        if (e.id() == id)
            return e;
    return std::nullopt;
}

std::vector<JournalStore::Entry> JournalStore::all() const {
    std::vector<Entry> sorted = entries;
    // Byte order of UTF-8 is code-point order, so the fixed-width stamps sort by time.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.timestamp() > b.timestamp(); });
    return sorted;
}

std::vector<JournalStore::Entry> JournalStore::recent(std::size_t limit) const {
    std::vector<Entry> sorted = all();
    if (sorted.size() > limit)
        sorted.resize(limit);
    return sorted;
}

// --- The draft -------------------------------------------------------------------

bool JournalStore::writeDraft(const std::string& file, const std::string& title, const std::string& content,
                              std::optional<std::int64_t> entryID, bool durable) {
    const json record{{"title", title},
                      {"content", content},
                      {"saved_at", Dates::localStamp()},
                      {"entry_id", entryID ? json(*entryID) : json(nullptr)}};
    const auto text = SafeJSON::serialise(record);
    if (!text)
        return false;
    if (SafeJSON::saveText(withReserve(*text), file, {.durable = durable}).ok)
        return true;
    return overwriteInPlace(file, *text, durable);
}

std::optional<JournalStore::Draft> JournalStore::readDraft(const std::string& file,
                                                           std::optional<std::string>* problem) {
    const LoadResult result = SafeJSON::load(file);
    if (problem)
        *problem = result.error;
    if (!result.value || !result.value->is_object())
        return std::nullopt;
    const json& record = *result.value;
    Draft draft;
    draft.title = text(record, "title").value_or(std::string());
    draft.content = text(record, "content").value_or(std::string());
    draft.entryID = SafeJSON::asInt(field(record, "entry_id"));
    return draft;
}

bool JournalStore::saveDraft(const std::string& title, const std::string& content,
                             std::optional<std::int64_t> entryID, bool durable) {
    return writeDraft(draftPath(), title, content, entryID, durable);
}

std::optional<JournalStore::Draft> JournalStore::loadDraft(std::optional<std::string>* problem) const {
    auto draft = readDraft(draftPath(), problem);
    if (!draft || Unicode::trimWhitespace(draft->content).empty())
        return std::nullopt;
    if (draft->title.empty())
        draft->title = "Untitled";
    return draft;
}

bool JournalStore::saveQuickNoteDraft(const std::string& title, const std::string& content,
                                      std::optional<std::int64_t> entryID) {
    return writeDraft(quickNoteDraftPath(), title, content, entryID, false);
}

std::optional<JournalStore::Draft>
JournalStore::loadQuickNoteDraft(std::optional<std::string>* problem) const {
    auto draft = readDraft(quickNoteDraftPath(), problem);
    if (!draft ||
        (Unicode::trimWhitespace(draft->title).empty() && Unicode::trimWhitespace(draft->content).empty()))
        return std::nullopt;
    return draft;
}

void JournalStore::clearQuickNoteDraft() const {
    if (!SafeJSON::cannotBeRead(quickNoteDraftPath()))
        ::unlink(quickNoteDraftPath().c_str());
}

void JournalStore::clearDraft() const {
    if (!SafeJSON::cannotBeRead(draftPath()))
        ::unlink(draftPath().c_str());
}

// --- Texts -----------------------------------------------------------------------

std::string JournalStore::stamp(std::chrono::system_clock::time_point date) {
    return Dates::format(date, "MMMM dd, yyyy 'at' hh:mm a");
}

std::int64_t JournalStore::words(std::string_view text) {
    std::int64_t count = 0;
    bool inWord = false;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // A malformed byte counts as part of a word rather than as a gap.
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

bool JournalStore::isBlankTitle(std::string_view title) {
    return Unicode::trimSpaces(title).empty();
}
