#include "pages/variants/EdeImport.h"

#include "i18n/TextTable.h"

#include <algorithm>

namespace telvari::variants {

namespace {

const char* yn(bool on) { return on ? "Y" : "N"; }

} // namespace

EdeImportTable::EdeImportTable() : grid(kRows + 1, kColumns) { Cancel_EDE_List_Vars(); }

void EdeImportTable::setTexts(const TextTable& texts) {
    for (int c = 0; c < kColumns; ++c) {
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
        grid.setText(r, Instance, std::to_string(v.object_instance));
        grid.setText(r, Description, v.description);
        grid.setText(r, Commandable, yn(v.commandable));
    }
}

bool EdeImportTable::ACGCheckBoxClick(int row, int col) {
    if (row < 1 || static_cast<std::size_t>(row) > List_EDE_Var.size()) return true;
    TBACnet_Var& v = List_EDE_Var[static_cast<std::size_t>(row - 1)];
    const bool on = grid.text(row, col) == "Y";
    switch (col) {
    case Import: v.import = on; break;
    case Read: v.read = on; break;
    case Write:
        if (on && !v.commandable) {
            grid.setText(row, Write, "N");
            v.write = false;
            return false;
        }
        v.write = on;
        break;
    default: break;
    }
    return true;
}

void EdeImportTable::selectAll(bool on) {
    for (std::size_t i = 0; i < List_EDE_Var.size(); ++i) {
        List_EDE_Var[i].import = on;
        grid.setText(static_cast<int>(i) + 1, Import, yn(on));
    }
}

} // namespace telvari::variants
