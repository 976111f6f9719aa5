/*
 * Hashes, signs and verifies through libsodium, and converts Base64 with code of its own that
 * needs no library. Whatever calls libsodium goes through `ready` first, which initialises it once
 * for the process. A hash runs from construction through any number of updates to one `hexDigest`.
 * Keys and signatures have their lengths checked before their pointers are handed over, because
 * libsodium reads fixed sizes and cannot see how long a string is.
 */
#include "platform/Crypto.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sodium.h>

namespace Crypto {

namespace {

// Threads that arrive during the first call wait until it has finished. sodium_init returns 1 when
// it had already run, so only a negative value is a failure.
void ready() {
    // sodium_init is thread-safe and idempotent; once is enough for us.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            std::abort(); // no safe randomness: nothing here may go on without it
    });
}

// Only changes the pointer type; the result is valid no longer than the text behind the view.
const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of `alphabet`, so the two must agree: 'A' is 0, 'b' is 27, '0' is 52. "=" gives -1
// too, and base64Decode decides whether it may stand there.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

struct Sha256::State {
    crypto_hash_sha256_state hash{};
};

Sha256::Sha256()
    : state_(std::make_unique<State>()) {
    ready();
    crypto_hash_sha256_init(&state_->hash);
}

// Defined here because unique_ptr needs the complete `State` to delete it.
Sha256::~Sha256() = default;

// How the data is split does not matter: "ab" then "c" gives the digest of "abc".
void Sha256::update(std::string_view data) {
    crypto_hash_sha256_update(&state_->hash, bytes(data), data.size());
}

std::string Sha256::hexDigest() {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state_->hash, digest.data());
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    // High half first, so the byte 0xAF becomes "af".
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

std::string sha256Hex(std::string_view data) {
    Sha256 hash;
    hash.update(data);
    return hash.hexDigest();
}

std::string base64Encode(std::string_view data) {
    std::string out;
    // Rounds up to whole groups of four characters: 1 to 3 bytes need 4, 4 bytes need 8.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // The casts to uint8_t stop a byte above 127 from being sign-extended over its neighbours.
        // "Man" packs to 0x4D616E, which splits into 19, 22, 5, 46: "TWFu".
        const std::uint32_t n = (std::uint32_t(std::uint8_t(data[i])) << 16) |
                                (std::uint32_t(std::uint8_t(data[i + 1])) << 8) | std::uint8_t(data[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // One or two bytes are left, with zeros filling the missing ones: "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (const std::size_t rest = data.size() - i; rest > 0) {
        std::uint32_t n = std::uint32_t(std::uint8_t(data[i])) << 16;
        if (rest == 2)
            n |= std::uint32_t(std::uint8_t(data[i + 1])) << 8;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // Empty text passes and decodes to an empty string, which differs from none.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int v = sextet(c);
            if (v < 0) {
                // "=" only as the padding at the very end.
                if (!(last && c == '=' && k >= 4 - padding))
                    return std::nullopt;
                // Padding counts as zero bits, so the group still fills 24 bits and the shifts
                // below hold.
                v = 0;
            }
            n = (n << 6) | std::uint32_t(v);
        }
        // "TWE=" packs to 0x4D6100 and yields "Ma". "TWF=" packs to 0x4D6140; its low byte is not
        // zero, so it is refused although it would yield the same two bytes.
        out += char((n >> 16) & 0xFF);
        if (!last || padding < 2)
            out += char((n >> 8) & 0xFF);
        if (!last || padding < 1)
            out += char(n & 0xFF);
        // A canonical encoding leaves the bits under the padding zero.
        if (last && ((padding == 1 && (n & 0xFF) != 0) || (padding == 2 && (n & 0xFFFF) != 0)))
            return std::nullopt;
    }
    return out;
}

bool verify(std::string_view message, std::string_view signature, std::string_view publicKey) {
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    ready();
    return crypto_sign_verify_detached(bytes(signature), bytes(message), message.size(), bytes(publicKey)) ==
           0;
}

KeyPair newKeyPair() {
    ready();
    KeyPair pair;
    // Sized first, because libsodium writes straight into the buffers.
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

// Ed25519 is deterministic: the same message and key give the same signature. The null argument is
// the optional length output, not needed as the size is fixed.
std::string sign(std::string_view message, std::string_view secretKey) {
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    ready();
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytes(message),
                         message.size(), bytes(secretKey));
    return signature;
}

} // namespace Crypto
