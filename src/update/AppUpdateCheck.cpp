/*
 * Fetches the update envelope, turns a failed fetch into a sentence for the user, and decides when
 * to ask again. An automatic check goes from autoCheck() through the key test and the schedule to
 * check(), which fetches a size-limited body and hands it to evaluate() with the same keys it
 * tested beforehand. fetch() reports its failures as FetchError, and check() turns those into an
 * ordinary result. The time of the last check lives in a small JSON file in the given folder,
 * which is how the schedule carries over from one run to the next.
 */
#include "data/C.h"
#include "data/SafeJSON.h"
#include "lookup/Endpoints.h"
#include "platform/Http.h"
#include "update/AppUpdate.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace AppUpdate {

namespace {

// An address of this machine written out: "localhost", "[::1]" or 127.x.y.z,
// never a name that merely begins like one ("127.0.0.1.example.org").
bool isLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        const auto dot = host.find('.', start);
        const std::string part =
            host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // The length and digit tests come before std::stoi, which would throw on an empty or
        // non-numeric part.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255 || (parts == 0 && part != "127"))
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string userAgent() {
    std::string name;
    for (char c : C::appName)
        if (c != ' ')
            name += c;
    return name + "/" + std::string(C::appVersion);
}

} // namespace

FetchError FetchError::status(int code) {
    FetchError e;
    e.kind = Kind::status;
    e.statusCode = code;
    e.text = "the server answered " + std::to_string(code);
    return e;
}

FetchError FetchError::transport(std::string description) {
    FetchError e;
    e.kind = Kind::transport;
    e.text = std::move(description);
    return e;
}

FetchError FetchError::tooLarge() {
    FetchError e;
    e.kind = Kind::tooLarge;
    e.text = "the download was larger than expected";
    return e;
}

FetchError FetchError::noData() {
    FetchError e;
    e.kind = Kind::noData;
    e.text = "the server sent nothing";
    return e;
}

std::string manifestURL() {
    // An empty variable counts as unset.
    if (C::testBuild)
        if (const char* feed = std::getenv("TARVELO_TEST_UPDATE_FEED"); feed && *feed)
            return feed;
    return C::updateFeedURL();
}

bool isAllowedAddress(std::string_view url) {
    if (Endpoints::hostOf(url).empty())
        return false;
    if (url.rfind("https://", 0) == 0)
        return true;
    // Plain HTTP only to this machine, and only in the builds the tests start.
    return C::testBuild && url.rfind("http://", 0) == 0 && isLoopback(Endpoints::hostOf(url));
}

std::string transportDescription(int httpError) {
    switch (static_cast<Http::Error>(httpError)) {
    case Http::Error::timedOut:
        return "the request timed out";
    case Http::Error::cannotFindHost:
        return "a server with that name could not be found";
    case Http::Error::cannotConnectToHost:
        return "could not connect to the server";
    case Http::Error::notConnectedToInternet:
        return "the internet connection appears to be offline";
    case Http::Error::networkConnectionLost:
        return "the network connection was lost";
    case Http::Error::secureConnectionFailed:
        return "a secure connection to the server could not be made";
    case Http::Error::badURL:
        return "the address is not a secure web address";
    case Http::Error::tooLarge:
        return "the download was larger than expected";
    case Http::Error::cancelled:
        return "it was stopped because Tarvelo is closing";
    // These two, and a number outside the enumeration, get the general sentence.
    case Http::Error::none:
    case Http::Error::unknown:
        break;
    }
    return "an unknown network error occurred";
}

