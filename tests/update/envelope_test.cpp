/*
 * Checks how a signed update notice is verified and read, from raw bytes to the sentence the user
 * hears about. A test signs the canonical text of a manifest with a throwaway key, wraps manifest
 * and signature in a JSON envelope, and hands that to evaluate with a running version and a list
 * of accepted public keys. The result separates three outcomes: unreadable input, a signature no
 * listed key confirms, and a verified manifest, which may or may not be newer. Canonical text,
 * Base64, manifest fields and version parsing are also tested alone, since the envelope tests rest
 * on them.
 */
#include "platform/Crypto.h"
#include "update/AppUpdate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Each instance draws its own key pair, so two signers in one test stand for an accepted key and a
// foreign one.
struct Signer {
    Crypto::KeyPair key = Crypto::newKeyPair();
    std::string publicB64() const { return Crypto::base64Encode(key.publicKey); }
    std::string signature(const json& manifest) const {
        return Crypto::base64Encode(Crypto::sign(AppUpdate::canonical(manifest), key.secretKey));
    }
    // The signature covers the canonical text, while the envelope carries the manifest as dump()
    // spells it. Verification therefore has to rebuild the canonical text from the parsed manifest
    // and cannot compare envelope bytes.
    std::string envelope(const json& manifest) const {
        return json{{"manifest", manifest}, {"signature", signature(manifest)}}.dump();
    }
};

json manifest(std::string version = "9.9.9") {
    return json{{"version", version}, {"url", "https://updates.example.org/t.tar.gz"}, {"sha256", "AB"}};
}

} // namespace

