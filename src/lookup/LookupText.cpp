/*
 * Trims, splits, cleans and shortens UTF-8 text by code point. Much of it rests on decodeAt(),
 * which reports a character and its byte length; callers advance by that length, which is at least
 * 1, so malformed bytes cannot stall a loop. The tests isSpace(), isLineBreak() and isInvisible()
 * then decide what is split on or dropped. HTML references go from decodeEntities() through
 * reference() to the name table and return through appendUtf8(). Apart from that constant table no
 * state is kept, and a returned string_view points into the caller's text, which must outlive it.
 */
#include "lookup/LookupText.h"

#include <cstdint>
#include <string>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unordered_map>

namespace LookupText {

namespace {

// Decodes the code point starting at i; malformed bytes count as one U+FFFD.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& len) {
    // The caller guarantees i < s.size(). The high bits of the first byte give the length n, with
    // 0 for a byte that cannot start a character. For E2 80 94, n is 3 and cp starts as 2, becomes
    // 2 << 6 | 0 = 0x80, then 0x80 << 6 | 0x14 = 0x2014, an em dash.
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is treated like a bad first byte, so the loop
    // below cannot read past the end.
    if (n == 0 || i + n > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // Just the first byte is consumed, so the next call starts at the byte that broke the
        // sequence: C3 41 gives U+FFFD and then "A".
        if ((c & 0xC0) != 0x80) {
            len = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    len = static_cast<std::size_t>(n);
    return cp;
}

// Start of the code point that ends at `end` (exclusive).
std::size_t previousStart(std::string_view s, std::size_t end) {
    // Needs end > 0. Steps back over at most three continuation bytes, since a character has no
    // more than four bytes. In malformed text the character found may stop short of `end`, which
    // the caller has to check.
    std::size_t i = end - 1;
    while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

bool isLineBreak(char32_t c) {
    // The range covers LF, VT, FF and CR; the rest are NEL, LS and PS. lines() splits on a
    // narrower set, without VT and FF.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpace(char32_t c) {
    if (c == ' ' || c == '\t')
        return true;
    if (c < 0x80)
        return false;
    // This category includes the no-break space U+00A0 and the ideographic space U+3000. U+2028
    // and U+2029 belong to other categories, so isLineBreak() has to name them.
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isInvisible(char32_t c) {
    // VT and FF count as invisible here although isLineBreak() accepts them; tab, LF and CR stay.
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\r';
    if (c < 0x7F)
        return false;
    // NEL (0x85) is taken out of the control range because it is a line break.
    return c == 0x7F || (c >= 0x80 && c <= 0x9F && c != 0x85) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    // The macro does not check its input, so c must be a valid code point and no surrogate.
    // reference() filters numeric values for this reason.
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(bytes, static_cast<std::size_t>(length));
}

// The HTML 4 references, Latin-1 and Greek letters included, and the few of HTML 5 that
// dictionary pages use; 0 stands for an invisible character, which is dropped.
// clang-format off
const std::unordered_map<std::string_view, char32_t>& namedReferences() {
    // Built once on first use. The keys are views of string literals, so they stay valid, and a
    // lookup with a piece of the text needs no copy. Case matters: "dagger" and "Dagger" are
    // different characters.
    static const std::unordered_map<std::string_view, char32_t> table{
        {"nbsp", 0xA0}, {"iexcl", 0xA1}, {"cent", 0xA2}, {"pound", 0xA3}, {"curren", 0xA4}, {"yen", 0xA5},
        {"brvbar", 0xA6}, {"sect", 0xA7}, {"uml", 0xA8}, {"copy", 0xA9}, {"ordf", 0xAA}, {"laquo", 0xAB},
        {"not", 0xAC}, {"shy", 0}, {"reg", 0xAE}, {"macr", 0xAF}, {"deg", 0xB0}, {"plusmn", 0xB1}, {"sup2", 0xB2},
        {"sup3", 0xB3}, {"acute", 0xB4}, {"micro", 0xB5}, {"para", 0xB6}, {"middot", 0xB7}, {"cedil", 0xB8},
        {"sup1", 0xB9}, {"ordm", 0xBA}, {"raquo", 0xBB}, {"frac14", 0xBC}, {"frac12", 0xBD}, {"frac34", 0xBE},
        {"iquest", 0xBF}, {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Atilde", 0xC3}, {"Auml", 0xC4},
        {"Aring", 0xC5}, {"AElig", 0xC6}, {"Ccedil", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},
        {"Euml", 0xCB}, {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Iuml", 0xCF}, {"ETH", 0xD0},
        {"Ntilde", 0xD1}, {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Otilde", 0xD5}, {"Ouml", 0xD6},
        {"times", 0xD7}, {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Uuml", 0xDC},
        {"Yacute", 0xDD}, {"THORN", 0xDE}, {"szlig", 0xDF}, {"agrave", 0xE0}, {"aacute", 0xE1}, {"acirc", 0xE2},
        {"atilde", 0xE3}, {"auml", 0xE4}, {"aring", 0xE5}, {"aelig", 0xE6}, {"ccedil", 0xE7}, {"egrave", 0xE8},
        {"eacute", 0xE9}, {"ecirc", 0xEA}, {"euml", 0xEB}, {"igrave", 0xEC}, {"iacute", 0xED}, {"icirc", 0xEE},
        {"iuml", 0xEF}, {"eth", 0xF0}, {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4},
        {"otilde", 0xF5}, {"ouml", 0xF6}, {"divide", 0xF7}, {"oslash", 0xF8}, {"ugrave", 0xF9}, {"uacute", 0xFA},
        {"ucirc", 0xFB}, {"uuml", 0xFC}, {"yacute", 0xFD}, {"thorn", 0xFE}, {"yuml", 0xFF}, {"Alpha", 0x391},
        {"Beta", 0x392}, {"Gamma", 0x393}, {"Delta", 0x394}, {"Epsilon", 0x395}, {"Zeta", 0x396}, {"Eta", 0x397},
        {"Theta", 0x398}, {"Iota", 0x399}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Nu", 0x39D},
        {"Xi", 0x39E}, {"Omicron", 0x39F}, {"Pi", 0x3A0}, {"Rho", 0x3A1}, {"Sigma", 0x3A3}, {"Tau", 0x3A4},
        {"Upsilon", 0x3A5}, {"Phi", 0x3A6}, {"Chi", 0x3A7}, {"Psi", 0x3A8}, {"Omega", 0x3A9}, {"alpha", 0x3B1},
        {"beta", 0x3B2}, {"gamma", 0x3B3}, {"delta", 0x3B4}, {"epsilon", 0x3B5}, {"zeta", 0x3B6}, {"eta", 0x3B7},
        {"theta", 0x3B8}, {"iota", 0x3B9}, {"kappa", 0x3BA}, {"lambda", 0x3BB}, {"mu", 0x3BC}, {"nu", 0x3BD},
        {"xi", 0x3BE}, {"omicron", 0x3BF}, {"pi", 0x3C0}, {"rho", 0x3C1}, {"sigmaf", 0x3C2}, {"sigma", 0x3C3},
        {"tau", 0x3C4}, {"upsilon", 0x3C5}, {"phi", 0x3C6}, {"chi", 0x3C7}, {"psi", 0x3C8}, {"omega", 0x3C9},
        {"quot", 0x22}, {"amp", 0x26}, {"apos", 0x27}, {"lt", 0x3C}, {"gt", 0x3E}, {"OElig", 0x152},
        {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178}, {"fnof", 0x192}, {"circ", 0x2C6},
        {"tilde", 0x2DC}, {"thetasym", 0x3D1}, {"upsih", 0x3D2}, {"piv", 0x3D6}, {"ensp", 0x2002},
        {"emsp", 0x2003}, {"numsp", 0x2007}, {"puncsp", 0x2008}, {"thinsp", 0x2009}, {"hairsp", 0x200A},
        {"hyphen", 0x2010}, {"dash", 0x2010}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"horbar", 0x2015},
        {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
        {"bdquo", 0x201E}, {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026},
        {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
        {"oline", 0x203E}, {"frasl", 0x2044}, {"MediumSpace", 0x205F}, {"euro", 0x20AC}, {"image", 0x2111},
        {"weierp", 0x2118}, {"real", 0x211C}, {"trade", 0x2122}, {"alefsym", 0x2135}, {"frac13", 0x2153},
        {"frac23", 0x2154}, {"frac18", 0x215B}, {"frac38", 0x215C}, {"frac58", 0x215D}, {"frac78", 0x215E},
        {"half", 0xBD}, {"larr", 0x2190}, {"uarr", 0x2191}, {"rarr", 0x2192}, {"darr", 0x2193}, {"harr", 0x2194},
        {"crarr", 0x21B5}, {"lArr", 0x21D0}, {"uArr", 0x21D1}, {"rArr", 0x21D2}, {"dArr", 0x21D3},
        {"hArr", 0x21D4}, {"forall", 0x2200}, {"part", 0x2202}, {"exist", 0x2203}, {"empty", 0x2205},
        {"nabla", 0x2207}, {"isin", 0x2208}, {"notin", 0x2209}, {"ni", 0x220B}, {"prod", 0x220F}, {"sum", 0x2211},
        {"minus", 0x2212}, {"lowast", 0x2217}, {"radic", 0x221A}, {"prop", 0x221D}, {"infin", 0x221E},
        {"ang", 0x2220}, {"and", 0x2227}, {"or", 0x2228}, {"cap", 0x2229}, {"cup", 0x222A}, {"int", 0x222B},
        {"there4", 0x2234}, {"sim", 0x223C}, {"cong", 0x2245}, {"asymp", 0x2248}, {"ne", 0x2260},
        {"equiv", 0x2261}, {"le", 0x2264}, {"ge", 0x2265}, {"sub", 0x2282}, {"sup", 0x2283}, {"nsub", 0x2284},
        {"sube", 0x2286}, {"supe", 0x2287}, {"oplus", 0x2295}, {"otimes", 0x2297}, {"perp", 0x22A5},
        {"sdot", 0x22C5}, {"lceil", 0x2308}, {"rceil", 0x2309}, {"lfloor", 0x230A}, {"rfloor", 0x230B},
        {"lang", 0x2329}, {"rang", 0x232A}, {"loz", 0x25CA}, {"starf", 0x2605}, {"star", 0x2606},
        {"female", 0x2640}, {"male", 0x2642}, {"spades", 0x2660}, {"clubs", 0x2663}, {"hearts", 0x2665},
        {"diams", 0x2666}, {"flat", 0x266D}, {"natural", 0x266E}, {"sharp", 0x266F}, {"check", 0x2713},
        {"cross", 0x2717}, {"zwnj", 0}, {"zwj", 0}, {"lrm", 0}, {"rlm", 0}, {"NoBreak", 0}
    };
    return table;
}
// clang-format on

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The character a reference at s[i] (an "&") stands for: its length in `len`, the
// character in `c` (0 when it is dropped). False when no reference starts here.
bool reference(std::string_view s, std::size_t i, std::size_t& len, char32_t& c) {
    std::size_t j = i + 1;
    if (j < s.size() && s[j] == '#') {
        ++j;
        const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
        if (hex)
            ++j;
        // Marks the first digit, so that "&#;" and "&#x;" can be recognized as having no number.
        const std::size_t digits = j;
        std::uint32_t value = 0;
        // Eight digits at most keep value within 32 bits, as eight hexadecimal digits reach
        // 0xFFFFFFFF at most. With a ninth digit, j stops on that digit instead of ";" and the
        // text is no reference.
        while (j < s.size() && j - digits < 8) {
            const char d = s[j];
            int v = -1;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            if (v < 0)
                break;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            ++j;
        }
        if (j == digits || j >= s.size() || s[j] != ';')
            return false;
        // The length runs from "&" through ";". For "&#8212;" at i = 0, j ends at 6 and len is 7.
        len = j + 1 - i;
        // Zero, surrogates, values above 0x10FFFF and invisible characters give c = 0 but still
        // return true, so the whole reference disappears instead of staying as raw text.
        const bool usable =
            value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF) && !isInvisible(value);
        c = usable ? value : 0;
        return true;
    }
    // The limit of 32 name characters bounds the scan after a lone "&" in a long run of letters.
    while (j < s.size() && j - i <= 32 && isAsciiAlnum(s[j]))
        ++j;
    // The semicolon is required: "&copy 2020" and "&;" stay as they are.
    if (j == i + 1 || j >= s.size() || s[j] != ';')
        return false;
    // A name has to begin with a letter, so "&1a;" is left as text.
    if (const char first = s[i + 1]; !((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return false;
    const auto it = namedReferences().find(s.substr(i + 1, j - i - 1));
    // An unknown name is still a reference, so "&bogus;" is consumed and leaves nothing behind.
    c = it == namedReferences().end() ? 0 : it->second;
    len = j + 1 - i;
    return true;
}

// Moves b forward and e backward by whole characters while pred holds. The result is a view into
// s, empty when every character matches.
template <class Pred>
std::string_view trimIf(std::string_view s, Pred pred) {
    std::size_t b = 0;
    while (b < s.size()) {
        std::size_t len;
        if (!pred(decodeAt(s, b, len)))
            break;
        b += len;
    }
    std::size_t e = s.size();
    while (e > b) {
        const std::size_t start = previousStart(s, e);
        std::size_t len;
        // The character must end exactly at e. Take a space followed by a stray 0x80: b is 1 and e
        // is 2, but previousStart() returns 0, the space already trimmed. Its length of 1 does not
        // reach e, so the loop stops; otherwise e would fall below b and e - b would wrap around.
        if (!pred(decodeAt(s, start, len)) || start + len != e)
            break;
        e = start;
    }
    return s.substr(b, e - b);
}

} // namespace

std::string_view trim(std::string_view s) {
    return trimIf(s, [](char32_t c) { return isSpace(c) || isLineBreak(c); });
}

std::string_view trimSpaces(std::string_view s) {
    return trimIf(s, [](char32_t c) { return isSpace(c); });
}

std::string_view trimSpacesAndTabs(std::string_view s) {
    return trimIf(s, [](char32_t c) { return c == ' ' || c == '\t'; });
}

std::string upperFirst(std::string_view s) {
    if (s.empty())
        return {};
    std::size_t len;
    // Only the byte length of the first character is needed here; the conversion below reads the
    // bytes again.
    decodeAt(s, 0, len);
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(len)));
    // The root locale turns "i" into "I" even on a Turkish system. The result can be longer than
    // the input, as "ß" becomes "SS".
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    out.append(s.substr(len));
    return out;
}

std::string percentEncode(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes three characters at worst, so the string never has to grow.
    out.reserve(s.size() * 3);
    for (char ch : s) {
        // Where char is signed, bytes from 0x80 up would be negative and c >> 4 would index
        // outside hex. "é" is C3 A9 and becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '.' || c == '-' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::vector<std::string_view> lines(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    while (i < s.size()) {
        std::size_t len;
        const char32_t c = decodeAt(s, i, len);
        if (c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            out.push_back(s.substr(start, i - start));
            // Takes the LF of a CRLF pair along, so "a\r\nb" gives "a" and "b" with no empty line
            // between them.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++len;
            i += len;
            start = i;
        } else {
            i += len;
        }
    }
    // Adds the text after the last break, if there is some: "a\n\nb\n" gives "a", "" and "b".
    if (start < s.size())
        out.push_back(s.substr(start));
    return out;
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len;
        const char32_t c = decodeAt(s, i, len);
        if (isSpace(c) || isLineBreak(c)) {
            if (!current.empty())
                out.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is cleared before the next word
            // is built.
            current.clear();
        } else {
            // Copies the original bytes rather than the decoded character, so malformed bytes
            // survive unchanged.
            current.append(s.substr(i, len));
        }
        i += len;
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        // Tests the output rather than the position: "", "a", "", "b" joined with ", " gives "a, ,
        // b". The leading empty item leaves no trace, the later one does.
        if (!out.empty())
            out += separator;
        out += item;
    }
    return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (;;) {
        // The search continues behind the hit in the source, so inserted text is never searched
        // again: replacing "aa" by "a" in "aaa" gives "aa". An empty `from` would match at the
        // same place forever.
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::string_view beforeHash(std::string_view s) {
    const auto hash = s.find('#');
    return hash == std::string_view::npos ? s : s.substr(0, hash);
}

bool hasLetterOrDigit(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // ASCII is settled here without decoding or asking ICU; letters and digits of other
        // scripts go to u_isalnum().
        if (b < 0x80) {
            if (isAsciiAlnum(s[i]))
                return true;
            ++i;
            continue;
        }
        std::size_t len;
        const char32_t c = decodeAt(s, i, len);
        if (u_isalnum(static_cast<UChar32>(c)))
            return true;
        i += len;
    }
    return false;
}

std::string withoutInvisibles(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7F) {
            // Plain ASCII runs are copied whole.
            std::size_t j = i + 1;
            while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
                   static_cast<unsigned char>(s[j]) < 0x7F)
                ++j;
            out.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        std::size_t len;
        const char32_t c = decodeAt(s, i, len);
        // A malformed byte decodes to U+FFFD, which is not invisible, so the original byte is
        // kept.
        if (!isInvisible(c))
            out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

std::string decodeEntities(std::string_view s) {
    if (s.find('&') == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t amp = s.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(s.substr(i));
            break;
        }
        out.append(s.substr(i, amp - i));
        std::size_t len;
        char32_t c;
        if (!reference(s, amp, len, c)) {
            // Keeps the "&" and resumes right after it, so a reference directly behind is still
            // found: "&&amp;" gives "&&".
            out += '&';
            i = amp + 1;
            continue;
        }
        if (c != 0)
            appendUtf8(out, c);
        // Continues behind the reference without rereading its result, which keeps the decoding to
        // one pass: "&amp;lt;" gives "&lt;", not "<".
        i = amp + len;
    }
    return out;
}

std::string cut(std::string_view s, std::size_t limit) {
    // `end` counts bytes and `count` counts code points, so the cut never falls inside a
    // character.
    std::size_t end = 0, count = 0;
    while (end < s.size() && count < limit) {
        std::size_t len;
        decodeAt(s, end, len);
        end += len;
        ++count;
    }
    if (end >= s.size())
        return std::string(s);
    std::string_view kept = s.substr(0, end);
    // Break after a whole word unless that drops more than half of what fits.
    if (const auto space = kept.rfind(' '); space != std::string_view::npos && space >= end / 2)
        kept = kept.substr(0, space);
    // With "red apple, big cat" and a limit of 13, "red apple, bi" fits. Its last space is at 10,
    // not below 13 / 2 = 6, which leaves "red apple,"; the loop then drops the comma and the
    // result is "red apple…".
    kept = trim(kept);
    // Repeats because removing one mark can uncover a space or another mark, as in "word ,;".
    while (!kept.empty() && (kept.back() == ',' || kept.back() == ';' || kept.back() == ':'))
        kept = trim(kept.substr(0, kept.size() - 1));
    return std::string(kept) + "…";
}

} // namespace LookupText
