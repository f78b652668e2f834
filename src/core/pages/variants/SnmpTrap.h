#pragma once

#include "pages/variants/TablePage.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace telvari::variants {

// The SNMP objects an SNMP converter offers: read objects, which a manager reads and the
// converter can also send as traps, and write objects, which a manager sets. Each maps a
// part of the converter's data array; its Description is its name in the exported MIB.
class SnmpTrap final : public TablePage {
public:
    enum Grids : std::size_t { Read, Write };
    enum ReadColumn {
        RdNumber, RdEnable, RdCommunity, RdType, RdOnChange, RdOnCmd, RdOnTimer, RdTime, RdPosition,
        RdBit, RdNumBits, RdDescription, RdIp, RdConversion, RdMnemonic, kReadColumns
    };
    enum WriteColumn {
        WrNumber, WrEnable, WrCommunity, WrType, WrPosition, WrBit, WrNumBits, WrDescription, WrConversion,
        WrMnemonic, kWriteColumns
    };
    static constexpr int kRows = 256;
    // The objects of a project that has no file yet, on each grid.
    static constexpr int kDefaultObjects = 64;
    static constexpr int NByte_IN = 1440;
    static constexpr int NByte_OUT = 1440;

    SnmpTrap();

    // As every table page, then the default objects when there is no file, and the objects
    // numbered.
    Status load(const std::filesystem::path& file) override;
    // The 64 default objects of each grid over a reset page.
    void fillDefaults();
    // Numbers the switched-on rows of grid g in column 0; the others show no number.
    void Index_Row_Build(std::size_t g);

    void check(CheckRun& run) const override;
};

// Whether `str` fails the character check: every character a digit or an ASCII letter, and
// with Check_Type 1 the first a lower-case letter. The empty text passes.
bool Check_Error_CommName_Desc(std::string_view str, int Check_Type);

// The names the exported MIB gives the objects: the description, or "bufferinval" /
// "bufferoutval" and the object's number when it is empty.
std::vector<std::string> mibObjectNames(const std::vector<std::string>& descriptions, bool read);

// Where an object name would break the MIB: it equals, letter case aside, a name that the
// module imports from SNMPv2-SMI or that SNMPv2-SMI defines (`reserved`), a name of the
// module's own (fixed or generated for the read objects) or another object's name. The
// read names come first; `list` is 0 for read, 1 for write.
struct NameClash {
    int list;
    std::size_t index;
    bool reserved = false;
};
std::optional<NameClash> firstNameClash(const std::vector<std::string>& readNames,
                                        const std::vector<std::string>& writeNames);
// Every clash in that order, until `f` returns false.
void forEachNameClash(const std::vector<std::string>& readNames, const std::vector<std::string>& writeNames,
                      const std::function<bool(const NameClash&)>& f);
// The message text of a clash, without the row.
int nameClashText(const NameClash& clash);

// The longest description and community name: the columns' limit, well below the 64
// characters a MIB name may have.
inline constexpr std::size_t kMaxDescription = 15;
inline constexpr std::size_t kMaxCommunityName = 15;

namespace msg {
inline constexpr int kSnmpReadNameTaken = 2688;
inline constexpr int kSnmpWriteNameTaken = 2689;
inline constexpr int kSnmpReadDescriptionLong = 2691;
inline constexpr int kSnmpWriteDescriptionLong = 2692;
inline constexpr int kSnmpReadCommunityLong = 10053;
inline constexpr int kSnmpWriteCommunityLong = 10054;
inline constexpr int kSnmpReadNameReserved = 10055;
inline constexpr int kSnmpWriteNameReserved = 10056;
} // namespace msg

} // namespace telvari::variants
