#pragma once

#include "tables/TableCodec.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class GridView;
class Prompter;

// Export Table and Import Table for the grid a view shows, started from the context menu of
// its cells. `table` gives the grid's table view when asked (the page's lists may change
// while it is open); `name` is the file name proposed on export.
class TableMenu {
public:
    TableMenu(GridView& view, Shell& shell, Prompter& prompter, std::function<tables::GridTable()> table,
              std::string name);

    // Asks for a file in the project folder and writes the grid into it.
    void exportTable();
    // Asks for a file, reads it and, after the report of what cannot be taken and the user's
    // choice, fills the grid; the page's file changes only when the user confirms with OK.
    // True when the grid changed.
    bool importTable();

private:
    GridView& view_;
    Shell& shell_;
    Prompter& prompter_;
    std::function<tables::GridTable()> table_;
    std::string name_;
};

// Gives a grid view the context menu with Export Table and Import Table; the menu lives as
// long as the view (and its owner's copy).
std::shared_ptr<TableMenu> addTableMenu(GridView& view, Shell& shell, Prompter& prompter, std::function<tables::GridTable()> table,
                  std::string name);

} // namespace telvari::gui
