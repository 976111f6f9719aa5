/*
 * Reads a gzip-compressed tar through one libarchive object and writes it to disk through a
 * second, checking each entry in between. For each header, extract cleans the name with
 * relativeName, asks refusal about links, types and special bits, counts against the limits, then
 * moves the path under the destination and copies the data. The first problem ends the run with
 * its message, and entries written earlier stay on disk. linkStaysInside judges the text alone and
 * never looks at the file system.
 */
#include "platform/TarExtract.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace TarExtract {

namespace {

// Empty parts are kept, so callers skip them: "a//b/" gives "a", "", "b", "". Even an empty path
// gives one empty part, which is why linkStaysInside can always drop the last one.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        out.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::string problemOf(archive* a, const std::string& what) {
    const char* detail = archive_error_string(a);
    return detail ? what + ": " + detail : what;
}

bool hasCapabilities(archive_entry* entry) {
    // The reset also rewinds the iterator, so it has to come before the first
    // archive_entry_xattr_next.
    if (archive_entry_xattr_reset(entry) == 0)
        return false;
    const char* name = nullptr;
    const void* value = nullptr;
    std::size_t size = 0;
    while (archive_entry_xattr_next(entry, &name, &value, &size) == ARCHIVE_OK)
        if (name && std::strcmp(name, "security.capability") == 0)
            return true;
    return false;
}

// What is wrong with the entry, or none when it may be written.
std::optional<std::string> refusal(archive_entry* entry, const std::string& name,
                                   const std::string& relative) {
    // A hard link is known by its link name, not by a file type, so the switch below has no case
    // for it.
    if (archive_entry_hardlink(entry))
        return "hard link " + name;
    const mode_t mode = archive_entry_mode(entry);
    if (mode & (S_ISUID | S_ISGID))
        return "set-id bit on " + name;
    if (hasCapabilities(entry))
        return "file capabilities on " + name;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return std::nullopt;
    case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        // The cleaned name matters here: in "./l" the "." would count as a folder and let a target
        // climb one level too high.
        if (!target || !linkStaysInside(relative, target))
            return "link leaving the folder " + name;
        return std::nullopt;
    }
    default:
        return "device, FIFO or socket " + name;
    }
}

} // namespace

std::optional<std::string> relativeName(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    std::string out;
    // "./a//b/" becomes "a/b", and "./" becomes an empty string, which extract takes as the top
    // folder.
    for (const std::string& part : components(name)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

bool linkStaysInside(const std::string& link, const std::string& target) {
    if (target.empty() || target.front() == '/')
        return false;
    // What remains after the pop is the link's folder, one element per level. For "a/b/l" that is
    // two, so "../../x" passes, "../../../x" fails on the empty vector, and "x/../y" fails because
    // a name came before the "..".
    std::vector<std::string> where = components(link);
    where.pop_back(); // the link's own name: its target is read from its folder
    // ".." only at the start: after a name that may itself be a link, ".." would
    // climb from wherever that link leads, which a check of the text cannot know.
    bool climbing = true;
    for (const std::string& part : components(target)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!climbing || where.empty())
                return false;
            where.pop_back();
        } else {
            climbing = false;
        }
    }
    return true;
}

std::optional<std::string> extract(const std::string& archivePath, const std::string& destination,
                                   const Limits& limits) {
    // Both handles free themselves, so every early return below releases them.
    Reader in(archive_read_new(), archive_read_free);
    Writer out(archive_write_disk_new(), archive_write_free);
    if (!in || !out)
        return "out of memory";
    // Format and filter have to be enabled before the archive is opened.
    archive_read_support_format_tar(in.get());
    // Only a filter built into the library: one that needs an outside program is refused.
    if (archive_read_support_filter_gzip(in.get()) != ARCHIVE_OK)
        return "this system's libarchive reads gzip only through an outside program";
    // Checked above already; these make the library refuse the same things on its own.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_filename(in.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        return problemOf(in.get(), "not a readable archive");

    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(in.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        // A warning still delivers a usable entry; anything worse ends the run.
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN)
            return problemOf(in.get(), "damaged archive");
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        const auto relative = relativeName(name);
        if (!relative)
            return "name outside the folder: " + name;
        if (auto why = refusal(entry, name, *relative))
            return *why;
        // The top folder counts too, since this comes before it is skipped. Exactly maxEntries
        // entries pass; the next one is refused.
        if (++entries > limits.maxEntries)
            return "more than " + std::to_string(limits.maxEntries) + " entries";
        if (relative->empty())
            continue; // the archive's top folder is the destination itself
        if (archive_entry_filetype(entry) == AE_IFREG) {
            const la_int64_t size = archive_entry_size(entry);
            // Adds the size the header declares, before any of this file is written, so the file
            // that would pass the limit is not even created.
            bytes += size > 0 ? static_cast<std::uint64_t>(size) : 0;
            if (bytes > limits.maxBytes)
                return "more than " + std::to_string(limits.maxBytes) + " bytes";
        }

        const std::string target = destination + "/" + *relative;
        archive_entry_set_pathname(entry, target.c_str());
        // 0777 becomes 0755 and 0664 becomes 0644.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        // libarchive's codes fall as they get worse, so "below ARCHIVE_WARN" means a real failure
        // and mere warnings pass.
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
            return problemOf(out.get(), "cannot write " + name);
        if (archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            int r = ARCHIVE_OK;
            // Each block is written at its own offset, because a sparse file's blocks need not
            // follow one another.
            while ((r = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK)
                if (archive_write_data_block(out.get(), block, size, offset) < ARCHIVE_WARN)
                    return problemOf(out.get(), "cannot write " + name);
            // The loop stops on any code but ARCHIVE_OK; only ARCHIVE_EOF means the whole content
            // arrived.
            if (r != ARCHIVE_EOF)
                return problemOf(in.get(), "damaged archive at " + name);
        }
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN)
            return problemOf(out.get(), "cannot finish " + name);
    }
    // The library sets the times of folders only on closing, as files written into them would
    // change these again, so this step can still fail after the last entry.
    if (archive_write_close(out.get()) < ARCHIVE_WARN)
        return problemOf(out.get(), "cannot finish writing");
    return std::nullopt;
}

} // namespace TarExtract
