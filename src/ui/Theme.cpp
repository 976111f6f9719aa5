/*
 * Turns the user's settings and the system's appearance into colours, fonts and the decision
 * whether to animate. Both inputs can be replaced through useSettings() and useAppearance(); until
 * then default settings and a fixed appearance answer. current() asks schemeKey() for a scheme and
 * palette() for its colours, while the themed fonts take their pixel sizes from size(). Results
 * are worked out anew on each call, so a caller holding an older palette or font must fetch it
 * again after a change.
 */
#include "ui/Theme.h"

#include "data/Settings.h"
#include "platform/Appearance.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace Theme {

namespace {

// Empty until useSettings() is called, and settings() checks for that. A static inside a function
// is ready whenever it is first used, even during start-up.
std::function<const Settings&()>& settingsSource() {
    static std::function<const Settings&()> source;
    return source;
}

std::shared_ptr<platform::Appearance>& appearanceSource() {
    static std::shared_ptr<platform::Appearance> source = std::make_shared<platform::FixedAppearance>();
    return source;
}

// Looked up once: installed fonts do not change while we run.
QString serifFamily() {
    static const QString family = [] {
        // The first name in the list that is installed wins. With none installed the empty result
        // is kept too, and serifBold() falls back to the bold system font.
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"Georgia", "DejaVu Serif", "Liberation Serif"})
            if (installed.contains(QLatin1String(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        return QString();
    }();
    return family;
}

// Undoes the sRGB curve for a channel from 0 to 255, giving 0 to 1. Very dark values lie on a
// straight part: 10 is 0.0392 and is divided, 11 is 0.0431 and takes the power.
double linear(std::int64_t channel) {
    const double s = static_cast<double>(channel) / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

} // namespace

// A scheme must define all eight names, because palette() reads them with at(), which throws when
// one is missing. The "default" entry must stay, as it serves unknown keys.
const std::map<std::string, std::map<std::string, RGB>>& table() {
    static const std::map<std::string, std::map<std::string, RGB>> colours{
        {"default",
         {{"bg", {30, 30, 50}},
          {"text", {255, 255, 255}},
          {"title", {255, 215, 0}},
          {"highlight", {100, 149, 237}},
          {"accent", {50, 205, 50}},
          {"input", {60, 60, 90}},
          {"dim", {160, 160, 180}},
          {"error", {255, 120, 120}}}},
        {"dark",
         {{"bg", {0, 0, 0}},
          {"text", {200, 200, 200}},
          {"title", {255, 215, 0}},
          {"highlight", {70, 130, 180}},
          {"accent", {144, 238, 144}},
          {"input", {30, 30, 30}},
          {"dim", {120, 120, 120}},
          {"error", {255, 120, 120}}}},
        {"light",
         {{"bg", {240, 240, 240}},
          {"text", {30, 30, 30}},
          {"title", {0, 100, 150}},
          {"highlight", {0, 90, 170}},
          {"accent", {20, 105, 20}},
          {"input", {210, 210, 210}},
          {"dim", {100, 100, 100}},
          {"error", {170, 20, 20}}}},
        {std::string(Settings::highContrastScheme),
         {{"bg", {0, 0, 0}},
          {"text", {255, 255, 255}},
          {"title", {255, 255, 0}},
          {"highlight", {0, 255, 255}},
          {"accent", {0, 255, 0}},
          {"input", {30, 30, 30}},
          {"dim", {180, 180, 180}},
          {"error", {255, 128, 128}}}},
    };
    return colours;
}

const std::map<std::string, TextSizes>& sizes() {
    static const std::map<std::string, TextSizes> table{
        {"small", {48, 28, 20, 16}},
        {"medium", {64, 36, 26, 20}},
        {"large", {80, 44, 32, 26}},
        {"extra-large", {96, 52, 40, 32}},
    };
    return table;
}

// The source is asked again on each settings() call, so the object it refers to must outlive the
// returned reference.
void useSettings(std::function<const Settings&()> source) {
    settingsSource() = std::move(source);
}

void useAppearance(std::shared_ptr<platform::Appearance> appearance) {
    // Null puts the fixed appearance back, so appearance() always has an object to return.
    appearanceSource() = appearance ? std::move(appearance) : std::make_shared<platform::FixedAppearance>();
}

const Settings& settings() {
    if (settingsSource())
        return settingsSource()();
    static const Settings defaults;
    return defaults;
}

platform::Appearance& appearance() {
    return *appearanceSource();
}

QColor color(const RGB& rgb) {
    return QColor::fromRgb(static_cast<int>(rgb[0]), static_cast<int>(rgb[1]), static_cast<int>(rgb[2]));
}

Palette palette(const std::string& key) {
    const auto& all = table();
    auto it = all.find(key);
    const auto& rgb = it != all.end() ? it->second : all.at("default");
    Palette p;
    // Keeps the key asked for, even when it is unknown and the colours come from "default".
    p.name = key;
    p.bg = color(rgb.at("bg"));
    p.text = color(rgb.at("text"));
    p.title = color(rgb.at("title"));
    p.highlight = color(rgb.at("highlight"));
    p.accent = color(rgb.at("accent"));
    p.input = color(rgb.at("input"));
    p.dim = color(rgb.at("dim"));
    p.error = color(rgb.at("error"));
    // The plain channel numbers stay beside the QColors, in the form luminance() and contrast()
    // take.
    p.rgb = rgb;
    return p;
}

Palette current() {
    return palette(schemeKey());
}

// A scheme the user chose by name wins over the system. Without a choice, increased contrast
// selects high contrast whatever colorScheme says. A chosen "system" still follows the contrast
// setting first, then dark or light.
std::string schemeKey() {
    const Settings& s = settings();
    if (!s.schemeChosen && increaseContrast())
        return std::string(Settings::highContrastScheme);
    if (s.colorScheme == "system") {
        if (increaseContrast())
            return std::string(Settings::highContrastScheme);
        return systemIsDark() ? "dark" : "light";
    }
    return s.colorScheme;
}

bool isHighContrast() {
    return schemeKey() == Settings::highContrastScheme;
}

bool animationsOn() {
    // The order sets the priority: high contrast switches animations off even against the user's
    // own choice, that choice beats the system's reduced motion and transparency, and the stored
    // default comes last.
    if (isHighContrast())
        return false;
    const Settings& s = settings();
    if (s.animationsChosen)
        return s.animations;
    if (reduceMotion() || reduceTransparency())
        return false;
    return s.animations;
}

bool systemIsDark() {
    return appearance().state().dark;
}

bool increaseContrast() {
    return appearance().state().increaseContrast;
}

bool reduceMotion() {
    return appearance().state().reduceMotion;
}

bool reduceTransparency() {
    return appearance().state().reduceTransparency;
}

TextSizes size() {
    const auto& all = sizes();
    auto it = all.find(settings().fontSize);
    // An unknown size name falls back to "medium", so that entry must stay in the table.
    return it != all.end() ? it->second : all.at("medium");
}

QFont systemFont(int pixels, bool bold) {
    QFont font =
        QGuiApplication::instance() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont();
    // Qt accepts only pixel sizes above 0, so smaller values are raised to 1.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    return font;
}

QFont serifBold(int pixels) {
    const QString family = serifFamily();
    if (family.isEmpty())
        return systemFont(pixels, true);
    QFont font(family);
    font.setPixelSize(std::max(1, pixels));
    font.setBold(true);
    return font;
}

QFont titleFont() {
    return serifBold(size().header);
}

QFont bodyFont() {
    return systemFont(size().body);
}

QFont boldBodyFont() {
    return systemFont(size().body, true);
}

QFont panelFont() {
    // Panels use 70 percent of the body size but never less than 15 pixels: a body of 26 gives
    // 18.2, so 18, and a body of 20 gives 14, raised to 15.
    const double scaled = std::round(size().body * 0.7);
    return systemFont(std::max(15, static_cast<int>(scaled)));
}

double luminance(const RGB& rgb) {
    // The weights add up to 1, so black gives 0 and white gives 1; green counts most because the
    // eye is most sensitive to it.
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double contrast(const RGB& a, const RGB& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1, and the 0.05 keeps black from
    // dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace Theme
