#pragma once

#include "common/Status.h"
#include "update/FirmwareSignature.h"
#include "update/UpdaterJob.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The converter's firmware file (MASTER/Sim41508.sim), format 2: a 92-byte header, then the code.
//   0  "TVFW"           magic
//   4  uint16 2         format version
//   6  uint16 92        header size
//   8  uint32           load address (the operation's start address must name it)
//  12  uint32           code length
//  16  uint32           CRC-32 of the code
//  20  uint32           firmware version: the maker raises it with every release
//  24  uint32           CRC-32 of header bytes 0 to 23
//  28  64 bytes         Ed25519 signature over header bytes 0 to 27 followed by the code
// Numbers little-endian. The CRCs tell a damaged file; only the signature tells the maker's.
// Format 1 (a 24-byte header: bytes 0 to 19 as above, then the CRC of bytes 0 to 19) carries
// no signature: it is read so that it can be named and signed, and never loaded.
namespace telvari::update {

inline constexpr std::uint16_t kFirmwareFormat = 2;
inline constexpr std::size_t kFirmwareHeaderSize = 92;
inline constexpr std::size_t kFirmwareSignedHeader = 28; // the header bytes the signature covers
inline constexpr std::size_t kFirmwareFormat1HeaderSize = 24;

struct FirmwareHeader {
    std::uint16_t format = 0;
    std::uint32_t loadAddress = 0;
    std::uint32_t codeLength = 0;
    std::uint32_t codeCrc = 0;
    std::uint32_t version = 0; // format 2 only
    std::vector<std::uint8_t> bytes; // the header as the file holds it
};

// Reads the header of either format at the start of `bytes` and checks its magic, size and CRC.
Status readFirmwareHeader(std::span<const std::uint8_t> bytes, FirmwareHeader& header);
// Reads a whole firmware file of either format: its header, and code of the announced length
// and CRC.
Status readFirmwareFile(std::span<const std::uint8_t> file, FirmwareHeader& header,
                        std::span<const std::uint8_t>& code);
// Holds when the header is of format 2 and its signature by the private half of `key` covers
// the header and `code`. The reason says which failed; without a key nothing holds.
Status checkFirmwareSignature(const FirmwareHeader& header, std::span<const std::uint8_t> code,
                              const std::optional<PublicKey>& key);

// A signed firmware file (format 2).
std::vector<std::uint8_t> makeFirmwareFile(std::uint32_t loadAddress, std::span<const std::uint8_t> code,
                                           std::uint32_t version, const SigningKey& key);

// What an operation sends: a firmware file's code with its header, or a configuration image
// as it is.
struct TransferData {
    std::vector<std::uint8_t> bytes;
    std::optional<FirmwareHeader> firmware;
};

// Reads the operation's file and checks a firmware file's header, code and load address (not
// its signature). The reason of a failure names the file.
Status loadTransferData(const JobOperation& op, TransferData& data);

} // namespace telvari::update
