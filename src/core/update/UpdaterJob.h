#pragma once

#include "common/Status.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace telvari::update {

using Ipv4 = std::array<std::uint8_t, 4>;

// One operation of the updater's parameter file, its values read and checked.
struct JobOperation {
    Ipv4 address{};                 // Ope_IP_Address, else the device's address
    std::uint16_t port = 0;         // Ope_Port
    std::uint16_t portSec = 0;      // Ope_Port_Sec: tried when Ope_Port does not answer
    bool erase = false;             // Ope_Erase_Memory
    std::filesystem::path file;     // Ope_FileName
    std::uint32_t startAddress = 0; // Ope_Start_Address
    std::uint8_t memoryType = 0;    // Ope_Memory_Type
    std::uint8_t bankType = 0;      // Ope_Bank_Type: 1 firmware file, 2 configuration image
    bool readBack = false;          // Ope_Read_Back
    bool writeCss = false;          // Ope_Write_CSS
    std::uint32_t addressCss = 0;   // Ope_Address_CSS
    std::uint8_t commandCss = 0;    // Ope_Command_CSS
    bool goToAppAfter = false;      // Ope_GoToApp_After
};

// What the updater is asked to do: the parameter file Ethernet_Update.xml.
struct UpdaterJob {
    std::string title;
    Ipv4 device{}; // IP_Address_Dev
    std::uint16_t applicationPort = 0;
    std::uint16_t bootPort = 0;
    std::uint16_t bootPortSec = 0;
    std::uint32_t protectionAddress = 0;
    std::string protection; // the first Protection
    std::vector<JobOperation> operations;
};

inline constexpr std::uint8_t kBankFirmware = 1;
inline constexpr std::uint8_t kBankConfiguration = 2;

// Reads the parameter file through the well-formedness gate and checks every value. The
// reason of a failure names the file and the element. An address must be four dotted
// numbers: the updater never resolves names, so it contacts nothing but what the file says.
Status readUpdaterJob(const std::filesystem::path& file, UpdaterJob& job);
// The same over a parsed document; `label` names it in messages.
Status parseUpdaterJob(const pugi::xml_document& doc, const std::string& label, UpdaterJob& job);

std::string formatIpv4(const Ipv4& address);
// "0x" followed by upper-case hex digits.
std::string hexText(std::uint32_t value);

} // namespace telvari::update
