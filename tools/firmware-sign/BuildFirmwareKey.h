#pragma once

#include "update/FirmwareSignature.h"

#include <filesystem>

// The firmware key of this build: a build setting (TELVARI_FIRMWARE_PUBLIC_KEY), else a test
// key made for the build folder.
namespace telvari::update {

// The public key as PEM text, as the build was given it.
const char* buildFirmwareKeyPem();

// The public key whose signatures this build accepts.
PublicKey buildFirmwareKey();

// The private half of the build folder's test key, for demonstration firmware; empty when
// the build trusts a maker's key.
std::filesystem::path buildTestKeyFile();

} // namespace telvari::update
