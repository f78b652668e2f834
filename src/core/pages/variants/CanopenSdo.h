#pragma once

#include "pages/variants/TablePage.h"

namespace telvari::variants {

// The SDO lists of a CANopen converter, one model for its two pages. As a client the
// converter sends SDO requests to other devices (reads fill its data array, writes take
// from it); as a server it offers manufacturer objects whose bytes lie in that array.
class CanopenSdo : public TablePage {
public:
    enum class Role { Client, Server };
    enum Grids : std::size_t { Read, Write };
    // Client grids: the write grid has On Change after Poll Time, which moves the rest right.
    enum ClientColumn {
        ClNumber, ClDevice, ClIndex, ClSubIndex, ClNByte, ClPollTime, ClAddByte1, ClMnemonic = ClAddByte1 + 4,
        kClientReadColumns
    };
    enum ClientWriteColumn { CwOnChange = ClPollTime + 1, CwAddByte1, CwMnemonic = CwAddByte1 + 4, kClientWriteColumns };
    // Server grids, read and write alike.
    enum ServerColumn { SvNumber, SvIndex, SvSubIndex, SvNByte, SvAddByte1, SvMnemonic = SvAddByte1 + 4, kServerColumns };

    static constexpr int kClientRows = 256;
    static constexpr int kServerRows = 500;
    // The sizes of the array areas that the read and the write grid address.
    static constexpr int NByte_IN = 1440;
    static constexpr int NByte_OUT = 1440;

    explicit CanopenSdo(Role role);

    Role role() const { return role_; }
    void check(CheckRun& run) const override;

private:
    Role role_;
};

// The two pages' models by name, for what builds a page by its type.
class SdoClientCanopen final : public CanopenSdo {
public:
    SdoClientCanopen() : CanopenSdo(Role::Client) {}
};
class SdoServerCanopen final : public CanopenSdo {
public:
    SdoServerCanopen() : CanopenSdo(Role::Server) {}
};

} // namespace telvari::variants
