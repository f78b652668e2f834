#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace telvari::variants {
class TablePage;
}

namespace telvari::analysis {

// The bytes of its area that a row takes, as the page's check reads its cells: nothing
// where a cell it needs is no number.
using Claim = std::vector<int>;

// The data area a grid of a table page maps its rows into.
struct Area {
    int size = 0; // bytes 0 to size - 1; 0 where the grid maps no bytes
    std::function<Claim(const variants::TablePage&, std::size_t g, int r)> claim;
    // The column whose number is the first byte a row takes, where one column names it.
    int positionColumn = -1;
};

// The area of grid g of a table page.
Area areaOf(const variants::TablePage& page, std::size_t g);

} // namespace telvari::analysis
