/*
 * Gives the table tests a list of page grids to run over, cell texts that are hard to carry
 * through a file, and a cell by cell comparison. Pages owns the pages and offers each grid by name
 * with a function that builds its GridTable on demand. fill writes into the grid such a table
 * points to, and expectSameCells compares two grids afterwards. The functions refer to pages
 * inside the Pages object, so it must outlive them and stay where it was built.
 */
#pragma once

#include "TablePageTesting.h"
#include "pages/dali/DaliAccess.h"
#include "pages/variants/PageRegistry.h"
#include "tables/ProjectTables.h"
#include "tables/TableCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace telvari::test {

using namespace telvari::tables;

// Texts that a spreadsheet or a naive CSV writer would damage; the last two hold carriage
// returns, which only a file can put into a cell (a spreadsheet keeps line feeds alone).
inline const std::vector<std::string> kHostile = {
    "a,b", "say \"hi\"", "two\nlines", "  lead", "trail ", "007", "1/2", "=1+1", "\xC3\x9Cn\xC3\xAF \xE2\x82\xAC",
    "tab\there", "", "#x", "semi;colon", "\"", "0x1F", "1e5", "2024-01-02", "-0", "cr\r\nlf", "lone\rcr"};

// Fills every file column of rows 1 .. rows with values its editor takes.
inline void fill(const GridTable& t, int rows, int seed, bool withCarriageReturns = true) {
    // Without carriage returns the last two of the 20 texts are cut off, leaving 18. New texts
    // with a carriage return must therefore go at the end, and this 2 must follow their number.
    const std::size_t texts = kHostile.size() - (withCarriageReturns ? 0 : 2);
    Grid& g = *t.grid;
    for (int r = 1; r <= rows; ++r)
        for (const TableColumn& c : t.columns) {
            // Spreads the values over rows and columns, and repeats them for the same seed. Row 1,
            // column 2, seed 0 gives 7 + 6 = 13: a check box is cleared, a data check box gets "N"
            // and a text cell gets kHostile[13].
            const std::size_t k = static_cast<std::size_t>(r * 7 + c.col * 3 + seed);
            switch (g.editor(c.col)) {
            case CellEditor::CheckBox: g.setChecked(r, c.col, k % 2 == 0); break;
            case CellEditor::DataCheckBox: g.setText(r, c.col, k % 3 == 0 ? "Y" : k % 3 == 1 ? "N" : ""); break;
            case CellEditor::PickList:
                // A pick list without items falls through to free text, which also avoids a modulo
                // by zero.
                if (!g.items(c.col).empty()) {
                    g.setText(r, c.col, g.items(c.col)[k % g.items(c.col).size()]);
                    break;
                }
                [[fallthrough]];
            default: g.setText(r, c.col, kHostile[k % texts]);
            }
        }
}

// The row count is asserted because the loops index both grids by the rows of the first. The
// assertion leaves only this helper, not the test that called it. Row 0, the headers, is compared
// too.
inline void expectSameCells(const Grid& a, const Grid& b, const std::string& where) {
    ASSERT_EQ(a.rowCount(), b.rowCount()) << where;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.colCount(); ++c) {
            EXPECT_EQ(a.text(r, c), b.text(r, c)) << where << " row " << r << " col " << c;
            EXPECT_EQ(a.checked(r, c), b.checked(r, c)) << where << " row " << r << " col " << c;
        }
}

// Every grid of every page, with a way to make it anew.
struct NamedTable {
    std::string name;
    std::function<GridTable()> table;
};

struct Pages {
    dali::DaliAccess dali;
    std::vector<std::unique_ptr<variants::TablePage>> pages;
    std::vector<NamedTable> tables;
    Pages() {
        tables.push_back({"devices", [this] { return daliDevicesTable(dali); }});
        tables.push_back({"rules", [this] { return daliRulesTable(dali); }});
        tables.push_back({"functions", [this] { return daliFunctionsTable(dali); }});
        for (const variants::VariantStep& s : variants::variantSteps()) {
            // Steps that have no page to make are passed over.
            if (!s.page) continue;
            // The page lives on the heap, so this reference, which the lambdas below keep, stays
            // valid when the vector grows.
            variants::TablePage& p = *pages.emplace_back(s.page());
            p.setTexts(test::englishTexts());
            for (std::size_t g = 0; g < p.gridCount(); ++g)
                tables.push_back({std::string(p.definition().fileName()) + " grid " + std::to_string(g),
                                  [&p, g] { return pageTable(p, g); }});
        }
        dali.setTexts(test::englishTexts());
    }
};

} // namespace telvari::test
