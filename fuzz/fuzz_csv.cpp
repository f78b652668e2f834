// The table file reader on any bytes, with two round-trip properties: the records of any text
// written again and read back are the same records; and a grid filled from any file, exported
// and imported into a grid holding other values, comes back identical.
#include "FuzzSupport.h"
#include "common/Grid.h"
#include "tables/Csv.h"
#include "tables/TableCodec.h"

#include <vector>

using namespace telvari;
using namespace telvari::tables;

namespace {

// A small grid with several column kinds, row 0 holding the headings. The source and the
// destination of the round trip are both built from it, so they differ only by what is put in
// afterwards.
struct Table {
    Grid grid{7, 6};
    GridTable table;
    Table() {
        grid.setEditor(1, CellEditor::CheckBox);
        grid.setEditor(2, CellEditor::PickList, {"A", "B", "C"});
        grid.setEditor(3, CellEditor::DataCheckBox);
        grid.setHidden(4, true);
        grid.numberRows();
        for (int r = 1; r < grid.rowCount(); ++r) grid.setChecked(r, 1, true);
        table.grid = &grid;
        table.blank = blankRowOf(grid);
        // Column 0 is not part of the table; columns 1 to 5 get the keys K1 to K5 and the headings
        // H1 to H5.
        for (int c = 1; c < grid.colCount(); ++c) {
            table.columns.push_back({c, "K" + std::to_string(c)});
            grid.setText(0, c, "H" + std::to_string(c));
        }
    }
};

std::vector<std::vector<std::string>> records(std::string_view text, char separator, CsvFault& fault) {
    std::vector<std::vector<std::string>> out;
    long long line = 0;
    fault = forEachRecord(text, separator, [&out](long long, std::vector<std::string>& f) {
        out.push_back(f);
        // Asks for no more after the 2000th record, which bounds the work on inputs made of many
        // short lines.
        return out.size() < 2000;
    }, line);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);

    const char separator = detectSeparator(bytes);
    CsvFault fault = CsvFault::None;
    const auto first = records(bytes, separator, fault);
    // A list of 2000 may have been cut short, and a fault leaves the reading incomplete, so
    // neither is compared.
    if (fault == CsvFault::None && first.size() < 2000) {
        std::string again;
        for (const auto& r : first) appendRecord(again, r, separator);
        CsvFault refault = CsvFault::None;
        // The call to records() has to come first, as it sets refault for the test after it.
        if (records(again, separator, refault) != first || refault != CsvFault::None)
            broken("records written again read back otherwise");
    }

    Table t;
    const TableImport in = readTable(bytes, t.table, "f.csv");
    // The failure member is true when the import went well, so this leaves on a refused file; any
    // bytes may be refused here.
    if (!in.failure) return 0;
    applyImport(in, t.table);
    const std::string csv = exportTable(t.table);

    Table other;
    // The destination starts with other values, so a cell the import fails to overwrite shows up
    // in the comparison: row 1 starts unchecked and row 2 checked, and the texts include hidden
    // column 4.
    for (int r = 1; r < other.grid.rowCount(); ++r) {
        other.grid.setChecked(r, 1, r % 2 == 0);
        other.grid.setText(r, 4, "zz");
        other.grid.setText(r, 5, "yy");
    }
    const TableImport back = readTable(csv, other.table, "g.csv");
    // Unlike the fuzzed file above, this text came from exportTable, so a refusal or even one
    // rejected entry breaks the property.
    if (!back.failure || !back.rejected.empty()) broken("an exported grid is not taken whole");
    applyImport(back, other.table);
    for (int r = 1; r < t.grid.rowCount(); ++r)
        for (int c = 1; c < t.grid.colCount(); ++c)
            if (t.grid.text(r, c) != other.grid.text(r, c) || t.grid.checked(r, c) != other.grid.checked(r, c))
                broken("an exported grid comes back otherwise");
    return 0;
}
