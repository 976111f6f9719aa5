// The colours suite: every text colour of every scheme stands out from its
// background at WCAG level AA, and at AAA in high contrast.
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"
#include "ui/Theme.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace CoreTests {

namespace {

// Always with a full stop, whatever the user's locale.
std::string twoDecimals(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("?");
}

// The smallest contrast of the foreground roles against the background; not a
// number when the scheme or one of its roles is missing, so the check fails.
double worstContrast(const std::string& scheme) {
    static constexpr const char* roles[] = {"text", "title", "highlight", "accent", "dim", "error"};
    const auto& table = Theme::table();
    const auto colours = table.find(scheme);
    if (colours == table.end() || !colours->second.contains("bg"))
        return std::numeric_limits<double>::quiet_NaN();
    const RGB& bg = colours->second.at("bg");
    double worst = std::numeric_limits<double>::infinity();
    for (const char* role : roles) {
        const auto it = colours->second.find(role);
        const double c = it == colours->second.end() ? std::numeric_limits<double>::quiet_NaN()
                                                     : Theme::contrast(it->second, bg);
        if (std::isnan(c) || c < worst)
            worst = c;
        if (std::isnan(worst))
            break;
    }
    return worst;
}

} // namespace

void theme(SelfTester& t) {
    t.section("Colours (WCAG)");
    for (const std::string scheme : {"default", "dark", "light", "high-contrast"}) {
        const double w = worstContrast(scheme);
        if (scheme == "high-contrast")
            t.check("High Contrast meets AAA on every role (worst " + twoDecimals(w) + ")", w >= 7.0);
        else
            t.check(scheme + " meets AA on every role (worst " + twoDecimals(w) + ")", w >= 4.5);
    }
    double text = std::numeric_limits<double>::quiet_NaN();
    if (auto hc = Theme::table().find("high-contrast");
        hc != Theme::table().end() && hc->second.contains("text"))
        text = Theme::contrast(hc->second.at("text"), RGB{0, 0, 0});
    t.equal("high contrast text is 21:1", std::round(text * 100) / 100, 21.0);
}

} // namespace CoreTests
