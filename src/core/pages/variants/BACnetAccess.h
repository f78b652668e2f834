#pragma once

#include "pages/variants/EdeFile.h"
#include "pages/variants/TablePage.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvari::variants {

// The BACnet objects a BACnet client converter reads into DALI targets and writes from its
// DALI side. The mode (BACnet_Type of the communication parameters: 0 BACnet/IP, 1 MS/TP,
// other values possible) decides what column 2 holds: the device's IP address, its slave
// ID, or nothing, in which case column 2 is hidden and the object type is the rows' key.
class BACnetAccess final : public TablePage {
public:
    enum Grids : std::size_t { Read, Write };
    enum ReadColumn {
        RdNumber, RdEnable, RdKey, RdObjectType, RdInstance, RdProperty, RdNByte, RdEnDest, RdDNet, RdDLen,
        RdDAdd, RdPollTime, RdMaxErr, RdPosition, RdStartBit, RdSwap, RdConvert, RdMnemonic, kReadColumns
    };
    enum WriteColumn {
        WrNumber, WrEnable, WrKey, WrObjectType, WrDataType, WrInstance, WrProperty, WrPriority, WrNByte,
        WrEnDest, WrDNet, WrDLen, WrDAdd, WrChange, WrTimer, WrPollTime, WrMaxErr, WrPosition, WrStartBit,
        WrSwap, WrConvert, WrMnemonic, kWriteColumns
    };
    static constexpr int kRows = 512;
    static constexpr int kIpMode = 0;
    static constexpr int kMstpMode = 1;
    // The largest instance a BACnet object identifier carries (22 bits).
    static constexpr int kMaxInstance = 4194303;

    BACnetAccess();

    // The mode BACnet_Type of the communication parameters sets; none when the file or the
    // key is missing (or the file cannot be read). Values other than 0 and 1 come back as -1.
    static std::optional<int> modeOf(const std::filesystem::path& parGenFile);

    // The mode from the project's communication parameters (IP when they do not say) and the
    // Position lists from its DALI rules.
    void readProject(const ProjectFiles& files) override;
    // Whether the communication parameters named the mode at the last readProject.
    bool modeKnown() const { return modeKnown_; }

    int App_BACnet_Type() const { return mode_; }
    // Sets the mode: column 2 is shown in modes 0 and 1 only, and the key moves with it.
    void setMode(int mode);
    bool keyShown() const { return mode_ == kIpMode || mode_ == kMstpMode; }
    int keyColumn(std::size_t g) const override;
    // The header of column 2 in the mode's words (IP Address or Slave ID).
    void setKeyHeaders(const TextTable& texts);

    // The Position lists: DALI targets for the read table; devices and the Position of every
    // enabled access rule of `rulesFile` (the DALI page's rules file) for the write table.
    void Prepare_Devices_Position_Columns(const std::filesystem::path& rulesFile);

    void check(CheckRun& run) const override;

    // The byte count the NByte cell of read row `row` should hold, by its object type and
    // property; empty when neither says.
    std::string readHint(int row) const;

    // Objects that found no free row, per table.
    struct ImportResult {
        int readLeft = 0;
        int writeLeft = 0;
        bool operator==(const ImportResult&) const = default;
    };
    // Adds the chosen objects of an EDE file to the tables, each into the next row whose key
    // is blank from the end of the table's list on; `idOrIp` names the device. Objects beyond
    // the last free row are left out and counted.
    ImportResult importObjects(const std::vector<TBACnet_Var>& objects, std::string_view idOrIp);

private:
    int mode_ = kIpMode;
    bool modeKnown_ = false;
};

// What the page's checks make of the rows the EDE import writes for an object: whether they
// take its instance (both tables check it alike), and whether the write table takes the
// write row of its BACnet object type, judged on the object type, property, data type and
// NByte the import puts into that row.
bool edeInstanceAccepted(const TBACnet_Var& object);
// The instance as the import lists it: the number, or the file's text where the page
// cannot take it.
std::string edeInstanceShown(const TBACnet_Var& object);
bool edeWriteAccepted(int objectType);

// The device the import dialog names: a slave ID 0 to 254 in MS/TP mode, an IP address in
// IP mode, anything in the others. The text index of the error, or -1 when it is fine.
int checkImportDevice(int mode, std::string_view idOrIp);

} // namespace telvari::variants