std::string fetch(const std::string& url, std::int64_t limit) {
    // The address is tested before a request is made; a refused one is reported as a transport
    // failure with the badURL text.
    if (!isAllowedAddress(url))
        throw FetchError::transport(transportDescription(static_cast<int>(Http::Error::badURL)));
    Http::Request request;
    request.url = url;
    request.timeout = timeout;
    request.headers.emplace_back("User-Agent", userAgent());
    // One byte over the limit is enough to know the body is too large.
    request.maxBodyBytes = static_cast<std::size_t>(limit) + 1;
    const Http::Response response = Http::perform(request);
    if (response.error == Http::Error::tooLarge)
        throw FetchError::tooLarge();
    if (response.error != Http::Error::none)
        throw FetchError::transport(transportDescription(static_cast<int>(response.error)));
    if (response.status < 200 || response.status > 299)
        throw FetchError::status(response.status);
    if (response.body.empty())
        throw FetchError::noData();
    // A body of exactly limit + 1 bytes still fits the cap set on the request, so it is caught
    // here: 1048577 bytes for an envelope.
    if (static_cast<std::int64_t>(response.body.size()) > limit)
        throw FetchError::tooLarge();
    return response.body;
}

CheckResult check(std::string_view currentVersion) {
    const auto keys = trustedKeysB64();
    if (!trustsAnyKey(keys))
        return {false, std::nullopt, std::string(noTrustedKey)};
    std::string bytes;
    try {
        bytes = fetch(manifestURL(), envelopeLimit);
    } catch (const FetchError& e) {
        return {false, std::nullopt, "Could not reach the update server. " + e.text};
    }
    return evaluate(bytes, currentVersion, keys);
}

CheckResult check() {
    return check(C::appVersion);
}

double lastChecked(const std::string& folder) {
    // The stamp is one number: anything much longer is not ours and counts as never checked.
    std::string text;
    // A file that cannot be read, is not a JSON object or holds no number gives 0, the epoch.
    // shouldCheck() sees that as long ago, so a missing or damaged stamp leads to a new check.
    if (SafeJSON::readFile((fs::path(folder) / stampFile).string(), text, 4096) != SafeJSON::Read::ok)
        return 0;
    const auto stamp = SafeJSON::parse(text);
    if (!stamp || !stamp->is_object())
        return 0;
    const auto last = stamp->find("last_check");
    if (last == stamp->end() || !last->is_number())
        return 0;
    return last->get<double>();
}

void stampCheck(const std::string& folder, double when) {
    // Written whole or not at all, readable by the user alone like every file of the data folder.
    SafeJSON::saveText(nlohmann::json{{"last_check", when}}.dump(), (fs::path(folder) / stampFile).string(),
                       {.durable = false});
}

void stampCheck(const std::string& folder) {
    stampCheck(folder, now());
}

bool shouldCheck(const std::string& folder, double intervalHours, double at) {
    // With 24 hours the limit is 86400 seconds: a stamp of 1000000 is due at 1086400 but not at
    // 1086399. A negative difference means the stamp lies in the future, as after the clock was
    // set back; it is due at once, since waiting for that time could hold checks off for long.
    const double elapsed = at - lastChecked(folder);
    return elapsed >= intervalHours * 3600 || elapsed < 0;
}

bool shouldCheck(const std::string& folder, double intervalHours) {
    return shouldCheck(folder, intervalHours, now());
}

AutoCheck autoCheck(const std::string& folder, bool force, double intervalHours) {
    if (!trustsAnyKey())
        return {false, std::nullopt, force ? std::optional<std::string>(noTrustedKey) : std::nullopt};
    // Forcing skips both the installed-copy test and the schedule. Otherwise both must hold, and
    // the empty result means that nothing was asked.
    if (!force && !(isInstalledCopy() && shouldCheck(folder, intervalHours)))
        return {};
    // Stamped before the request, so an attempt that fails still counts and the next unforced one
    // waits out the interval.
    stampCheck(folder);
    CheckResult result = check();
    if (result.available)
        return {true, std::move(result.info), std::move(result.message)};
    // An unforced check that fails or finds nothing newer stays silent: only a forced one hands on
    // the message.
    return {false, std::move(result.info), force ? std::optional<std::string>(result.message) : std::nullopt};
}

} // namespace AppUpdate
