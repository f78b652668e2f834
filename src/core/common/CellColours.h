#pragma once

#include <cstdint>

// The cell colours the pages' grids share, as RGB; a column without one (0) keeps the
// window's own. The same colour marks the same kind of column on every page.
namespace telvari::colour {

inline constexpr std::uint32_t kOrange = 0xFFD8B0; // Enable
inline constexpr std::uint32_t kBlue = 0xE0FAFE;   // what a row addresses
inline constexpr std::uint32_t kGreen = 0xA8FFA8;  // when it is sent or polled
inline constexpr std::uint32_t kPink = 0xFCD6F4;   // where its data lie in the data array
inline constexpr std::uint32_t kYellow = 0xFFFFA8; // how the data are shaped
inline constexpr std::uint32_t kLilac = 0xD5D5FF;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;  // the user's description

} // namespace telvari::colour
