#pragma once

#include "common/Status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::variants {

// One object of the MIB: its description (its name), its kind and its width, bits of an
// Int object or bytes of a String object.
struct MibObject {
    std::string description;
    bool isInt = true;
    int width = 8;
    bool operator==(const MibObject&) const = default;
};

struct MibLists {
    std::vector<MibObject> read, write;
};

// The objects in use of a saved SNMP_Trap.xml, in file order; without the file the 64
// default read and write objects.
Status Build_MIB_Lists(const std::filesystem::path& snmpFile, MibLists& lists);

// The MIB module of the objects: ASCII, lines ending in CR LF.
std::string mibText(const MibLists& lists);

// Writes the module, replacing `file`. Names that would make the module invalid refuse it.
Status Write_MIB_File(const std::filesystem::path& file, const MibLists& lists);

// The whole export of a project: the page's check on its saved file (its first message
// refuses the export), the objects of that file, the module written to `target`.
Status exportMib(const std::filesystem::path& projectFolder, const std::filesystem::path& target,
                 const TextTable& texts);

} // namespace telvari::variants
