/*
 * Decides whether a downloaded update manifest carries a trusted signature and is newer than the
 * running program. The envelope text is parsed, its manifest is written back out in one canonical
 * byte form, and the signature is checked over those bytes, not over the text as received.
 * parseEnvelope reads the fields into an Info only after that check, and evaluate then compares
 * versions. Escaping, key order and number layout in the writer must stay byte-for-byte the same,
 * or manifests already signed stop verifying.
 */
#include "data/C.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "platform/Crypto.h"
#include "update/AppUpdate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace AppUpdate {

namespace {

void writeString(std::string_view text, std::string& out) {
    out += '"';
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    char escape[16];
    const auto unit = [&](std::uint32_t u) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
        out += escape;
    };
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves i past at least one byte even on a malformed sequence, so the loop always
        // ends.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            c = 0xFFFD; // text built in memory may not be UTF-8; JSON read from a file always is
        switch (c) {
        case '\b':
            out += "\\b";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            unit(static_cast<std::uint32_t>(c));
        } else {
            const auto v = static_cast<std::uint32_t>(c) - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
}

// The shortest text that reads back as the same double, laid out as Python's
// repr lays it out: plain digits with ".0" for decimal exponents from -4 to
// 15, otherwise "1e+16" and "1.5e-07". The signing tool shares this code, and
// the layout makes the canonical form agree with json.dumps.
std::string floatText(double d) {
    if (!std::isfinite(d))
        return "null";
    char buffer[64];
    // Scientific form has one digit before the point, so the parts separate easily: 1234.5 comes
    // as "1.2345e+03", giving digits "12345", exponent 3, point 4 and count 5.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    if (ec != std::errc())
        return "null";
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = text.front() == '-';
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int point = exponent + 1; // digits before the decimal point
    const int count = static_cast<int>(digits.size());

    std::string out = negative ? "-" : "";
    // 0.0001 has point -3 and stays plain, 0.00001 has -4 and does not; 1e15 has point 16 and
    // stays plain, 1e16 has 17.
    if (point <= -4 || point > 16) {
        out += digits.substr(0, 1);
        if (count > 1)
            out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    if (point <= 0)
        return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    if (point < count)
        return out + digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    // 1500 has digits "15" and point 4, so two zeros are added: "1500.0". Negative zero keeps its
    // sign as "-0.0".
    return out + digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
}

// No space is put between tokens. The recursion goes as deep as the value does, so outside input
// should come through SafeJSON::parse, which limits nesting.
void write(const nlohmann::json& value, std::string& out) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
    case Type::object: {
        // The object keeps its keys in a std::map, whose byte order is code-point order for UTF-8.
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            writeString(key, out);
            out += ':';
            write(member, out);
        }
        out += '}';
        return;
    }
    case Type::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            write(element, out);
        }
        out += ']';
        return;
    }
    case Type::string:
        writeString(value.get_ref<const std::string&>(), out);
        return;
    case Type::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    // The number kind set by the parser decides the text: 1 is written "1" but 1.0 is written
    // "1.0", so the two need different signatures.
    case Type::number_float:
        out += floatText(value.get<double>());
        return;
    case Type::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return;
    case Type::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    default:
        out += "null";
        return;
    }
}

// The digits of one piece of a version text: the characters Unicode counts as
// numeric, read as a decimal number only when they are all ASCII digits.
std::int64_t versionNumber(std::string_view piece) {
    std::string digits;
    bool plain = true;
    const auto* s = reinterpret_cast<const std::uint8_t*>(piece.data());
    const auto length = static_cast<std::int32_t>(piece.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0 || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            continue;
        if (c >= '0' && c <= '9')
            digits += static_cast<char>(c);
        else
            plain = false;
    }
    std::int64_t n = 0;
    // One numeric character outside ASCII, such as a superscript two, makes the whole piece 0.
    // Otherwise digits join across other characters: "12b3" reads as 123.
    if (!plain || digits.empty())
        return 0;
    // A number too large for 64 bits counts as 0, not as the maximum.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

} // namespace

// In a test build a non-empty environment variable replaces the built-in keys instead of adding to
// them; otherwise the built-in pair is used.
std::vector<std::string> trustedKeysB64() {
    if (C::testBuild)
        if (const char* keys = std::getenv("TARVELO_TEST_UPDATE_KEYS"); keys && *keys) {
            std::vector<std::string> out;
            std::string_view rest(keys);
            // The break below ends the loop after the piece that no comma follows: "a,b" gives two
            // entries, and a trailing comma adds an empty one.
            for (auto comma = rest.find(',');; comma = rest.find(',')) {
                out.emplace_back(rest.substr(0, comma));
                if (comma == std::string_view::npos)
                    break;
                rest.remove_prefix(comma + 1);
            }
            return out;
        }
    return {std::string(C::updatePublicKeyB64), std::string(C::updateMacPublicKeyB64)};
}

// Uses the same decoding and length conditions as verifyTrusted, so false means no signature can
// pass with this list.
bool trustsAnyKey(const std::vector<std::string>& trustedKeys) {
    return std::any_of(trustedKeys.begin(), trustedKeys.end(), [](const std::string& keyText) {
        const auto key = Crypto::base64Decode(keyText);
        return key && key->size() == Crypto::publicKeyBytes;
    });
}

// For example, {"b": 1, "a": [true, null]} becomes {"a":[true,null],"b":1}.
std::string canonical(const nlohmann::json& value) {
    std::string out;
    write(value, out);
    return out;
}

