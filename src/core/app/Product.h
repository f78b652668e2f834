#pragma once

namespace telvari::product {

// The converter variant this build configures.
inline constexpr const char* kCode = "KV41508";
inline constexpr const char* kDescription = "DALI / BACnet Slave - Converter";
inline constexpr const char* kVersion = "1.107";
inline constexpr const char* kDocumentCode = "KD41508";
// The device model, as the maker's download page names it.
inline constexpr const char* kModelCode = "KH41508";
inline constexpr const char* kWindowTitle = "Tarvix - Configurator KV41508 - DALI / BACnet Slave ";

} // namespace telvari::product
