#pragma once

#include "common/Grid.h"
#include "pages/variants/EdeFile.h"

#include <array>
#include <string>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::variants {

// The import dialog's list: the objects of one EDE file and the user's choices, shown in a
// grid of one row per object (one empty row when the file holds none).
class EdeImportTable {
public:
    enum Column { Number, Import, Read, Write, Name, Type, Instance, Description, Commandable, kColumns };
    static constexpr int kRows = 512;

    EdeImportTable();

    Grid grid;
    std::vector<TBACnet_Var> List_EDE_Var;

    // The headers in the language of `texts`; they outlast every re-dimensioning.
    void setTexts(const TextTable& texts);
    // Empties the list and the grid.
    void Cancel_EDE_List_Vars();
    // Shapes the grid to the list and shows every object with its choices.
    void Show_Data_in_Grid();
    // Takes the state of a check box the user changed in grid row `row`. A write that the
    // object cannot take (it is not commandable) is refused: the box goes back to "N" and
    // false comes back. Rows without an object take no choice.
    bool ACGCheckBoxClick(int row, int col);
    // The Import choice of every object, and its box.
    void selectAll(bool on);

private:
    std::array<std::string, kColumns> headers_;
};

} // namespace telvari::variants
