#pragma once

#include <array>
#include <cstddef>
#include <filesystem>

namespace telvari {

// The files a project folder can hold, one per page, in the order their paths are set.
enum class ProjectFile : std::size_t {
    ParGen,
    DaliAccess,
    Dali2Access,
    ModbusTcpMasterSetAccess,
    DmxDefaultValues,
    BacnetMasterAccess,
    ModbusMasterSetAccess,
    SnmpTrap,
    CanRecFrames,
    CanSendFrames,
    SdoServerCanopen,
    SdoClientCanopen,
    PdoCanopen,
    KnxSetAccess,
};

inline constexpr std::size_t kProjectFileCount = 14;

inline constexpr std::array<const char*, kProjectFileCount> kProjectFileNames = {
    "ParGen.xml",          "DALI_Access.xml",          "DALI2_Access.xml",       "ModbusTCPM_SetAccess.xml",
    "DMX_Default_Values.xml", "BACnet_Master_Access.xml", "ModbusM_SetAccess.xml", "SNMP_Trap.xml",
    "CAN_Rec_Frames.xml",  "CAN_Send_Frames.xml",      "SDO_Server_CANopen.xml", "SDO_Client_CANopen.xml",
    "PDO_CANopen.xml",     "KNX_SetAccess.xml",
};

// Full path of every project file of the open project; all empty while none is open,
// so that nothing can be read or written outside a project by mistake.
class ProjectFiles {
public:
    void setFolder(const std::filesystem::path& projectFolder) {
        for (std::size_t i = 0; i < kProjectFileCount; ++i)
            paths_[i] = projectFolder.empty() ? std::filesystem::path() : projectFolder / kProjectFileNames[i];
    }
    const std::filesystem::path& operator[](ProjectFile f) const { return paths_[static_cast<std::size_t>(f)]; }
    const std::array<std::filesystem::path, kProjectFileCount>& all() const { return paths_; }

private:
    std::array<std::filesystem::path, kProjectFileCount> paths_{};
};

} // namespace telvari
