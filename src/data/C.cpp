/*
 * Assembles the contact and update addresses from the build's configuration and maps game keys to
 * display names and score keys. Each address is built once inside its function, which C++ makes
 * safe across threads, and the reference stays good until the program exits.
 */
#include "data/C.h"

namespace C {

namespace {
// Replaces spaces and nothing else: "Tarvelo Feedback" becomes "Tarvelo%20Feedback".
std::string withoutSpacesEncoded(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}
} // namespace

const std::string& mailto() {
    static const std::string url = withoutSpacesEncoded("mailto:" + std::string(supportEmail) +
                                                        "?subject=" + std::string(appName) + " Feedback");
    return url;
}

const std::string& updateFeedURL() {
    static const std::string url =
        "https://" + std::string(build_config::updateHost) + "/updates/tarvelo-linux.json";
    return url;
}

const std::string& feedbackURL() {
    static const std::string url = "https://" + std::string(build_config::feedbackHost) + "/beta/feedback";
    return url;
}

std::string_view gameName(std::string_view key) {
    for (const auto& [k, name] : gameNames) {
        if (k == key)
            return name;
    }
    // This hands back the caller's own view, so the result lives only as long as the text passed
    // in.
    return key;
}

std::string_view scoreKey(std::string_view gameKey) {
    return gameKey == "category" ? std::string_view("category_guess") : gameKey;
}

} // namespace C
