#pragma once

#include "common/Status.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
namespace telvari::variants {
class TablePage;
}

// Which bytes of a data area the rows of a grid take: the one reading that the overlap
// checks and the data-array map share.
namespace telvari::analysis {

// The bytes one row takes.
struct RowBytes {
    int row = 0;            // as the page shows it
    std::vector<int> bytes; // none below 0; they may reach past the area
    std::string mnemonic;
};

// The rows of one grid laid over its area (bytes 0 to size - 1), in row order.
struct Layout {
    int size = 0;
    std::vector<RowBytes> rows;
    int positionColumn = -1; // the column that names a row's first byte, where one does
};

// The enabled DALI access rules of a rules section as the image compiler reads them (every
// row): a rule takes its Position and a sensor whose Num Bytes is 2 the next byte too. A rule
// without a Position of 0 to the last of the array takes nothing.
Layout daliLayout(pugi::xml_node rulesSection);

// The switched-on rows of grid g of a table page whose cells name bytes; size 0 where the
// grid maps no bytes.
Layout tableLayout(const variants::TablePage& page, std::size_t g);

struct MapRange {
    int from = 0;
    int to = 0;
    bool operator==(const MapRange&) const = default;
};
// A run of bytes one row takes.
struct MapUse {
    int from = 0;
    int to = 0;
    int row = 0;
    std::string mnemonic;
    bool operator==(const MapUse&) const = default;
};
// A run of bytes that the same rows (two or more, ascending) share.
struct MapOverlap {
    int from = 0;
    int to = 0;
    std::vector<int> rows;
    bool operator==(const MapOverlap&) const = default;
};

// One grid's area: what its rows take, where they collide and what is left.
struct DataMap {
    std::string file; // the project file
    std::string grid; // the section of rows, as the file spells it
    int size = 0;
    int positionColumn = -1;          // as in the layout
    std::vector<MapUse> used;         // by first byte, then row; a use may reach past the area
    std::vector<MapOverlap> overlaps; // by first byte, within the area
    std::vector<MapRange> free;       // by first byte, within the area
};

DataMap dataMap(std::string file, std::string grid, const Layout& layout);

// Every map of the project in the folder: the DALI data array first (empty without a rules
// file), then one per grid of each table page whose file is there and whose grid maps bytes,
// in the order of the pages. A rules file that cannot be read sets `rulesRead` and lays out
// what could be read.
struct ProjectMaps {
    std::vector<DataMap> maps;
    Status rulesRead;
};
ProjectMaps projectMaps(const std::filesystem::path& projectFolder);

} // namespace telvari::analysis
