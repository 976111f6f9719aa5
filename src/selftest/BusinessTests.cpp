/*
 * Both groups of checks get their input from values made in memory, and the results go to the
 * caller's tester. The updater group compares the built-in keys and feed address, then signs a
 * manifest with a new key pair and judges the same envelope twice, under different trusted keys.
 * The feedback group builds one record and inspects its fields and its read-back text.
 */
#include "selftest/BusinessTests.h"

#include "BuildConfig.h"
#include "data/C.h"
#include "platform/Crypto.h"
#include "selftest/SelfTester.h"
#include "update/AppUpdate.h"
#include "update/Feedback.h"

#include <nlohmann/json.hpp>

namespace BusinessTests {

namespace {

void updates(SelfTester& t) {
    const std::vector<std::string> ownPair{std::string(C::updatePublicKeyB64),
                                           std::string(C::updateMacPublicKeyB64)};
    t.equal("the update keys are the application's own pair", AppUpdate::trustedKeysB64(), ownPair);
    t.equal("the Linux feed", AppUpdate::manifestURL(), C::updateFeedURL());
    // The parts have to be compared as numbers: 10 is above 9, while as text "0.10.0" would sort
    // before "0.9.0".
    t.check("0.10.0 is newer than 0.9.0", AppUpdate::isNewer("0.10.0", "0.9.0"));
    t.check("1.1.0 is not newer than 1.1.0", !AppUpdate::isNewer("1.1.0", "1.1.0"));

    // A key made for this run only: nothing signed is stored, so the check holds for any key.
    const Crypto::KeyPair key = Crypto::newKeyPair();
    const nlohmann::json manifest{
        {"product", "Tarvelo"},
        {"version", "9.9.9"},
        {"url", "https://" + std::string(build_config::updateHost) + "/x.tar.gz"},
        {"sha256", "ab"},
        {"size", 1},
        {"notes", "No\u00eb"},
    };
    // The signature covers the canonical form of the manifest, not the text dumped into the
    // envelope below. The non-ASCII letter in the notes makes the two sides agree on its encoding
    // as well.
    const std::string signature =
        Crypto::base64Encode(Crypto::sign(AppUpdate::canonical(manifest), key.secretKey));
    const std::string envelope = nlohmann::json{{"manifest", manifest}, {"signature", signature}}.dump();

    // The envelope is the same in both checks. Only the list of trusted keys differs, so the key
    // alone decides the outcome.
    t.check("a manifest from an unknown key is refused",
            !AppUpdate::evaluate(envelope, "1.1.0", AppUpdate::trustedKeysB64()).info.has_value());
    t.check("a correctly signed newer manifest is offered",
            AppUpdate::evaluate(envelope, "1.1.0", {Crypto::base64Encode(key.publicKey)}).available);
}

// What a record carries: the message as typed, no name anywhere, and a read-back that says so.
void feedback(SelfTester& t) {
    const nlohmann::json record = Feedback::build("bug", "  hello  ");
    const std::string message = record.value("message", "");
    t.check("feedback message trimmed", message == "hello",
            [&] { return "got " + message + ", want hello"; });
    // Points into record, and stays null when diagnostics is absent or not an object, so the name
    // check below can skip it.
    const nlohmann::json* diagnostics = record.contains("diagnostics") && record["diagnostics"].is_object()
                                            ? &record["diagnostics"]
                                            : nullptr;
    t.check("feedback carries no name",
            !record.contains("name") && !(diagnostics && diagnostics->contains("name")));
    t.check("feedback read back says what is attached",
            Feedback::readBack(record).find("No journal entries, scores or lookups are included") !=
                std::string::npos);
}

} // namespace

void run(SelfTester& t) {
    t.section("Updates and feedback");
    updates(t);
    feedback(t);
}

} // namespace BusinessTests
