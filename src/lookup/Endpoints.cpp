/*
 * Picks the base address of each service: an override if one is set, else a usable environment
 * value, else the built-in host over https. The configured value is worked out on the first call
 * and kept, while overrides are looked up under a lock on each call.
 */
#include "lookup/Endpoints.h"

#include "BuildConfig.h"
#include "data/Unicode.h"
#include "lookup/LookupText.h"

#include <cstdlib>
#include <mutex>

namespace Endpoints {

namespace {

// Expects a host in the form hostOf returns: lower case, no port, IPv6 still in brackets.
bool isLoopback(std::string_view host) {
    return host == "localhost" || host == "[::1]" || LookupText::startsWith(host, "127.");
}

} // namespace

std::string hostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    // The path goes first, so an @ inside it is not mistaken for the end of a user name:
    // me@Host:80/a@b leaves Host:80, and finally host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    // An IPv6 address contains colons itself, so it ends at the bracket, not at the first colon:
    // [::1]:80 gives [::1].
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        return Unicode::lower(rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1));
    }
    return Unicode::lower(rest.substr(0, rest.find(':')));
}

std::string baseFrom(const char* envValue, std::string_view fallbackHost) {
    const std::string fallback = "https://" + std::string(fallbackHost);
    if (!envValue || !*envValue)
        return fallback;
    std::string base(LookupText::trim(envValue));
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const bool https = LookupText::startsWith(base, "https://");
    const bool http = LookupText::startsWith(base, "http://");
    const std::string host = hostOf(base);
    if (host.empty() || !(https || (http && isLoopback(host))))
        return fallback;
    // The host check above guarantees that "://" is present, so the search starts right behind it.
    if (base.find_first_of("?#", base.find("://") + 3) != std::string::npos)
        return fallback;
    return base;
}

namespace {
struct Overrides {
    std::mutex lock;
    std::optional<std::string> wiktionary;
    std::optional<std::string> dictionary;
};
Overrides& overrides() {
    static Overrides o;
    return o;
}
} // namespace

std::string wiktionaryBase() {
    static const std::string configured =
        baseFrom(std::getenv("TARVELO_WIKTIONARY_BASE"), build_config::wiktionaryHost);
    auto& o = overrides();
    std::lock_guard g(o.lock);
    return o.wiktionary.value_or(configured);
}

std::string dictionaryBase() {
    static const std::string configured =
        baseFrom(std::getenv("TARVELO_FREEDICT_BASE"), build_config::freeDictionaryHost);
    auto& o = overrides();
    std::lock_guard g(o.lock);
    return o.dictionary.value_or(configured);
}

void overrideForTests(std::optional<std::string> wiktionary, std::optional<std::string> dictionary) {
    auto& o = overrides();
    std::lock_guard g(o.lock);
    o.wiktionary = std::move(wiktionary);
    o.dictionary = std::move(dictionary);
}

} // namespace Endpoints
