#pragma once

#include "image/BankDecoder.h"

#include <string>

namespace telvari::image {

// A decoded image as readable tables: general block, rules, functions, channel flags and
// whether the checksum holds.
std::string formatDecodedImage(const DecodedImage& decoded);

// Shortest text that reads back as the same float.
std::string floatText(float v);

} // namespace telvari::image
