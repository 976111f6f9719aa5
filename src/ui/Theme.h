#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class Settings;

namespace platform {
class Appearance;
}

using RGB = std::array<std::int64_t, 3>;

// The resolved colours of one scheme.
struct Palette {
    std::string name;
    QColor bg;
    QColor text;
    QColor title;
    QColor highlight;
    QColor accent;
    QColor input;
    QColor dim;
    QColor error;
    std::map<std::string, RGB> rgb;
};

// Point sizes of one text size; we draw them as pixels.
struct TextSizes {
    int title = 0;
    int header = 0;
    int body = 0;
    int footer = 0;
    bool operator==(const TextSizes&) const = default;
};

// Every appearance rule in one place: colour schemes, the scheme in force,
// whether decoration may move, text sizes, fonts and the WCAG contrast
// arithmetic the colour table is held to. Nothing is cached: each answer is
// worked out from the settings and the desktop's options when asked.
namespace Theme {

const std::map<std::string, std::map<std::string, RGB>>& table();
const std::map<std::string, TextSizes>& sizes();

// Where the settings and the desktop's options come from. Until the program
// points these elsewhere, default settings and a light desktop apply.
void useSettings(std::function<const Settings&()> source);
void useAppearance(std::shared_ptr<platform::Appearance> appearance);
const Settings& settings();
platform::Appearance& appearance();

Palette palette(const std::string& key);
Palette current();
std::string schemeKey();
bool isHighContrast();
bool animationsOn();
bool systemIsDark();
bool increaseContrast();
bool reduceMotion();
bool reduceTransparency();

TextSizes size();
QFont titleFont();
QFont bodyFont();
QFont boldBodyFont();
QFont panelFont();
// The bold serif of titles at any pixel size; the bold system font when no serif is installed.
QFont serifBold(int pixels);
// The system font at a pixel size.
QFont systemFont(int pixels, bool bold = false);

double luminance(const RGB& rgb);
double contrast(const RGB& a, const RGB& b);

QColor color(const RGB& rgb);

} // namespace Theme