// One matching key is enough. A key that does not decode or has the wrong length is passed over
// without ending the search, and an empty list gives false.
bool verifyTrusted(std::string_view bytes, std::string_view signatureB64,
                   const std::vector<std::string>& trustedKeys) {
    for (const std::string& keyText : trustedKeys) {
        const auto key = Crypto::base64Decode(keyText);
        if (!key)
            continue;
        const auto signature = Crypto::base64Decode(signatureB64);
        if (!signature)
            continue;
        if (key->size() != Crypto::publicKeyBytes)
            continue;
        if (Crypto::verify(bytes, *signature, *key))
            return true;
    }
    return false;
}

// Does not look at signatures; parseEnvelope verifies first. A missing or non-string version or
// url rejects the manifest, while an optional field of the wrong type leaves its default.
std::optional<Info> Info::from(const nlohmann::json& manifest) {
    if (!manifest.is_object())
        return std::nullopt;
    const auto version = manifest.find("version");
    const auto url = manifest.find("url");
    if (version == manifest.end() || !version->is_string() || url == manifest.end() || !url->is_string())
        return std::nullopt;
    Info info;
    info.version = version->get<std::string>();
    info.url = url->get<std::string>();
    if (const auto sha = manifest.find("sha256"); sha != manifest.end() && sha->is_string())
        info.sha256 = Unicode::lower(sha->get_ref<const std::string&>());
    if (const auto size = manifest.find("size"); size != manifest.end()) {
        // is_number_integer is also true for unsigned values, so this test must come first. A size
        // above the int64 maximum becomes 0 instead of wrapping; a negative one is kept.
        if (size->is_number_unsigned())
            info.size = size->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())
                            ? static_cast<std::int64_t>(size->get<std::uint64_t>())
                            : 0;
        else if (size->is_number_integer())
            info.size = size->get<std::int64_t>();
    }
    if (const auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string())
        info.notes = Unicode::trimWhitespace(notes->get_ref<const std::string&>());
    if (const auto minimum = manifest.find("min_macos"); minimum != manifest.end() && minimum->is_string())
        info.minMacOS = minimum->get<std::string>();
    info.raw = manifest;
    return info;
}

// Exactly one half of the pair is filled. wrongKey means no trusted key matched or the JSON was
// nested too deeply; unreadable covers every other failure, including a signed manifest without a
// usable version or url.
std::pair<std::optional<Info>, std::optional<std::string>>
parseEnvelope(std::string_view bytes, const std::vector<std::string>& trustedKeys) {
    const auto unreadableResult =
        std::make_pair(std::optional<Info>(), std::optional<std::string>(unreadable));
    const auto parsed = SafeJSON::parse(bytes);
    if (!parsed) {
        // Manifests are signed by a tool that reads them with this same parser,
        // so JSON nested deeper than it takes never carried a trusted signature.
        // Telling that from garbage reads the text once more without building anything.
        if (SafeJSON::nestedTooDeeply(bytes) && nlohmann::json::accept(bytes))
            return {std::nullopt, std::string(wrongKey)};
        return unreadableResult;
    }
    const nlohmann::json& envelope = *parsed;
    if (!envelope.is_object())
        return unreadableResult;
    const auto manifest = envelope.find("manifest");
    if (manifest == envelope.end() || !manifest->is_object())
        return unreadableResult;
    const auto signature = envelope.find("signature");
    if (signature == envelope.end() || !signature->is_string())
        return unreadableResult;
    // The signature covers the manifest alone, so other envelope members must not be relied on.
    // Spacing and key order in the received text make no difference.
    if (!verifyTrusted(canonical(*manifest), signature->get_ref<const std::string&>(), trustedKeys))
        return {std::nullopt, std::string(wrongKey)};
    if (auto info = Info::from(*manifest))
        return {std::move(info), std::nullopt};
    return unreadableResult;
}

Version parseVersion(std::optional<std::string_view> text) {
    const std::string_view whole = text.value_or("0");
    Version out{0, 0, 0};
    std::size_t filled = 0;
    std::size_t start = 0;
    while (start <= whole.size() && filled < out.size()) {
        const auto dot = whole.find('.', start);
        const auto piece =
            whole.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty piece takes no place, but one without digits fills a place with 0: "1..2" gives
        // {1, 2, 0}, "1.x.2" gives {1, 0, 2}.
        if (!piece.empty())
            out[filled++] = versionNumber(piece);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return out;
}

// Parts compare as numbers from the left, so 1.10 is newer than 1.9, while 1.2 and 1.2.0 are equal
// and neither is newer.
bool isNewer(std::optional<std::string_view> candidate, std::string_view than) {
    return parseVersion(candidate) > parseVersion(than);
}

CheckResult evaluate(std::string_view bytes, std::string_view currentVersion,
                     const std::vector<std::string>& trustedKeys) {
    auto [info, message] = parseEnvelope(bytes, trustedKeys);
    if (!info)
        return {false, std::nullopt, message.value_or("")};
    // The Info goes back even when there is nothing to install, which tells this result from a
    // failed check, where it is empty.
    if (!isNewer(info->version, currentVersion))
        return {false, std::move(info), std::string(newest)};
    std::string text =
        "Version " + info->version + " is available. You have " + std::string(currentVersion) + ".";
    return {true, std::move(info), std::move(text)};
}

} // namespace AppUpdate
