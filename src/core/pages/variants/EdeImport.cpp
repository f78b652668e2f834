/*
 * Keeps the import dialog's grid and its list of EDE objects in step. Show_Data_in_Grid shapes and
 * fills the grid from the list, while ACGCheckBoxClick carries a changed box back into the list
 * after testing whether the object can take it. Row 0 holds the headers and grid row r shows list
 * entry r - 1. Code that changes the public list has to call Show_Data_in_Grid before the grid is
 * used again.
 */
#include "pages/variants/EdeImport.h"

#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"

#include <algorithm>

namespace telvari::variants {

namespace {

const char* yn(bool on) { return on ? "Y" : "N"; }

// Why the object in grid row `row` cannot be ticked in column `col`, if it cannot: the
// page's checks would refuse the rows the import wrote for it.
std::optional<CheckMessage> refusedTick(const TBACnet_Var& v, int col, int row) {
    const auto message = [row](int text, std::string tail = {}) {
        return CheckMessage{.textIndex = text, .prefixText = 1613, .row = row, .tail = std::move(tail)};
    };
    // The instance comes first because it bars all three choices; past this line only Write can
    // still be refused.
    if (!edeInstanceAccepted(v)) return message(edeText::kInstanceRefused, v.object_instance_text);
    if (col != EdeImportTable::Write) return std::nullopt;
    if (!v.commandable) return message(1614);
    if (!edeWriteAccepted(v.object_type))
        return message(edeText::kNotWritable, Get_ObjType_EDE(v.object_type));
    return std::nullopt;
}

} // namespace

// The body runs after headers_ is constructed, so the headers are blank until setTexts; the grid
// shrinks at once to a header and one empty row.
EdeImportTable::EdeImportTable() : grid(kRows + 1, kColumns) { Cancel_EDE_List_Vars(); }

void EdeImportTable::setTexts(const TextTable& texts) {
    for (int c = 0; c < kColumns; ++c) {
        // The nine headers are texts 1604 to 1612. They are kept outside the grid so that
        // Show_Data_in_Grid can write them again.
        headers_[static_cast<std::size_t>(c)] = texts[1604 + c];
        grid.setText(0, c, headers_[static_cast<std::size_t>(c)]);
    }
}

void EdeImportTable::Cancel_EDE_List_Vars() {
    List_EDE_Var.clear();
    Show_Data_in_Grid();
}

void EdeImportTable::Show_Data_in_Grid() {
    // Re-dimensioning drops the column settings, so they are made again each time.
    grid.resize(std::max<int>(1, static_cast<int>(List_EDE_Var.size())) + 1, kColumns);
    for (const Column c : {Import, Read, Write, Commandable}) grid.setEditor(c, CellEditor::DataCheckBox);
    for (const Column c : {Name, Type, Instance, Description}) grid.setEditor(c, CellEditor::ReadOnly);
    grid.setEditor(Number, CellEditor::ReadOnly);
    for (int c = 0; c < kColumns; ++c) grid.setText(0, c, headers_[static_cast<std::size_t>(c)]);
    grid.numberRows();
    grid.clearBody();
    for (int r = 1; r < grid.rowCount(); ++r) {
        // The commandable mark is the file's, and a row without an object has nothing to choose.
        grid.setReadOnly(r, Commandable, true);
        const std::size_t i = static_cast<std::size_t>(r - 1);
        // True only for an empty list, whose single body row stays blank and locked.
        if (i >= List_EDE_Var.size()) {
            for (const Column c : {Import, Read, Write}) grid.setReadOnly(r, c, true);
            continue;
        }
        const TBACnet_Var& v = List_EDE_Var[i];
        grid.setText(r, Import, yn(v.import));
        grid.setText(r, Read, yn(v.read));
        grid.setText(r, Write, yn(v.write));
        grid.setText(r, Name, v.object_name);
        grid.setText(r, Type, std::to_string(v.object_type));
        grid.setText(r, Instance, edeInstanceShown(v));
        grid.setText(r, Description, v.description);
        grid.setText(r, Commandable, yn(v.commandable));
    }
}

std::optional<CheckMessage> EdeImportTable::ACGCheckBoxClick(int row, int col) {
    // Testing for row < 1 first keeps a negative row from turning into a huge unsigned number.
    if (row < 1 || static_cast<std::size_t>(row) > List_EDE_Var.size()) return std::nullopt;
    if (col != Import && col != Read && col != Write) return std::nullopt;
    TBACnet_Var& v = List_EDE_Var[static_cast<std::size_t>(row - 1)];
    // The grid already holds the new state here. Only a tick can be refused; clearing a box goes
    // straight to the list.
    bool on = grid.text(row, col) == "Y";
    std::optional<CheckMessage> refused = on ? refusedTick(v, col, row) : std::nullopt;
    if (refused) {
        grid.setText(row, col, "N");
        on = false;
    }
    (col == Import ? v.import : col == Read ? v.read : v.write) = on;
    return refused;
}

// Objects with a refused instance stay at "N" without a message, and Read and Write are left
// alone. The grid must already be shaped to the list, as entry i is written to row i + 1.
void EdeImportTable::selectAll(bool on) {
    for (std::size_t i = 0; i < List_EDE_Var.size(); ++i) {
        TBACnet_Var& v = List_EDE_Var[i];
        v.import = on && edeInstanceAccepted(v);
        grid.setText(static_cast<int>(i) + 1, Import, yn(v.import));
    }
}

bool EdeImportTable::instanceRefused(int row) const {
    return row >= 1 && static_cast<std::size_t>(row) <= List_EDE_Var.size() &&
           !edeInstanceAccepted(List_EDE_Var[static_cast<std::size_t>(row - 1)]);
}

} // namespace telvari::variants
