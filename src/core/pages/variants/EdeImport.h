#pragma once

#include "common/CheckMessage.h"
#include "common/Grid.h"
#include "pages/variants/EdeFile.h"

#include <array>
#include <optional>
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
    // Takes the state of a check box the user changed in grid row `row`. A tick the object
    // cannot take is refused, the box going back to "N", and the message comes back: any
    // box of an object whose instance the page cannot take, Write for an object that is
    // not commandable or whose write row the page's check refuses. Rows without an object
    // take no choice.
    std::optional<CheckMessage> ACGCheckBoxClick(int row, int col);
    // The Import choice of every object the page can take, and its box.
    void selectAll(bool on);
    // Grid row `row` shows an object whose instance the page cannot take; its Instance
    // cell shows the file's text.
    bool instanceRefused(int row) const;

private:
    std::array<std::string, kColumns> headers_;
};

} // namespace telvari::variants
