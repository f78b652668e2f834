#pragma once
// A grid filled in every row and column, as the grid benchmarks measure it, and a prompter
// that answers every question with Yes and shows nothing.
#include "common/Grid.h"
#include "common/Prompter.h"

#include <iterator>

namespace bench {

class YesPrompter final : public telvari::gui::Prompter {
public:
    void error(QWidget*, const QString&) override {}
    void warning(QWidget*, const QString&) override {}
    bool confirm(QWidget*, const QString&) override { return true; }
    void information(QWidget*, const QString&) override {}
};

// `rows` includes the header row; column 1 is a check box, ticked on every other row.
inline telvari::Grid fullGrid(int rows, int cols) {
    static const char* const kSample[] = {"Device", "Fluorescent Lamp", "12", "0", "5", "1000", "5000",
                                          "3 - Hall lights", "100", "1", "Hall north, lamp row 12"};
    telvari::Grid g(rows, cols);
    g.numberRows();
    g.setEditor(1, telvari::CellEditor::CheckBox);
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) {
            if (c == 1) g.setChecked(r, c, r % 2 == 0);
            else g.setText(r, c, kSample[(r + c) % std::size(kSample)]);
        }
    return g;
}

} // namespace bench
