#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Ed25519 signatures, SHA-256 and strict Base64, backed by libsodium. Keys,
// signatures and digests are raw bytes in std::string unless a name says hex
// or Base64.
namespace Crypto {

inline constexpr std::size_t publicKeyBytes = 32;
inline constexpr std::size_t secretKeyBytes = 64;
inline constexpr std::size_t signatureBytes = 64;

// SHA-256 fed piece by piece, so a download can be hashed while it arrives.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // 64 lower-case hexadecimal digits; the object is spent afterwards.
    std::string hexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string sha256Hex(std::string_view bytes);

// Standard alphabet with "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);
// Only the canonical standard form: the whole text is Base64 (no white space,
// no line breaks, nothing after the padding), its length a multiple of four,
// and the bits the padding leaves unused are zero. None for anything else.
std::optional<std::string> base64Decode(std::string_view text);

// False for keys or signatures of the wrong length.
bool verify(std::string_view message, std::string_view signature, std::string_view publicKey);

struct KeyPair {
    std::string publicKey; // 32 bytes
    std::string secretKey; // 64 bytes: the seed followed by the public key
};
KeyPair newKeyPair();
// The detached signature (64 bytes); empty for a secret key of the wrong length.
std::string sign(std::string_view message, std::string_view secretKey);

} // namespace Crypto
