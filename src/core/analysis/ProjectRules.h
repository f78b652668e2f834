#pragma once

#include "analysis/Problem.h"
#include "pages/ProjectCheck.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The problems that no page check sees: they lie between rows, between files, or in what a
// page reads more loosely than it writes.
namespace telvari::analysis {

// The fixed codes of these problems; docs/problem-codes.md lists them.
namespace code {
inline constexpr std::string_view kUnreadable = "project.unreadable";
inline constexpr std::string_view kEnableValue = "project.enable-value";
inline constexpr std::string_view kRuleFunctionEmpty = "project.rule-function-empty";
inline constexpr std::string_view kNextFunctionRange = "project.next-function-range";
inline constexpr std::string_view kNextFunctionEmpty = "project.next-function-empty";
inline constexpr std::string_view kChainLoop = "project.chain-loop";
inline constexpr std::string_view kOverlap = "project.overlap";
inline constexpr std::string_view kPositionBeyond = "project.position-beyond";
inline constexpr std::string_view kDeviceNotSelected = "project.device-not-selected";
inline constexpr std::string_view kCobIdReserved = "project.cobid-reserved";
inline constexpr std::string_view kNoPosition = "project.no-position";
} // namespace code

// The section name of grid g of a checked file, as its file spells it.
std::string sectionOf(const CheckedFile& file, int grid);

// The problems of one checked file as a whole: why it could not be read, Enable texts that
// are neither Y nor N and, on the table pages, rows that share bytes of an area, reserved
// COB-IDs and BACnet client rows without a Position.
void fileProblems(const CheckedFile& file, const TextTable& texts, std::vector<Problem>& out);

// The bytes row `row` of grid g of a table page takes, when `col` is the column whose
// number is the row's first byte (none elsewhere, or while the row's cells name no bytes):
// the step a series of positions leaves each row.
std::optional<int> rowBytes(const variants::TablePage& page, std::size_t g, int row, int col);

// The DALI rules and functions as the image compiler reads them (every row of the file):
// references to empty functions, Next Functions out of range, to empty rows or in a loop,
// rules sharing data bytes or reaching past the array, Device rules on devices not ticked.
void daliProblems(const std::filesystem::path& projectFolder, const TextTable& texts, std::vector<Problem>& out);

} // namespace telvari::analysis
