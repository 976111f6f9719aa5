/*
 * Finds the installed copy that is running, unpacks a new one into a staging folder, tests that it
 * starts, and swaps it in. An installation is handled as a prefix folder with bin and share
 * inside. unpack returns the prefix of a tested copy, which replace then puts at the target, and
 * relaunch leaves a program path for takeRelaunch to collect. A swap can leave the old copy beside
 * the target until cleanLeftovers removes it. cleanLeftovers also deletes the staging folder, so
 * it must not run between unpack and replace.
 */
#include "data/Paths.h"
#include "platform/Subprocess.h"
#include "platform/TarExtract.h"
#include "update/AppUpdate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace AppUpdate {

namespace {

constexpr std::string_view programName = "tarvelo";
// How long the new program may take to print its key map before the swap.
constexpr double startCheckSeconds = 10.0;

// symlink_status does not follow links, so a link to a directory is refused; a path that cannot be
// read gives false too.
bool isRealDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// For /opt/tarvelo/bin/tarvelo the prefix is /opt/tarvelo. A program run from another layout, such
// as a build folder, has no prefix.
std::optional<std::string> detectPrefix() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.filename() != programName || exe.parent_path().filename() != "bin")
        return std::nullopt;
    const fs::path prefix = exe.parent_path().parent_path();
    if (!isRealDirectory(prefix / "share" / "tarvelo"))
        return std::nullopt;
    return prefix.string();
}

// Only the names in `allowed` (or anything, for an empty set).
bool holdsOnly(const fs::path& folder, const std::set<std::string>& allowed) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!allowed.contains(it->path().filename().string()))
            return false;
    // An error while listing counts as a no, because entries not seen might be ones not allowed.
    return !ec;
}

// The text must work as a single folder name: "1.2.3-beta" passes, while a slash, a space or ".."
// does not.
bool isSafeToken(std::string_view text) {
    if (text.empty() || text == "." || text == "..")
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
               c == '_' || c == '-';
    });
}

std::string sentence(int error) {
    return std::string(std::strerror(error)) + ".";
}

// Both paths must exist on one file system, and the swap is atomic. A file system without support
// returns an error, and replace then uses plain renames.
int systemExchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int systemRename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int systemCopyTree(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return ec.value();
}

void removeAll(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

bool exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// An unreadable path gives dev_t(-1), which differs from a readable one, so replace then takes the
// copying route.
dev_t deviceOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : dev_t(-1);
}

std::optional<std::string>& pendingRelaunch() {
    static std::optional<std::string> program;
    return program;
}

} // namespace

// badSignature is what unpack throws when startsCleanly fails; it does not refer to the manifest's
// signature.
const char* InstallError::what() const noexcept {
    switch (kind) {
    case Kind::unpack:
        return "the download could not be unpacked";
    case Kind::noBundle:
        return "there was no application inside the download";
    case Kind::badSignature:
        return "the unpacked program did not pass its start-up check";
    }
    return "the download could not be unpacked";
}

std::optional<std::string> runningPrefix() {
    if (overrideRunningPrefix)
        return overrideRunningPrefix;
    // Worked out once, and best before any swap: /proc/self/exe follows a renamed file, so
    // afterwards it could name the old copy's new place.
    static const std::optional<std::string> prefix = detectPrefix();
    return prefix;
}

// replace moves the whole folder, so nothing else may live in it: a shared prefix such as
// /usr/local would take other programs along.
bool isSelfContainedPrefix(const std::string& prefix) {
    const fs::path root(prefix);
    if (!isRealDirectory(root) || !isRegularFile(root / "bin" / programName) ||
        !isRealDirectory(root / "share" / "tarvelo"))
        return false;
    return holdsOnly(root, {"bin", "share"}) && holdsOnly(root / "bin", {std::string(programName)}) &&
           holdsOnly(root / "share", {"tarvelo", "applications", "icons"});
}

bool isPackageManaged(const std::string& program) {
    // Each answers 0 only when an installed package lists the file.
    if (isRegularFile("/usr/bin/dpkg-query") &&
        Subprocess::run("/usr/bin/dpkg-query", {"-S", program}, 10) == 0)
        return true;
    return isRegularFile("/usr/bin/rpm") && Subprocess::run("/usr/bin/rpm", {"-qf", program}, 10) == 0;
}

bool isInstalledCopy() {
    const auto installed = [](const std::optional<std::string>& prefix) {
        return prefix && isSelfContainedPrefix(*prefix) &&
               !isPackageManaged((fs::path(*prefix) / "bin" / programName).string());
    };
    // The override is looked at on each call and never stored in the static answer below.
    if (overrideRunningPrefix)
        return installed(overrideRunningPrefix);
    // Asking the package manager takes a moment; the answer does not change while we run.
    static const bool answer = installed(runningPrefix());
    return answer;
}

std::string stagingRoot() {
    return Paths::file("update-staging");
}

std::string stagingFolder(std::string_view version) {
    // The version becomes a path component, so one like "../x" is swapped for "new" and stays
    // inside the staging root.
    return (fs::path(stagingRoot()) / (isSafeToken(version) ? std::string(version) : "new")).string();
}

