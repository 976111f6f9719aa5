#pragma once

// What the updater's tests build on: signed envelopes, scratch prefixes with
// small stand-in programs, hostile tarballs, and a listing of a whole tree.

#include "ScratchDir.h"
#include "platform/Crypto.h"
#include "update/AppUpdate.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace updatetest {

namespace fs = std::filesystem;

struct Signer {
    Crypto::KeyPair key = Crypto::newKeyPair();
    std::string publicB64() const { return Crypto::base64Encode(key.publicKey); }
    std::string envelope(const nlohmann::json& manifest) const {
        const std::string signature =
            Crypto::base64Encode(Crypto::sign(AppUpdate::canonical(manifest), key.secretKey));
        return nlohmann::json{{"manifest", manifest}, {"signature", signature}}.dump();
    }
};

// An environment variable set for a test and put back as it was afterwards.
class EnvironmentValue {
public:
    explicit EnvironmentValue(std::string name)
        : name_(std::move(name)) {
        if (const char* value = std::getenv(name_.c_str()))
            previous_ = value;
    }
    ~EnvironmentValue() {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;
    void set(const std::string& value) const { setenv(name_.c_str(), value.c_str(), 1); }

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// File operations for the swap that fail on purpose (AppUpdate::swapOps).
namespace failingOps {
inline int always(const std::string&, const std::string&) {
    return EIO;
}
// A file system that cannot exchange two folders.
inline int unsupported(const std::string&, const std::string&) {
    return EINVAL;
}
inline int renames = 0;
// Only the second rename fails: the running copy is moved aside, the new one not moved in.
inline int secondRename(const std::string& from, const std::string& to) {
    if (++renames == 2)
        return EIO;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
// Half-way through the swap: moved aside, then neither moved nor copied in.
inline void failHalfWay() {
    AppUpdate::swapOps.exchange = unsupported;
    AppUpdate::swapOps.rename = secondRename;
    AppUpdate::swapOps.copyTree = always;
    renames = 0;
}
} // namespace failingOps

inline void writeProgram(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    ScratchDir::write(path.string(), "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// An installed copy whose program prints its name and succeeds (also at --dump-keys).
inline fs::path makePrefix(const fs::path& prefix, const std::string& name) {
    writeProgram(prefix / "bin" / "tarvelo", "echo " + name);
    fs::create_directories(prefix / "share" / "tarvelo" / "data");
    ScratchDir::write((prefix / "share" / "tarvelo" / "data" / "which.txt").string(), name);
    fs::create_directories(prefix / "share" / "applications");
    fs::create_directories(prefix / "share" / "icons");
    return prefix;
}

// The build's own test programs, beside this test executable.
inline fs::path testBuild(const std::string& name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / "test-builds" / name;
}

// Every path under the folder, relative to it.
inline std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        out.insert(fs::relative(it->path(), root).string());
    return out;
}

// A gzip tarball written entry by entry, any entry a hostile archive might hold.
class Tarball {
public:
    explicit Tarball(const std::string& path)
        : out_(archive_write_new(), archive_write_free) {
        archive_write_set_format_pax(out_.get());
        archive_write_add_filter_gzip(out_.get());
        archive_write_open_filename(out_.get(), path.c_str());
    }
    ~Tarball() { close(); }

    Tarball& file(const std::string& name, const std::string& contents, int mode = 0644) {
        return add(name, AE_IFREG, mode, contents);
    }
    Tarball& folder(const std::string& name) { return add(name, AE_IFDIR, 0755); }
    Tarball& symlink(const std::string& name, const std::string& target) {
        return add(name, AE_IFLNK, 0777, {},
                   [&](archive_entry* e) { archive_entry_set_symlink(e, target.c_str()); });
    }
    Tarball& hardlink(const std::string& name, const std::string& target) {
        return add(name, AE_IFREG, 0644, {},
                   [&](archive_entry* e) { archive_entry_set_hardlink(e, target.c_str()); });
    }
    Tarball& special(const std::string& name, unsigned type) { return add(name, type, 0644); }
    Tarball& withCapabilities(const std::string& name) {
        return add(name, AE_IFREG, 0755, "x", [](archive_entry* e) {
            archive_entry_xattr_add_entry(e, "security.capability", "\x01\x00\x00\x02", 4);
        });
    }
    // The program and resources of an installed copy, under `top` ("" for the archive's top).
    Tarball& prefix(const std::string& top, const std::string& programBody) {
        const std::string at = top.empty() ? "" : top + "/";
        if (!top.empty())
            folder(top);
        folder(at + "bin").file(at + "bin/tarvelo", "#!/bin/sh\n" + programBody + "\n", 0755);
        return folder(at + "share").folder(at + "share/tarvelo").file(at + "share/tarvelo/which.txt", "new");
    }
    void close() {
        if (out_)
            archive_write_close(out_.get());
        out_.reset();
    }

private:
    template <class F = void (*)(archive_entry*)>
    Tarball& add(
        const std::string& name, unsigned type, int mode, const std::string& contents = {},
        F extra = [](archive_entry*) {}) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), type);
        archive_entry_set_perm(e.get(), static_cast<mode_t>(mode));
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(contents.size()));
        if (type == AE_IFCHR)
            archive_entry_set_rdev(e.get(), makedev(1, 3));
        extra(e.get());
        archive_write_header(out_.get(), e.get());
        if (!contents.empty())
            archive_write_data(out_.get(), contents.data(), contents.size());
        return *this;
    }

    std::unique_ptr<archive, decltype(&archive_write_free)> out_;
};

} // namespace updatetest
