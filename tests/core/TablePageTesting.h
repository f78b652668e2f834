#pragma once

#include "common/Grid.h"
#include "i18n/TextTable.h"
#include "pages/variants/TablePage.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the tests of the table pages share: the English texts, filling a row and reading it back,
// and the page's check as a user would read it.
namespace telvari::test {

inline TextTable englishTexts() {
    TextTable t;
    t.Set_Default_Texts();
    return t;
}

// Sets the given columns of one row of grid `grid`; the other columns keep what they had.
inline void setRow(variants::TablePage& page, std::size_t grid, int row, const std::map<int, std::string>& cells) {
    for (const auto& [col, text] : cells) page.grid(grid).setText(row, col, text);
}

// The texts of a row, column 1 on: the numbers column is left out.
inline std::vector<std::string> cells(const Grid& g, int row) {
    std::vector<std::string> out;
    for (int c = 1; c < g.colCount(); ++c) out.push_back(g.text(row, c));
    return out;
}

// The page's first check message in English; empty when the page passes.
inline std::string checkText(const variants::TablePage& page) {
    const std::optional<CheckMessage> m = page.Controllo_dati();
    return m ? m->format(englishTexts()) : "";
}

} // namespace telvari::test
