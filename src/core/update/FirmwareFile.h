#pragma once

#include "common/Status.h"
#include "update/UpdaterJob.h"

#include <cstdint>
#include <span>
#include <vector>

// The converter's firmware file (MASTER/Sim41508.sim): a 24-byte header, then the code.
//   0  "TVFW"           magic
//   4  uint16 1         format version
//   6  uint16 24        header size
//   8  uint32           load address (the operation's start address must name it)
//  12  uint32           code length
//  16  uint32           CRC-32 of the code
//  20  uint32           CRC-32 of header bytes 0 to 19
// Numbers little-endian. The header keeps a firmware from being loaded where it does not
// belong or loaded half-copied.
namespace telvari::update {

inline constexpr std::size_t kFirmwareHeaderSize = 24;

std::vector<std::uint8_t> makeFirmwareFile(std::uint32_t loadAddress, std::span<const std::uint8_t> code);

// Checks a firmware file's header and gives its code.
Status firmwareCode(std::span<const std::uint8_t> file, std::uint32_t startAddress,
                    std::vector<std::uint8_t>& code);

// The bytes an operation sends: a firmware file's code, or a configuration image as it is.
// The reason of a failure names the file.
Status loadTransferData(const JobOperation& op, std::vector<std::uint8_t>& data);

} // namespace telvari::update
