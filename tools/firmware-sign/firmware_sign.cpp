// Signs the converter's firmware file with the maker's private key, and makes key pairs.
//   firmware-sign --key KEY [--firmware-version N] IN OUT
//   firmware-sign --new-key PRIVATE PUBLIC
//   firmware-sign --check-public-key PUBLIC
#include "common/AtomicFile.h"
#include "update/BootProtocol.h"
#include "update/FirmwareFile.h"
#include "update/UpdaterJob.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace telvari;
using namespace telvari::update;

// Each byte becomes exactly two lower-case digits: "%02x" pads small values, so the bytes 0a and
// ff give "0aff". The third element of `two` holds the terminating zero.
std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    char two[3];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// Returns the exit status as well as printing, so that a caller can report and leave in one
// statement: return fail(...).
int fail(const std::string& why) {
    std::cerr << "firmware-sign: " << why << '\n';
    return 1;
}

// A private key file must be its owner's alone: one that others can read is no secret.
Status ownersOnly(const std::string& file) {
    // Works on the permission bits alone. Mask 077 picks out all rights of group and others, so
    // 0600 and 0400 pass, while 0640 leaves 040 and is refused. An errno text is returned when the
    // file cannot be examined.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return Status::failure("\"" + file + "\": " + std::strerror(errno));
    if (info.st_mode & 077) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return Status::failure("\"" + file + "\" can be read or changed by others (mode " + mode +
                               "): keep the private key to its owner (chmod 600)");
    }
    return {};
}

// Generates the pair in memory, stores the private half first and writes the public file only once
// the private one is on disk, so a public key is not handed out without its other half.
int newKey(const std::string& privateFile, const std::string& publicFile) {
    SigningKey key;
    if (Status s = SigningKey::generate(key); !s) return fail(s.error());
    const std::string pem = key.privatePem();
    // A key is never replaced: firmware signed with it would no longer find its key.
    const int fd = ::open(privateFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes open fail when the name exists, so there is no gap between testing for a key
    // and creating it. Mode 0600 applies from creation on, and sign() refuses a key file that
    // grants more.
    if (fd < 0) return fail("\"" + privateFile + "\": " + std::strerror(errno) + " (an existing key is never replaced)");
    // A short write counts as failure, and so does an fsync that fails: part of a PEM text is no
    // key.
    const bool written = ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // The incomplete file is removed, since O_EXCL would otherwise stop the next attempt with the
    // same name.
    if (!written) {
        ::unlink(privateFile.c_str());
        return fail("\"" + privateFile + "\" cannot be written");
    }
    if (Status s = writeFileAtomic(publicFile, publicKeyPem(key.publicKey()), 0644); !s) return fail(s.error());
    std::cout << privateFile << ": new private key (keep it secret)\n"
              << publicFile << ": its public key " << hex(key.publicKey()) << '\n';
    return 0;
}

// Prints the key in the same hex form as newKey() and sign(), so that the outputs can be compared
// by eye.
int checkPublicKey(const std::string& file) {
    std::string pem;
    PublicKey key{};
    if (Status s = readWholeFile(file, pem); !s) return fail(s.error());
    // The error text completes the sentence begun here, so it has to read on after "is".
    if (Status s = publicKeyFromPem(pem, key); !s) return fail("\"" + file + "\" is " + s.error());
    std::cout << file << ": Ed25519 public key " << hex(key) << '\n';
    return 0;
}

// Checks everything about the key, the input and the target bank before it signs, and checks the
// signed bytes before it writes. Each failure returns 1 without OUT having been written by this
// function's earlier steps.
int sign(const std::string& keyFile, std::optional<std::uint32_t> version, const std::string& in,
         const std::string& out) {
    if (Status s = ownersOnly(keyFile); !s) return fail(s.error());
    SigningKey key;
    if (Status s = SigningKey::fromPemFile(keyFile, key); !s) return fail(s.error());
    std::string text;
    if (Status s = readWholeFile(in, text); !s) return fail(s.error());
    // `file` is only a view of `text`, so `text` must stay alive and unchanged while the view is
    // in use.
    const auto file = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    FirmwareHeader header;
    std::span<const std::uint8_t> code;
    if (Status s = readFirmwareFile(file, header, code); !s) return fail("\"" + in + "\" " + s.error());
    // A file of the old format has no version: the maker names it.
    if (!version && header.format != kFirmwareFormat)
        return fail("\"" + in + "\" is of format " + std::to_string(header.format) +
                    ", which has no firmware version: give one with --firmware-version");
    // A version given on the command line wins over the one in the file. With IN at version 7, no
    // option signs 7 again and --firmware-version 8 signs 8.
    const std::uint32_t v = version.value_or(header.version);
    const boot::Bank& bank = *boot::bankOf(kBankFirmware);
    // bank.end is the first address past the bank, hence the end - 1 in the message: an end of
    // 2000 hex is shown as 1FFF hex.
    if (!boot::inBank(bank, header.loadAddress, code.size()))
        return fail("\"" + in + "\" holds " + std::to_string(code.size()) + " bytes for " +
                    hexText(header.loadAddress) + ", which do not fit the firmware bank (" + hexText(bank.first) +
                    " to " + hexText(bank.end - 1) + ")");
    const std::vector<std::uint8_t> signedFile = makeFirmwareFile(header.loadAddress, code, v, key);
    // The new file is parsed again from its own bytes and checked with the public half, the same
    // two steps that a reader of the file would take.
    FirmwareHeader check;
    std::span<const std::uint8_t> checkCode;
    if (!readFirmwareFile(signedFile, check, checkCode) || !checkFirmwareSignature(check, checkCode, key.publicKey()))
        return fail("the signature made does not hold; nothing was written");
    if (Status s = writeFileAtomic(out, {reinterpret_cast<const char*>(signedFile.data()), signedFile.size()}, 0644);
        !s)
        return fail(s.error());
    std::cout << out << ": firmware version " << v << ", " << code.size() << " bytes of code for "
              << hexText(header.loadAddress) << ", signed for public key " << hex(key.publicKey()) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Signs the converter's firmware file (format 2, Ed25519) with the maker's private key.\n"
                 "IN is a firmware file of format 1 (give --firmware-version) or 2 (signed again)."};
    std::string key, in, out, check;
    std::vector<std::string> pair;
    // Optional, so that a version of 0 given on purpose differs from no version given.
    std::optional<std::uint32_t> version;
    auto* keyOption = app.add_option("--key", key, "The private key (PEM, PKCS#8); asks for its passphrase when it has one");
    app.add_option("--firmware-version", version,
                   "The firmware's version: raise it with every release (default: the version IN holds)");
    // expected(2) means that `pair` holds either nothing or both names, which the pair[1] below
    // relies on.
    auto* newKeyOption =
        app.add_option("--new-key", pair, "Make a key pair: PRIVATE (never replaced, mode 0600) and PUBLIC")
            ->expected(2)
            ->excludes(keyOption);
    app.add_option("--check-public-key", check, "Check a PEM public key and print it")
        ->excludes(keyOption)
        ->excludes(newKeyOption);
    app.add_option("IN", in, "The firmware file to sign");
    app.add_option("OUT", out, "The signed firmware file to write");
    CLI11_PARSE(app, argc, argv);
    if (!pair.empty()) return newKey(pair[0], pair[1]);
    if (!check.empty()) return checkPublicKey(check);
    // IN and OUT are not marked as required in the parser, because the other two modes work
    // without them. They are checked here, once those modes have been ruled out.
    if (key.empty() || in.empty() || out.empty()) return fail("give --key KEY IN OUT (see --help)");
    return sign(key, version, in, out);
}
