#pragma once

#include "common/Status.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::variants::msg {
// Server objects that an EDS file cannot carry, each naming the rows.
inline constexpr int kEdsObjectTwice = 10050;    // row, row, grid, index, sub-index
inline constexpr int kEdsNByteDiffers = 10051;   // row, grid, row, grid, index, sub-index, N Byte, N Byte
inline constexpr int kEdsSubZeroBeside = 10052;  // row, grid, index (sub-index 0), row, grid, sub-index
} // namespace telvari::variants::msg

// The CANopen electronic data sheet of a project: the converter's fixed communication
// objects, its receive and transmit PDOs with the data objects they map, and one
// manufacturer object per index of its SDO server list. The lists are read and checked by
// the PDO and SDO server pages' own models, so a file those pages refuse is refused here.
namespace telvari::variants::eds {

struct Pdo {
    std::uint32_t cobId = 0;
    int dimension = 8; // bytes, 1 to 8
};

struct PdoLists {
    std::vector<Pdo> receive;
    std::vector<Pdo> transmit;
};

struct SDO_Sub_Type {
    std::uint8_t subIndex = 0;
    std::uint8_t nByte = 0;
    std::uint8_t readOnly = 0; // 1 for objects of the server's read list only
    std::string Mnemonic;      // not written to the file
};

struct SDO_Index {
    std::uint16_t Index = 0;
    std::vector<SDO_Sub_Type> Sub_Indexs;
};

// The local date and time the file is stamped with.
struct Stamp {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
};
Stamp now();

// The PDO lists of PDO_CANopen.xml in `folder`; none when the file is missing. Fails with
// the page's own message (in the language of `texts`) when the file cannot be read whole
// or its check fails.
Status Read_PDO_Lists(const std::filesystem::path& folder, const TextTable& texts, PdoLists& out);
// The SDO server's objects of SDO_Server_CANopen.xml in `folder`, by index in order of first
// appearance; none when the file is missing. An object in both lists is one entry, read and
// written. Fails as Read_PDO_Lists does, and where the lists hold what an EDS file cannot
// carry: an object twice in one list, an object whose N Byte differs between the lists, a
// SubIndex 0 beside other SubIndexes of its Index.
Status Read_SDO_List(const std::filesystem::path& folder, const TextTable& texts, std::vector<SDO_Index>& out);
// Position of `index` in `list`, or -1.
int Find_SDO_Index(const std::vector<SDO_Index>& list, int index);
// Orders the sub-indexes of every index, ascending.
void Sort_SDO_Subs(std::vector<SDO_Index>& list);

// The whole file, CR LF line ends, ASCII.
std::string Build_EDS_Text(const PdoLists& pdos, const std::vector<SDO_Index>& sdos, const Stamp& stamp);

// Reads the project in `folder` and writes its EDS to `file` through the atomic writer;
// nothing is written when a list cannot be read or is refused.
Status Write_EDS_File(const std::filesystem::path& folder, const std::filesystem::path& file, const TextTable& texts,
                      const Stamp& stamp = now());

} // namespace telvari::variants::eds