std::optional<std::string> findPrefix(const std::string& folder) {
    const fs::path root(folder);
    if (isRegularFile(root / "bin" / programName))
        return root.string();
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (isRealDirectory(it->path()))
            folders.push_back(it->path());
    // Directory order is unspecified; sorting makes the choice the same each time when several
    // folders hold the program.
    std::sort(folders.begin(), folders.end());
    for (const auto& sub : folders)
        if (isRegularFile(sub / "bin" / programName))
            return sub.string();
    return std::nullopt;
}

// lstat keeps a link from standing in for the program. The check runs code from the archive, and
// unpack looks at no hash or signature, so the archive must be verified beforehand.
bool startsCleanly(const std::string& prefix) {
    const fs::path program = fs::path(prefix) / "bin" / programName;
    struct stat st {};
    if (::lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
        return false;
    return Subprocess::run(program.string(), {"--dump-keys"}, startCheckSeconds) == 0;
}

// Any earlier content of the staging folder is removed first, so files of two attempts never mix.
// Failures after that clear the folder and throw InstallError, but creating it or setting its
// permissions can throw filesystem_error.
std::string unpack(const std::string& archivePath, std::string_view version) {
    const std::string folder = stagingFolder(version);
    removeAll(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    const auto fail = [&](InstallError::Kind kind) {
        removeAll(folder);
        return InstallError(kind);
    };
    if (const auto problem = TarExtract::extract(archivePath, folder)) {
        std::cerr << "Tarvelo: the update archive was refused: " << *problem << std::endl;
        throw fail(InstallError::Kind::unpack);
    }
    const auto prefix = findPrefix(folder);
    if (!prefix)
        throw fail(InstallError::Kind::noBundle);
    if (!startsCleanly(*prefix))
        throw fail(InstallError::Kind::badSignature);
    return *prefix;
}

// Creates a real file in the parent, because the swap renames entries there. O_NOFOLLOW refuses a
// link already sitting under the probe's name.
bool canReplace(const std::string& prefix) {
    const fs::path probe = fs::path(prefix).parent_path() / ".tarvelo-write-test";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    // Moving a folder to another parent rewrites its "..", which needs the folder itself writable.
    return ::access(prefix.c_str(), W_OK) == 0;
}

// target must not end in a slash, or the ".replaced" and ".incoming" names would fall inside it.
// Each swapOps function returns 0 or an error number.
std::pair<bool, std::string> replace(const std::string& target, const std::string& replacement) {
    const auto exchange = swapOps.exchange ? swapOps.exchange : systemExchange;
    const auto rename = swapOps.rename ? swapOps.rename : systemRename;
    const auto copyTree = swapOps.copyTree ? swapOps.copyTree : systemCopyTree;
    const std::string backup = target + ".replaced";
    removeAll(backup);

    // The new copy first comes onto the target's file system, so that every
    // later step is a rename and never a copy with the old copy moved away.
    std::string incoming = replacement;
    if (deviceOf(replacement) != deviceOf(fs::path(target).parent_path())) {
        incoming = target + ".incoming";
        removeAll(incoming);
        if (const int error = copyTree(replacement, incoming)) {
            removeAll(incoming);
            return {false,
                    "The update could not be written, so nothing has been changed. " + sentence(error)};
        }
    }

    // The new folder opens to the same users as the one it replaces (the staging
    // folder it was unpacked in is private).
    struct stat current {};
    if (::stat(target.c_str(), &current) == 0)
        ::chmod(incoming.c_str(), current.st_mode & 07777);

    // Where the file system can, the two folders change places in one step:
    // there is a working copy at the target at every moment.
    if (exists(target) && exchange(incoming, target) == 0) {
        // After the exchange the incoming path holds the old copy. A failed rename is ignored
        // because the new copy is already in place, and cleanLeftovers covers both the staging and
        // ".incoming" locations.
        rename(incoming, backup); // the old copy; at worst the next launch removes it where it is
        return {true, "Updated in place."};
    }

    // Removes only a copy made here; a replacement used directly from staging is left for the
    // caller.
    const auto failed = [&](std::string message) {
        if (incoming != replacement)
            removeAll(incoming);
        return std::make_pair(false, std::move(message));
    };
    // Without an exchange, the target is missing from this rename until the next one succeeds.
    if (exists(target))
        if (const int error = rename(target, backup))
            return failed("The copy you have could not be moved aside, so nothing has been changed. " +
                          sentence(error));
    if (rename(incoming, target) == 0)
        return {true, "Updated in place."};
    removeAll(target);
    const int error = copyTree(incoming, target);
    if (error == 0)
        return {true, "Updated in place."};
    // A half-written copy must go first, since rename cannot put the backup over a folder that is
    // not empty.
    removeAll(target);
    if (exists(backup))
        rename(backup, target);
    return failed("The update could not be written, so the copy you had has been put back. " +
                  sentence(error));
}

void relaunch(const std::string& prefix) {
    // Only records the path; nothing is started here, and takeRelaunch hands it out once.
    pendingRelaunch() = (fs::path(prefix) / "bin" / programName).string();
}

std::optional<std::string> takeRelaunch() {
    return std::exchange(pendingRelaunch(), std::nullopt);
}

void cleanLeftovers() {
    removeAll(stagingRoot());
    const auto prefix = runningPrefix();
    // Nothing is deleted beside a prefix that replace would not have been meant for.
    if (!prefix || !isSelfContainedPrefix(*prefix))
        return;
    removeAll(*prefix + ".replaced");
    removeAll(*prefix + ".incoming");
}

} // namespace AppUpdate
