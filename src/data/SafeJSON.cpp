#include "data/SafeJSON.h"

#include "data/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace SafeJSON {

namespace {

std::string lastComponent(const std::string& path) {
    return fs::path(path).filename().string();
}

std::string couldNotOpen(const std::string& name) {
    return name + " could not be opened, so nothing new will be saved to it this time.";
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Some editors save "Unicode" text as UTF-16 or UTF-32 with a byte order mark.
// The text comes back as UTF-8 without the mark; bytes that are not whole,
// valid code units give nullopt (the file counts as damaged). Text without a
// wide byte order mark is returned as it is.
std::optional<std::string> asUTF8(std::string_view bytes) {
    auto unit = [&](std::size_t at, int width, bool big) {
        char32_t value = 0;
        for (int i = 0; i < width; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
            value |= static_cast<char32_t>(byte) << (8 * (big ? width - 1 - i : i));
        }
        return value;
    };
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    int width = 0;
    bool big = false;
    if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4))
        width = 4;
    else if (bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
        width = 4, big = true;
    else if (bytes.substr(0, 2) == "\xFF\xFE")
        width = 2;
    else if (bytes.substr(0, 2) == "\xFE\xFF")
        width = 2, big = true;
    if (width == 0) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        return std::string(bytes);
    }
    if (bytes.size() % static_cast<std::size_t>(width) != 0)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = static_cast<std::size_t>(width); at < bytes.size();
         at += static_cast<std::size_t>(width)) {
        char32_t c = unit(at, width, big);
        if (width == 2 && c >= 0xD800 && c <= 0xDBFF) {
            at += 2;
            if (at >= bytes.size())
                return std::nullopt;
            const char32_t low = unit(at, 2, big);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return std::nullopt;
        }
        Unicode::appendUTF8(out, c);
    }
    return out;
}

std::string failure(const std::string& path, int error) {
    const fs::path p(path);
    std::string folder = p.parent_path().filename().string();
    if (folder.empty())
        folder = p.parent_path().string();
    return "The file " + p.filename().string() + " could not be saved in the folder " + folder + " (" +
           std::strerror(error) + ").";
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Strict decimal integer: an optional sign, then digits only.
std::optional<std::int64_t> decimalInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size() || static_cast<double>(magnitude) > largest)
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

// A floating-point text read as a whole, the same in every locale.
std::optional<double> floatingText(std::string_view s) {
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

bool withinBound(double d) {
    return std::isfinite(d) && std::fabs(d) <= largest;
}

std::optional<double> numberOf(const nlohmann::json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const auto i = v.get<std::int64_t>();
        if (i > static_cast<std::int64_t>(largest) || i < -static_cast<std::int64_t>(largest))
            return std::nullopt;
        return static_cast<double>(i);
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(largest))
            return std::nullopt;
        return static_cast<double>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return withinBound(d) ? std::optional<double>(d) : std::nullopt;
    }
    return std::nullopt;
}

// Moves the file aside and names the copy after the sentence, when there is one.
std::string keptAside(const std::string& path, std::string sentence) {
    if (auto copy = moveAside(path))
        sentence += " A copy was saved as " + lastComponent(*copy) + ".";
    return sentence;
}

} // namespace

bool nestedTooDeeply(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool cannotBeRead(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

Read readFile(const std::string& path, std::string& bytes, std::size_t limit) {
    bytes.clear();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? Read::missing : Read::unreadable;
    // Non-blocking, so a pipe left in the file's place cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A link whose file is gone holds nothing of the user's: saving
        // replaces the link with a real file.
        if (S_ISLNK(st.st_mode) && (errno == ENOENT || errno == ENOTDIR))
            return Read::missing;
        return Read::unreadable;
    }
    Read result = Read::ok;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = Read::unreadable;
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        // Not a byte of it is read: the size alone says it is none of ours.
        result = Read::tooLarge;
    } else {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, static_cast<size_t>(n));
                // A file that grows while it is read stops being read at the limit.
                if (bytes.size() > limit) {
                    result = Read::tooLarge;
                    break;
                }
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                result = Read::unreadable;
                break;
            }
        }
    }
    ::close(fd);
    if (result != Read::ok)
        std::string().swap(bytes);
    return result;
}

std::string tooLargeSentence(const std::string& name, std::size_t limit) {
    return name + " was larger than " + std::to_string(limit >> 20) +
           " MB, far more than Tarvelo ever writes, so it was not read.";
}

