#include "lookup/LookupText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace LookupText {

namespace {

// Decodes the code point starting at i; malformed bytes count as one U+FFFD.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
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
    std::size_t i = end - 1;
    while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpace(char32_t c) {
    if (c == ' ' || c == '\t')
        return true;
    if (c < 0x80)
        return false;
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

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
    decodeAt(s, 0, len);
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(len)));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    out.append(s.substr(len));
    return out;
}

std::string percentEncode(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (char ch : s) {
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
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                ++len;
            i += len;
            start = i;
        } else {
            i += len;
        }
    }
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
            current.clear();
        } else {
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

} // namespace LookupText
