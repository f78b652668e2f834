#pragma once

#include "common/Status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// Ed25519 signatures of firmware files, by OpenSSL's libcrypto: the maker signs with a
// private key kept away from every build, the updater and the converter check with the
// public key they were built with.
namespace telvari::update {

inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kSignatureSize = 64;
using PublicKey = std::array<std::uint8_t, kPublicKeySize>;
using Signature = std::array<std::uint8_t, kSignatureSize>;

// True when `signature` is the signature of `message` by the private half of `key`.
bool signatureHolds(const PublicKey& key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature);

// A public key from its PEM text (SubjectPublicKeyInfo, as `openssl pkey -pubout` writes it).
Status publicKeyFromPem(std::string_view pem, PublicKey& key);
std::string publicKeyPem(const PublicKey& key);

// A private signing key.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(SigningKey&&) noexcept;
    SigningKey& operator=(SigningKey&&) noexcept;

    // A new key from the system's random generator.
    static Status generate(SigningKey& key);
    // A PEM private key (PKCS#8). OpenSSL asks for the passphrase on the terminal when the
    // file is encrypted.
    static Status fromPemFile(const std::filesystem::path& file, SigningKey& key);

    bool valid() const { return key_ != nullptr; }
    PublicKey publicKey() const;
    // The key as PEM text (PKCS#8, unencrypted): for a test key only, written by its owner
    // with no access for anyone else.
    std::string privatePem() const;
    Signature sign(std::span<const std::uint8_t> message) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

} // namespace telvari::update
