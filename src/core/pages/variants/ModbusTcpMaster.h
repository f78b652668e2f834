#pragma once

#include "pages/variants/TablePage.h"

#include <string_view>

namespace telvari::variants {

// The Modbus requests a Modbus TCP master converter sends: read requests fill its data
// array from their Position on, write requests take their data from it.
class ModbusTcpMaster final : public TablePage {
public:
    enum Grids : std::size_t { Read, Write };
    enum ReadColumn {
        RdNumber, RdEnable, RdIp, RdPort, RdSlaveId, RdType, RdAddress, RdNPoint,
        RdPollTime, RdMaxError, RdPosition, RdBit, RdSwap, RdMnemonic, kReadColumns
    };
    enum WriteColumn {
        WrNumber, WrEnable, WrIp, WrPort, WrSlaveId, WrType, WrAddress, WrNPoint, WrPollTime,
        WrOnChange, WrOnCmd, WrMaxError, WrPosition, WrBit, WrSwap, WrMnemonic, kWriteColumns
    };
    static constexpr int kRows = 512;
    // The sizes of the array areas that read requests fill and write requests take from.
    static constexpr int NByte_IN = 128;
    static constexpr int NByte_OUT = 1540;

    ModbusTcpMaster();

    void check(CheckRun& run) const override;
    // The last byte of the data array that row r of the read or write grid takes.
    static int lastByte(const Grid& g, int r, bool readGrid);
};

// True when `text` is NOT a dotted IPv4 address: four parts 0 to 255, untrimmed.
bool Check_IP_Address(std::string_view text);

} // namespace telvari::variants
