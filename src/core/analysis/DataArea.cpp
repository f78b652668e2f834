/*
 * Chooses, from the project file a page belongs to, the size of the data area behind a grid and
 * the function that lists the bytes one row takes in it. Rows either give a start and a length,
 * which become a run of bytes, or name their bytes cell by cell. Cells are read only when the
 * claim is called, so it sees the page as it is then. The claim gets the page as an argument and
 * casts or indexes it by kind, so it must be given a page of the kind the area was made for.
 */
#include "analysis/DataArea.h"

#include "common/IntConv.h"
#include "common/Text.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/SnmpTrap.h"

#include <algorithm>
#include <optional>

namespace telvari::analysis {
namespace {

using variants::TablePage;

// Bytes first to last; no area is larger than the cap, which keeps a wild value small.
Claim byteRun(int first, int last) {
    constexpr int kCap = 4096;
    Claim out;
    // Bytes below 0 are dropped and a run that ends before it starts is empty: -2 to 3 gives 0 to
    // 3, and 5 to 4 gives nothing.
    for (int b = std::max(first, 0); b <= std::min(last, kCap); ++b) out.push_back(b);
    return out;
}

// Cells each naming one byte, the first `count` of them.
Claim cellsNamingBytes(const Grid& grid, int r, int firstColumn, int count) {
    // A cell that is no number is skipped without ending the list. Repeats and numbers outside the
    // area stay in, so cells 4, x, 4 give 4 twice.
    Claim out;
    for (int k = 0; k < count; ++k)
        if (const std::optional<int> b = strToInt(trimmed(grid.text(r, firstColumn + k)))) out.push_back(*b);
    return out;
}

} // namespace

Area areaOf(const TablePage& page, std::size_t g) {
    using namespace variants;
    switch (page.definition().file) {
    case ProjectFile::KnxSetAccess:
        return {KnxAccess::Max_Num_Byte, [](const TablePage& p, std::size_t, int r) {
                    const std::optional<int> position = strToInt(p.grid(0).text(r, KnxAccess::Position));
                    // Both cells must be numbers before the end is worked out. That end is one
                    // past the last byte, hence the - 1 below.
                    if (!position || !strToInt(p.grid(0).text(r, KnxAccess::Length))) return Claim{};
                    return byteRun(*position, KnxAccess::endOf(p.grid(0), r) - 1);
                },
                KnxAccess::Position};
    case ProjectFile::CanRecFrames:
    case ProjectFile::CanSendFrames:
        // The file kind tested by the case is what makes this cast valid, and the one inside the
        // claim. No position column is set, since several cells name the bytes.
        return {static_cast<const CanFrames&>(page).MAX_Byte(), [](const TablePage& p, std::size_t, int r) {
                    const auto& frames = static_cast<const CanFrames&>(p);
                    // A dimension that is no number counts as 0 and claims nothing; 12 is cut to
                    // 8, so no column past the eighth byte cell is read.
                    const int dimension = std::clamp(strToIntDef(p.grid(0).text(r, CanFrames::Dimension), 0), 0, 8);
                    return cellsNamingBytes(p.grid(0), r, frames.firstByteColumn(), dimension);
                }};
    case ProjectFile::PdoCanopen:
        return {g == CanopenPdo::Receive ? CanopenPdo::NByte_IN : CanopenPdo::NByte_OUT,
                [](const TablePage& p, std::size_t g, int r) {
                    // The Rx columns are used for both grids, receive and transmit.
                    const int dimension = std::clamp(strToIntDef(p.grid(g).text(r, CanopenPdo::RxDimension), 0), 0, 8);
                    return cellsNamingBytes(p.grid(g), r, CanopenPdo::RxAddB1, dimension);
                }};
    case ProjectFile::SdoClientCanopen:
    case ProjectFile::SdoServerCanopen: {
        const bool client = page.definition().file == ProjectFile::SdoClientCanopen;
        // The address bytes follow N Byte, which follows Index and SubIndex.
        const int index = client ? int{CanopenSdo::ClIndex} : int{CanopenSdo::SvIndex};
        const int firstByte = client ? (g == CanopenSdo::Read ? int{CanopenSdo::ClAddByte1} : int{CanopenSdo::CwAddByte1})
                                     : int{CanopenSdo::SvAddByte1};
        // The area runs up to and including the byte with the constant's number, so its size is
        // one more.
        return {(g == CanopenSdo::Read ? CanopenSdo::NByte_IN : CanopenSdo::NByte_OUT) + 1,
                [index, firstByte](const TablePage& p, std::size_t g, int r) {
                    const int nByte = std::clamp(strToIntDef(p.grid(g).text(r, index + 2), 0), 0, 4);
                    return cellsNamingBytes(p.grid(g), r, firstByte, nByte);
                }};
    }
    case ProjectFile::ModbusTcpMasterSetAccess:
        return {g == ModbusTcpMaster::Read ? ModbusTcpMaster::NByte_IN : ModbusTcpMaster::NByte_OUT,
                [](const TablePage& p, std::size_t g, int r) {
                    const bool read = g == ModbusTcpMaster::Read;
                    const int positionColumn = read ? int{ModbusTcpMaster::RdPosition} : int{ModbusTcpMaster::WrPosition};
                    const std::optional<int> position = strToInt(p.grid(g).text(r, positionColumn));
                    // The point count is read from the same column in both grids. Unlike the KNX
                    // end, lastByte is already the last byte taken, so nothing is subtracted.
                    if (!position || !strToInt(p.grid(g).text(r, ModbusTcpMaster::RdNPoint))) return Claim{};
                    return byteRun(*position, ModbusTcpMaster::lastByte(p.grid(g), r, read));
                },
                g == ModbusTcpMaster::Read ? int{ModbusTcpMaster::RdPosition} : int{ModbusTcpMaster::WrPosition}};
    case ProjectFile::SnmpTrap:
        return {g == SnmpTrap::Read ? SnmpTrap::NByte_IN : SnmpTrap::NByte_OUT, [](const TablePage& p, std::size_t g, int r) {
                    const bool read = g == SnmpTrap::Read;
                    const Grid& cells = p.grid(g);
                    const std::optional<int> position =
                        strToInt(trimmed(cells.text(r, read ? int{SnmpTrap::RdPosition} : int{SnmpTrap::WrPosition})));
                    const std::optional<int> count =
                        strToInt(cells.text(r, read ? int{SnmpTrap::RdNumBits} : int{SnmpTrap::WrNumBits}));
                    // A count below 1 claims nothing, like a cell that is no number.
                    if (!position || !count || *count < 1) return Claim{};
                    // An integer takes NumBits bits from its Bit on; a string NumBits bytes.
                    if (equalsIgnoringCase(cells.text(r, read ? int{SnmpTrap::RdType} : int{SnmpTrap::WrType}), "INT")) {
                        const int bit = strToIntDef(trimmed(cells.text(r, read ? int{SnmpTrap::RdBit} : int{SnmpTrap::WrBit})), 0);
                        // The start bit can push the value into a further byte: 4 bits from bit 6
                        // give (6 + 4 - 1) / 8 = 1, so two bytes are taken. A Bit cell that is no
                        // number counts as 0.
                        return byteRun(*position, *position + (bit + *count - 1) / 8);
                    }
                    return byteRun(*position, *position + *count - 1);
                },
                g == SnmpTrap::Read ? int{SnmpTrap::RdPosition} : int{SnmpTrap::WrPosition}};
    default:
        // The size is 0 and the claim is empty here; calling an empty std::function throws, so
        // look at the size first.
        return {};
    }
}

} // namespace telvari::analysis