// Signatures are made over these exact bytes, so one differently spelled number or escape would
// invalidate a genuine manifest. Whole floats keep their ".0", 1e16 gains a plus sign, and DEL is
// escaped like other control characters.
TEST(UpdateCanonical, WritesSortedCompactAsciiJson) {
    const struct {
        const char* source;
        const char* canonical;
    } cases[] = {
        {R"({"b": [true, null, 1], "a": "é"})", R"({"a":"\u00e9","b":[true,null,1]})"},
        {R"({"b":1,"a":2,"ab":3})", R"({"a":2,"ab":3,"b":1})"},
        {R"({"u":"https://x/y"})", R"({"u":"https://x/y"})"},
        {"{\"t\":\"a\\tb\\n\\u0001\\u007f\"}", R"({"t":"a\tb\n\u0001\u007f"})"},
        {R"({"z":{"y":{"b":0,"a":[]}},"e":{}})", R"({"e":{},"z":{"y":{"a":[],"b":0}}})"},
        // Code-point order: U+FF5E comes before U+1F600, although its UTF-16 unit is larger.
        {"{\"\xF0\x9F\x98\x80\":1,\"\xEF\xBD\x9E\":2}", R"({"\uff5e":2,"\ud83d\ude00":1})"},
        {R"({"n":[1.0,0.5,2.25,-3,1e16,1e-05,100]})", R"({"n":[1.0,0.5,2.25,-3,1e+16,1e-05,100]})"},
        {R"({"q":"say \"hi\" \\ there"})", R"({"q":"say \"hi\" \\ there"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppUpdate::canonical(json::parse(c.source)), c.canonical) << c.source;
}

// In JSON 1, 1.0 and true are different values; if they shared a spelling, one could replace
// another under the same signature.
TEST(UpdateCanonical, TellsBooleansFromNumbers) {
    EXPECT_EQ(AppUpdate::canonical(json::array({true, 1, false, 0, 1.0})), "[true,1,false,0,1.0]");
}

// Each byte string has one accepted spelling. "aGl=" shows the subtle case: "k" is 36 (100100) and
// "l" is 37 (100101), and the last two bits are unused padding, so a lenient decoder would read
// both "aGk=" and "aGl=" as "hi".
TEST(UpdateBase64, DecodesOnlyTheCanonicalStandardForm) {
    EXPECT_EQ(Crypto::base64Decode("aGk="), "hi");
    EXPECT_EQ(Crypto::base64Decode("aGlk"), "hid");
    EXPECT_EQ(Crypto::base64Decode(""), "");
    for (const char* bad :
         {"aGk", "aGk=\n", " aGk=", "aG\nk=", "aGl=", "aGk==", "a=Gk", "aGk=aGk=", "aG_k", "aGk-"})
        EXPECT_FALSE(Crypto::base64Decode(bad).has_value()) << bad;
    const std::string bytes = "\x00\xff\x10 all 256?";
    EXPECT_EQ(Crypto::base64Decode(Crypto::base64Encode(bytes)), bytes);
}

TEST(UpdateEnvelope, VerifiesOnlyWithATrustedKey) {
    const Signer signer;
    const Signer stranger;
    const std::string envelope = signer.envelope(manifest());

    EXPECT_TRUE(AppUpdate::evaluate(envelope, "1.1.0", {signer.publicB64()}).available);
    // A failed signature yields no info at all, so a caller cannot act on fields from an
    // unverified manifest.
    const auto refused = AppUpdate::evaluate(envelope, "1.1.0", {stranger.publicB64()});
    EXPECT_FALSE(refused.info.has_value());
    EXPECT_EQ(refused.message, AppUpdate::wrongKey);
    EXPECT_EQ(AppUpdate::evaluate(envelope, "1.1.0", {}).message, AppUpdate::wrongKey);
    // A first key that is not Base64 does not stop the second from being tried.
    EXPECT_TRUE(AppUpdate::evaluate(envelope, "1.1.0", {"not base64!", signer.publicB64()}).info.has_value());
    // Nor does a key of the wrong length.
    EXPECT_TRUE(AppUpdate::evaluate(envelope, "1.1.0", {"aGk=", signer.publicB64()}).info.has_value());
}

TEST(UpdateEnvelope, RefusesWhatWasNotSignedExactly) {
    const Signer signer;
    const json m = manifest();
    const std::string signature = signer.signature(m);
    const auto evaluate = [&](const json& envelope) {
        return AppUpdate::evaluate(envelope.dump(), "1.2.0", {signer.publicB64()});
    };
    json changed = m;
    changed["extra"] = "keys the program does not read are signed too";
    // dump() escapes the line break and parsing restores it, so the Base64 decoder meets a real
    // newline inside the signature.
    json withLineBreak = {{"manifest", m},
                          {"signature", signature.substr(0, 40) + "\n" + signature.substr(40)}};
    json trailing = {{"manifest", m}, {"signature", signature + "AAAA"}};
    for (const json& envelope :
         {json{{"manifest", changed}, {"signature", signature}}, withLineBreak, trailing}) {
        // These envelopes have the right shape, with a manifest object and a signature string, so
        // the answer is the wrong key and not unreadable, even where the signature text is not
        // valid Base64.
        const auto result = evaluate(envelope);
        EXPECT_FALSE(result.info.has_value()) << envelope.dump();
        EXPECT_EQ(result.message, AppUpdate::wrongKey);
    }
    // The envelope's own layout is not signed: other keys and spacing change nothing.
    json reordered = {{"signature", signature}, {"comment", "mirror 2"}, {"manifest", m}};
    EXPECT_TRUE(AppUpdate::evaluate(reordered.dump(4), "1.2.0", {signer.publicB64()}).available);
}

TEST(UpdateEnvelope, SaysWhyItCouldNotBeRead) {
    const Signer signer;
    // Signed with the accepted key, so it passes verification and is refused only when its fields
    // are read.
    json noURL = {{"version", "9.9.9"}};
    const struct {
        std::string bytes;
        std::string_view message;
    } cases[] = {
        {"not json", AppUpdate::unreadable},
        {"[1,2]", AppUpdate::unreadable},
        {R"({"manifest":"x","signature":"y"})", AppUpdate::unreadable},
        {json{{"manifest", manifest()}, {"signature", 5}}.dump(), AppUpdate::unreadable},
        {json{{"signature", "abc="}}.dump(), AppUpdate::unreadable},
        // Signed correctly, but no address: unreadable, not the wrong key.
        {signer.envelope(noURL), AppUpdate::unreadable},
    };
    for (const auto& c : cases) {
        const auto result = AppUpdate::evaluate(c.bytes, "1.2.0", {signer.publicB64()});
        EXPECT_FALSE(result.info.has_value()) << c.bytes;
        EXPECT_FALSE(result.available);
        EXPECT_EQ(result.message, c.message) << c.bytes;
    }
}

// Nothing this deep was ever signed, and it is refused before anything walks it.
TEST(UpdateEnvelope, ADeeplyNestedManifestIsTheWrongKeysNeverACrash) {
    const Signer signer;
    const std::string signature = signer.signature(manifest());
    // The text is joined by hand because dump() recurses once per level, and 400,000 levels could
    // exhaust the test's own stack.
    const std::string deep = std::string(400000, '[') + std::string(400000, ']');
    const struct {
        const char* label;
        std::string bytes;
        std::string_view message;
    } cases[] = {
        {"a manifest with a key 400,000 levels deep",
         R"({"manifest": {"version": "9.9.9", "url": "https://x/t.tar.gz", "x": )" + deep +
             R"(}, "signature": ")" + signature + R"("})",
         AppUpdate::wrongKey},
        {"brackets that never close", std::string(400000, '['), AppUpdate::unreadable},
    };
    for (const auto& c : cases) {
        const auto result = AppUpdate::evaluate(c.bytes, "1.2.0", {signer.publicB64()});
        // The label is printed in place of the bytes, which run to 800,000 brackets in the first
        // case.
        EXPECT_FALSE(result.info.has_value()) << c.label;
        EXPECT_EQ(result.message, c.message) << c.label;
    }
}

TEST(UpdateEnvelope, OffersOnlyNewerVersionsInTheManifestsOwnSpelling) {
    const Signer signer;
    const auto evaluate = [&](const std::string& offered, const std::string& running) {
        return AppUpdate::evaluate(signer.envelope(manifest(offered)), running, {signer.publicB64()});
    };
    EXPECT_EQ(evaluate("9.9.9", "1.1.0").message, "Version 9.9.9 is available. You have 1.1.0.");
    EXPECT_EQ(evaluate("2.0", "1.2.0").message, "Version 2.0 is available. You have 1.2.0.");
    // An equal version still returns its info: the manifest was verified and read, there is just
    // nothing to offer.
    const auto same = evaluate("1.2.0", "1.2.0");
    EXPECT_FALSE(same.available);
    EXPECT_TRUE(same.info.has_value());
    EXPECT_EQ(same.message, AppUpdate::newest);
    EXPECT_FALSE(evaluate("1.1.9", "1.2.0").available);
}

// Optional fields of the wrong type fall back instead of failing the manifest: size 1.5 becomes 0
// and a numeric min_macos becomes absent. Version and url are required, and a numeric version is
// refused. Unread keys stay in raw.
TEST(UpdateManifest, ReadsItsFieldsTolerantly) {
    const auto info = AppUpdate::Info::from(json::parse(
        R"({"version":"2.0","url":"u","sha256":"ABCdef","size":1.5,"notes":" \n Faster lookups \n\n","min_macos":3,"x":1})"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sha256, "abcdef");
    EXPECT_EQ(info->size, 0);
    EXPECT_EQ(info->notes, "Faster lookups");
    EXPECT_FALSE(info->minMacOS.has_value());
    EXPECT_EQ(info->raw["x"], 1);
    EXPECT_EQ(AppUpdate::Info::from(json::parse(R"({"version":"1","url":"u","size":4096})"))->size, 4096);
    EXPECT_FALSE(AppUpdate::Info::from(json::parse(R"({"version":1,"url":"u"})")));
    EXPECT_FALSE(AppUpdate::Info::from(json::parse(R"({"version":"1"})")));
}

// The cases fit one rule: split at dots, skip empty pieces, join the ASCII digits of each piece,
// keep three numbers and fill up with zeros. So "2-beta3" gives 23, while a piece without ASCII
// digits, or with a number too large, counts as 0 but keeps its place.
TEST(UpdateVersions, ReadNumbersNotText) {
    using V = AppUpdate::Version;
    const struct {
        std::optional<std::string> text;
        V version;
    } cases[] = {
        {"1.2", V{1, 2, 0}},
        {"1.2.0.9", V{1, 2, 0}},
        {"v2.0", V{2, 0, 0}},
        {"1..2", V{1, 2, 0}},
        {"1.2-beta3", V{1, 23, 0}},
        {"", V{0, 0, 0}},
        {std::nullopt, V{0, 0, 0}},
        {".5.", V{5, 0, 0}},
        {"1.\xC2\xBD.3", V{1, 0, 3}},
        {"\xEF\xBC\x91.2", V{0, 2, 0}},
        {"99999999999999999999.1", V{0, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppUpdate::parseVersion(c.text), c.version) << c.text.value_or("(none)");
    // As text "0.10.0" would sort before "0.9.0"; as numbers 10 beats 9. Missing parts count as
    // zero, so "1.2" equals "1.2.0".
    EXPECT_TRUE(AppUpdate::isNewer("0.10.0", "0.9.0"));
    EXPECT_FALSE(AppUpdate::isNewer("1.1.0", "1.1.0"));
    EXPECT_FALSE(AppUpdate::isNewer("1.2", "1.2.0"));
    EXPECT_TRUE(AppUpdate::isNewer("1.2.0.1", "1.1.99"));
}
