#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvari {

// The longest period in milliseconds that a page takes for a poll, a send, a time-out or a
// timer.
inline constexpr int kMaxTime = 100000000;

// Small readers of typed values. None of them keeps state or shows anything; the caller
// decides what to report. "Trimmed" means blanks and control characters removed at both ends.

// True when `text` is four dot-separated integers 0 to 255 (each part trimmed). The parts go
// to `parts`; they are meaningful only on true. The fourth part is everything after the third
// dot, so "1.2.3.4.5" fails on "4.5".
bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts);

// An error flag: true when a part of a dotted address is missing or not 0 to 255, in which
// case that byte is 0. Parts are not trimmed. An empty text is an error and leaves `bytes` alone.
bool IP_To_Bytes(std::string_view text, std::array<std::uint8_t, 4>& bytes);

// True when `text` is a.b.c.d:port (parts trimmed, bytes 0 to 255, port 0 to 65535). On false
// every output is 0.
bool Check_BACnet_Address(std::string_view text, std::array<std::uint8_t, 4>& bytes, std::uint16_t& port);

// 0 when `text` is a valid KNX address, 1 when not. With `group` off it is an individual
// address (area.line.device, or one number 1 to 65535); with it on a group address (main/sub,
// main/middle/sub, or one number 1 to 65535). `allowZero` admits the individual address 0.0.0.
int Check_KNX_Address(std::string_view text, bool group, bool allowZero);

// True when the text holds no ".", i.e. it can only be a KNX group address.
bool Is_Group_Address(std::string_view text);

// The serial ports present, as device paths in `devFolder`, in increasing order. A port is
// present when the kernel lists a device behind it under `sysClassTty`; legacy UART slots
// that the kernel always creates count only when a UART answers there (or the port is in use).
std::vector<std::string> Get_Com_Ports(const std::filesystem::path& sysClassTty = "/sys/class/tty",
                                       const std::filesystem::path& devFolder = "/dev");

// The decimal separator of the user's regional settings: the locale's decimal point when it
// is "," or ".", else ",". `localeDecimalPoint` is the locale's value as read; the overload
// without it reads the user's LC_NUMERIC locale.
char Get_Decimal_Separator();
char Get_Decimal_Separator(std::string_view localeDecimalPoint);

// The project's one reading of a decimal number. Every "," becomes "." when `separator` is
// ".", and every "." becomes "," otherwise; the result must then be an optional sign,
// decimal digits, and optionally `separator` followed by more digits. No exponent, no
// blanks, no thousands separators. On success `value` is the number rounded to single
// precision; on failure it is 1.0.
bool Text_To_Float(std::string_view text, char separator, float& value);

} // namespace telvari
