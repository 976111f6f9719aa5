#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The updater without its face: the signed envelope and its manifest, the
// check and its schedule, and the unpacking, swapping and relaunching of an
// installed copy. An installed copy is one folder (the prefix) holding bin/
// and share/tarvelo/; an update is a signed gzip tarball of such a folder.
// Nothing here speaks or shows anything.
namespace AppUpdate {

// --- The envelope and its manifest --------------------------------------------------

// The verified manifest.
struct Info {
    std::string version;
    std::string url;
    std::string sha256;    // lower case
    std::int64_t size = 0; // bytes; 0 when unknown
    std::string notes;     // trimmed
    std::optional<std::string> minMacOS;
    nlohmann::json raw = nlohmann::json::object();

    // None when "version" or "url" is missing or not a string.
    static std::optional<Info> from(const nlohmann::json& manifest);
};

struct CheckResult {
    bool available = false;
    std::optional<Info> info; // present exactly when the signature verified and the manifest read
    std::string message;
};

inline constexpr std::string_view unreadable = "The update server sent something unreadable.";
inline constexpr std::string_view wrongKey =
    "The update was signed by the wrong key and was rejected. Nothing was changed.";
inline constexpr std::string_view newest = "You have the newest version.";
inline constexpr std::string_view noTrustedKey = "This copy of Tarvelo was built without an update key, so "
                                                 "it cannot trust any update and does not look for one.";

// The keys updates must be signed with, in the order they are tried. A test
// build takes them from TARVELO_TEST_UPDATE_KEYS (comma-separated) when set.
std::vector<std::string> trustedKeysB64();
// Whether one of them is a whole public key. A build that trusts none never
// asks the update host: nothing it could send would be installed.
bool trustsAnyKey(const std::vector<std::string>& trustedKeys = trustedKeysB64());

// The bytes that are signed: compact JSON, keys sorted by code point at every
// level, every string escaped to plain ASCII.
std::string canonical(const nlohmann::json& value);

bool verifyTrusted(std::string_view bytes, std::string_view signatureB64,
                   const std::vector<std::string>& trustedKeys = trustedKeysB64());

// Exactly one of the two is present.
std::pair<std::optional<Info>, std::optional<std::string>>
parseEnvelope(std::string_view bytes, const std::vector<std::string>& trustedKeys = trustedKeysB64());

using Version = std::array<std::int64_t, 3>;
Version parseVersion(std::optional<std::string_view> text);
bool isNewer(std::optional<std::string_view> candidate, std::string_view than);

CheckResult evaluate(std::string_view bytes, std::string_view currentVersion,
                     const std::vector<std::string>& trustedKeys = trustedKeysB64());

// --- The check and its schedule -----------------------------------------------------

inline constexpr double timeout = 30.0;
inline constexpr std::int64_t maxBytes = 125'829'120;
inline constexpr std::int64_t envelopeLimit = 1'048'576;
inline constexpr std::string_view stampFile = "last_app_check.json";
inline constexpr double defaultIntervalHours = 24.0;

// Where the envelope is fetched from. A test build takes it from
// TARVELO_TEST_UPDATE_FEED when set.
std::string manifestURL();

// A failed fetch; what() is the text the messages embed.
struct FetchError : std::exception {
    enum class Kind { status, transport, tooLarge, noData };
    Kind kind = Kind::noData;
    int statusCode = 0;
    std::string text;

    static FetchError status(int code);
    static FetchError transport(std::string description);
    static FetchError tooLarge();
    static FetchError noData();
    const char* what() const noexcept override { return text.c_str(); }
};

// The body, or throws FetchError. Blocks for up to the time-out.
std::string fetch(const std::string& url, std::int64_t limit = maxBytes);
// Whether the address may be fetched at all: HTTPS, or in a test build plain
// HTTP to a loopback address.
bool isAllowedAddress(std::string_view url);
// The text of a connection failure, for the messages.
std::string transportDescription(int httpError);

CheckResult check(std::string_view currentVersion);
CheckResult check();

double lastChecked(const std::string& folder);
void stampCheck(const std::string& folder, double when);
void stampCheck(const std::string& folder);
bool shouldCheck(const std::string& folder, double intervalHours = defaultIntervalHours);
bool shouldCheck(const std::string& folder, double intervalHours, double now);

struct AutoCheck {
    bool available = false;
    std::optional<Info> info;
    std::optional<std::string> message;
};
AutoCheck autoCheck(const std::string& folder, bool force, double intervalHours);

// --- The installed copy -------------------------------------------------------------

// The prefix of the running program: the folder above its bin/ when the
// program is bin/tarvelo and share/tarvelo/ lies beside it; none for a copy
// run from a build folder. Read once, before any swap can move it.
std::optional<std::string> runningPrefix();
// Set only by tests, to stand a scratch prefix in for the running one.
inline std::optional<std::string> overrideRunningPrefix;

// Whether the folder holds nothing but an installed copy of this program
// (bin/tarvelo, share/tarvelo/, the desktop entry and icon), so that it may be
// replaced as a whole: never a shared prefix such as /usr or /usr/local.
bool isSelfContainedPrefix(const std::string& prefix);
// Whether the system's package manager lists the program as its own.
bool isPackageManaged(const std::string& program);
// Replaces itself when updated: a self-contained prefix that no package manager owns.
bool isInstalledCopy();

// --- Download, unpack, swap, relaunch -----------------------------------------------

// The download's file inside its private temporary folder.
inline constexpr std::string_view archiveName = "Tarvelo-linux.tar.gz";

struct InstallError : std::exception {
    enum class Kind { unpack, noBundle, badSignature };
    Kind kind = Kind::unpack;
    explicit InstallError(Kind k)
        : kind(k) {}
    const char* what() const noexcept override;
};

std::string stagingRoot();
// The staging root plus the version when it is a safe folder name, else "new".
std::string stagingFolder(std::string_view version);

// Unpacks the archive into the staging folder and checks the program in it;
// the path of the new prefix. Throws InstallError, or std::filesystem's error
// when the staging folder cannot be made.
std::string unpack(const std::string& archivePath, std::string_view version);
// The folder at the top of the staging folder or one below it that holds bin/tarvelo.
std::optional<std::string> findPrefix(const std::string& folder);
// The new program is a regular executable file that prints its key map within
// a few seconds: a program that cannot start (a missing library, a broken
// file) is caught before it replaces a working copy.
bool startsCleanly(const std::string& prefix);

bool canReplace(const std::string& prefix);

// The file operations of the swap. Each returns 0 or an errno value; tests
// replace one to force a failure half-way, and none means the system's own.
struct SwapOps {
    int (*exchange)(const std::string& a, const std::string& b) = nullptr;
    int (*rename)(const std::string& from, const std::string& to) = nullptr;
    int (*copyTree)(const std::string& from, const std::string& to) = nullptr;
};
inline SwapOps swapOps;

// Puts the new prefix where the running one is, keeping a working copy at that
// place at every moment where the file system can exchange two folders, and
// putting the old one back otherwise. (ok, message).
std::pair<bool, std::string> replace(const std::string& target, const std::string& replacement);

// The new program is started when this one has finished quitting
// (takeRelaunch() in the entry point).
void relaunch(const std::string& prefix);
std::optional<std::string> takeRelaunch();

// At launch: the staging root and the swap's leftovers beside the prefix go.
void cleanLeftovers();

} // namespace AppUpdate
