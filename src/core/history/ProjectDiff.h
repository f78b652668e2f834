#pragma once

#include "image/BankDecoder.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvari {
class TextTable;
}

// What differs between two versions of a project, read as the pages and the image decoder
// read them: never the text of the files.
namespace telvari::history {

struct Difference {
    std::string file;    // the page file, e.g. "DALI2_Access.xml"; for an image: "bank.bin"
    std::string grid;    // the grid's section name as the file spells it; for an image the decoded field's group
    int row = 0;         // 0 for a value outside any grid (e.g. a ParGen key, a general-block field)
    std::string column;  // the column's file attribute / key; for an image the decoded field's name
    std::string oldValue, newValue;  // "" for a row or value absent on that side
    bool operator==(const Difference&) const = default;
};

struct DiffResult {
    std::vector<Difference> differences;
    std::string error;
    bool ok() const { return error.empty(); }
};

// a (old) against b (new): two project folders; two page files (either may be a history copy:
// its page is the name before the timestamp); or a project folder and an image (bank.bin or a
// load's .bin) in either order; or two images. error names why a side cannot be read or why
// the pair makes no sense, in English or in the language of `texts`.
//
// Pages are compared in the order of the steps, grids in the order of the file, rows by
// number and cells by column. The DALI device table has a row per device, as its grid
// shows it. A row present on one side only (a list row whose cells are not all as a reset
// leaves them) gives its non-empty cells against ""; so does every value of a page file
// present on one side only. A project against an image compares the image the project
// compiles to: rules by slot (row slot + 1), functions by number, the general block and the
// channel table by field, and whether the general block's checksum holds where one side's
// does not.
DiffResult diffPaths(const std::filesystem::path& a, const std::filesystem::path& b);
DiffResult diffPaths(const std::filesystem::path& a, const std::filesystem::path& b, const TextTable& texts);

// The decoded fields of two images, under the file name `file`.
std::vector<Difference> diffImages(const image::DecodedImage& a, const image::DecodedImage& b,
                                   const std::string& file = "bank.bin");

// The page file a project file or a history copy of it keeps: "DALI2_Access.xml" for
// "DALI2_Access.xml.20261215T093012.250Z-2"; empty for a name no page reads.
std::string pageFileOf(std::string_view fileName);

// Every page file a project can hold, in the order of the steps.
const std::vector<std::string>& pageFiles();

// Text indices of the diff's messages.
namespace text {
inline constexpr int kNoSuchPath = 10530;      // path
inline constexpr int kNotComparable = 10531;   // path
inline constexpr int kDifferentPages = 10532;  // path, its page, path, its page
inline constexpr int kMixedPair = 10533;       // path, path
inline constexpr int kNoImage = 10534;         // project folder; the compiler's reason follows
} // namespace text

} // namespace telvari::history
