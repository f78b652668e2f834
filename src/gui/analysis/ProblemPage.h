#pragma once

#include "analysis/Problem.h"

#include <string_view>

namespace telvari::gui {

class GridView;

// A page that the problem panel opens on the place of a problem.
class ProblemPage {
public:
    virtual ~ProblemPage() = default;
    // Whether the page keeps the project file `fileName`.
    virtual bool keepsFile(std::string_view fileName) const = 0;
    // With the page on the screen: brings the problem's tab to the front and selects its
    // cell, scrolled into view, or focuses its control.
    virtual void showProblem(const analysis::Problem& problem) = 0;
};

// Focuses `view` and makes grid cell (row, column) its current cell, in the middle of the
// view. A row the grid does not have leaves the current cell; a column it does not have
// takes the row's first cell.
void showGridCell(GridView& view, int row, int column);

} // namespace telvari::gui
