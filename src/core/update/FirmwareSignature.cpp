/*
 * Wraps OpenSSL's Ed25519 functions for making and loading keys, signing and checking. Public keys
 * travel as raw 32-byte arrays and become an OpenSSL key for the length of one call, while a
 * SigningKey owns its private key from generate or fromPemFile until it is replaced or destroyed.
 * OpenSSL objects sit in owning pointers, so early returns release them. OpenSSL's error queue is
 * shared by the calls of a thread, which is why lastError and signatureHolds empty it.
 */
#include "update/FirmwareSignature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace telvari::update {
namespace {

// These stateless deleters let unique_ptr release each OpenSSL object with the free function that
// belongs to its type.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdFree>;

// The reason OpenSSL gives for its last failure, and its queue emptied.
std::string lastError() {
    // Takes the oldest queued entry, the one recorded first, and drops the rest so that they
    // cannot be mistaken for the reason of a later failure.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return "no reason given";
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

// Gives a null pointer when OpenSSL cannot make the key, so callers test the result before use.
Pkey rawPublic(const PublicKey& key) {
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
}

std::string bioText(BIO* bio) {
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied out before the caller's BIO is
    // freed.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

// Defined here so that the header needs no OpenSSL types.
struct SigningKey::Key {
    Pkey pkey;
};

// Defaulted here and not in the header, because destroying or replacing the unique_ptr needs the
// complete Key type.
SigningKey::SigningKey() = default;
SigningKey::~SigningKey() = default;
SigningKey::SigningKey(SigningKey&&) noexcept = default;
SigningKey& SigningKey::operator=(SigningKey&&) noexcept = default;

bool signatureHolds(const PublicKey& key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature) {
    if (signature.size() != kSignatureSize) return false;
    const Pkey pkey = rawPublic(key);
    const MdCtx ctx(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing, and it takes the message
    // in one call, not in pieces. Only 1 means a match: 0 is a mismatch and a negative value an
    // error, so a plain truth test would accept errors.
    const bool holds = pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
                       EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(),
                                        message.size()) == 1;
    // A signature that does not hold can leave entries in the queue; without this, a later
    // lastError could report them for something unrelated.
    ERR_clear_error();
    return holds;
}

Status publicKeyFromPem(std::string_view pem, PublicKey& key) {
    // The BIO reads the caller's text in place and by its length, so pem needs no terminating zero
    // but must stay alive until the key is parsed.
    const Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    const Pkey pkey(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!pkey) return Status::failure("not a PEM public key: " + lastError());
    // The size alone would not tell the type, since X25519 keys are 32 raw bytes too.
    if (EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) return Status::failure("not an Ed25519 public key");
    std::size_t size = key.size();
    if (EVP_PKEY_get_raw_public_key(pkey.get(), key.data(), &size) != 1 || size != key.size())
        return Status::failure("the public key cannot be read: " + lastError());
    return {};
}

// Returns an empty string when the key cannot be made or written.
std::string publicKeyPem(const PublicKey& key) {
    const Pkey pkey = rawPublic(key);
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!pkey || !bio || PEM_write_bio_PUBKEY(bio.get(), pkey.get()) != 1) return {};
    return bioText(bio.get());
}

Status SigningKey::generate(SigningKey& out) {
    const std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* made = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1)
        return Status::failure("no key could be made: " + lastError());
    // Takes ownership of the generated key. Until this point out is unchanged, so a failure keeps
    // the key it had.
    out.key_ = std::make_unique<Key>(Key{Pkey(made)});
    return {};
}

Status SigningKey::fromPemFile(const std::filesystem::path& file, SigningKey& out) {
    const std::string name = "\"" + file.string() + "\"";
    const Bio bio(BIO_new_file(file.c_str(), "r"));
    if (!bio) return Status::failure(name + " cannot be read: " + lastError());
    Pkey pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!pkey) return Status::failure(name + " is not a PEM private key, or its passphrase is wrong: " + lastError());
    if (EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519) return Status::failure(name + " is not an Ed25519 key");
    // Reached only after the type check, so out keeps its former key when the file is unsuitable.
    out.key_ = std::make_unique<Key>(Key{std::move(pkey)});
    return {};
}

PublicKey SigningKey::publicKey() const {
    PublicKey key{};
    std::size_t size = key.size();
    if (!key_ || EVP_PKEY_get_raw_public_key(key_->pkey.get(), key.data(), &size) != 1) key.fill(0);
    return key;
}

std::string SigningKey::privatePem() const {
    const Bio bio(BIO_new(BIO_s_mem()));
    if (!key_ || !bio ||
        PEM_write_bio_PrivateKey(bio.get(), key_->pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    return bioText(bio.get());
}

Signature SigningKey::sign(std::span<const std::uint8_t> message) const {
    Signature signature{};
    // Goes in as the room available and comes back as the length written, which must be the full
    // 64 bytes to count as a signature.
    std::size_t size = signature.size();
    const MdCtx ctx(EVP_MD_CTX_new());
    if (!key_ || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
        size != signature.size())
        signature.fill(0); // holds for no key
    return signature;
}

} // namespace telvari::update