std::optional<nlohmann::json> parse(std::string_view text) {
    // The parser itself keeps no stack of its own, but everything that later
    // walks the value does: the depth is checked before anything is built.
    if (nestedTooDeeply(text))
        return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

LoadResult load(const std::string& path, std::size_t limit) {
    const std::string name = lastComponent(path);
    std::string bytes;
    switch (readFile(path, bytes, limit)) {
    case Read::missing:
        return {std::nullopt, std::nullopt, true};
    case Read::unreadable:
        return {std::nullopt, couldNotOpen(name), false};
    case Read::tooLarge:
        // Kept aside like a damaged file, so the next save loses nothing.
        return {std::nullopt, keptAside(path, tooLargeSentence(name, limit)), true};
    case Read::ok:
        break;
    }
    if (const auto text = asUTF8(bytes))
        if (auto parsed = parse(*text))
            return {std::move(*parsed), std::nullopt, true};
    return {std::nullopt, keptAside(path, name + " was damaged and could not be read."), true};
}

LoadResult loadObject(const std::string& path, std::optional<std::string> notAnObject, std::size_t limit) {
    LoadResult result = load(path, limit);
    if (result.value && !result.value->is_object()) {
        result.value.reset();
        // The next save replaces the file: its bytes are kept aside first, as
        // for a damaged file, and the user is told where.
        result.error =
            keptAside(path, notAnObject.value_or(lastComponent(path) +
                                                 " was in an unexpected format and was not used."));
    }
    return result;
}

std::optional<std::string> moveAside(const std::string& path) {
    for (int n = 1; n <= 99; ++n) {
        const std::string candidate = path + ".corrupt-" + std::to_string(n);
        if (exists(candidate))
            continue;
        // Never replace a copy that appeared since we looked.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::nullopt;
        // A file system without that flag: the check above has to do.
        if (::rename(path.c_str(), candidate.c_str()) == 0)
            return candidate;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> removeLeftovers(const std::string& folder, const std::vector<std::string>& names) {
    const auto isOurs = [&](const std::string& entry) {
        for (const std::string& name : names) {
            if (entry == name + ".tmp")
                return true;
            // What mkostemp makes of ".<name>.XXXXXX".
            const std::string lead = "." + name + ".";
            if (entry.size() == lead.size() + 6 && entry.starts_with(lead) &&
                std::all_of(entry.end() - 6, entry.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                }))
                return true;
        }
        return false;
    };
    std::vector<std::string> removed;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!isOurs(entry))
            continue;
        struct stat st {};
        // Never through a link, never a folder, never another user's file.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(it->path().c_str()) == 0)
            removed.push_back(entry);
    }
    return removed;
}

std::optional<std::string> serialise(const nlohmann::json& value) {
    try {
        return value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

SaveResult save(const nlohmann::json& value, const std::string& path, SaveOptions options) {
    const auto text = serialise(value);
    if (!text)
        return {false, "The file " + fs::path(path).filename().string() +
                           " could not be saved because it holds text that "
                           "is not valid Unicode."};
    return saveText(*text, path, options);
}

SaveResult saveText(std::string_view text, const std::string& path, SaveOptions options) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return {false, "The folder " + folder.string() + " could not be created (" + ec.message() + ")."};

    // The rename below would replace a file whatever its permissions say; one
    // we cannot read (left by another user, or by Tarvelo run as root) is the
    // user's and stays as it is.
    if (cannotBeRead(path))
        return {false, couldNotOpen(target.filename().string())};

    // Write beside the target and rename over it: a reader (or a crash) sees
    // either the old complete file or the new one, never half of one. The
    // temporary file is made for the user alone, so every file we write is
    // (an older file of another mode becomes so at its next save).
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return {false, failure(path, errno)};
    if (!writeAll(fd, text) || (options.durable && ::fsync(fd) != 0)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return {false, failure(path, error)};
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return {false, failure(path, error)};
    }
    if (!options.durable)
        return {true, std::nullopt};
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {true, std::nullopt};
}

std::optional<std::int64_t> asInt(const nlohmann::json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        if (numberOf(*value))
            return value->is_number_unsigned() ? static_cast<std::int64_t>(value->get<std::uint64_t>())
                                               : value->get<std::int64_t>();
        return std::nullopt;
    }
    if (value->is_number_float()) {
        if (auto d = numberOf(*value))
            return static_cast<std::int64_t>(std::trunc(*d));
        return std::nullopt;
    }
    if (!value->is_string())
        return std::nullopt;
    const std::string trimmed = Unicode::trimSpaces(value->get_ref<const std::string&>());
    if (auto i = decimalInteger(trimmed))
        return i;
    if (auto d = floatingText(trimmed); d && withinBound(*d))
        return static_cast<std::int64_t>(std::trunc(*d));
    return std::nullopt;
}

std::optional<double> asDouble(const nlohmann::json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return numberOf(*value);
    if (!value->is_string())
        return std::nullopt;
    const std::string trimmed = Unicode::trimSpaces(value->get_ref<const std::string&>());
    if (auto d = floatingText(trimmed); d && withinBound(*d))
        return d;
    return std::nullopt;
}

std::optional<bool> asBool(const nlohmann::json* value) {
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::string> asString(const nlohmann::json* value) {
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::vector<std::string> stringList(const nlohmann::json* value) {
    std::vector<std::string> out;
    if (!value || !value->is_array())
        return out;
    for (const auto& element : *value) {
        if (element.is_string())
            out.push_back(element.get<std::string>());
    }
    return out;
}

const nlohmann::json* arrayOfObjects(const nlohmann::json* value) {
    if (!value || !value->is_array())
        return nullptr;
    for (const auto& element : *value)
        if (!element.is_object())
            return nullptr;
    return value;
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

nlohmann::json unknownEntries(const nlohmann::json& object, const std::vector<std::string_view>& known) {
    nlohmann::json out = nlohmann::json::object();
    if (!object.is_object())
        return out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            out[it.key()] = it.value();
    }
    return out;
}

} // namespace SafeJSON
