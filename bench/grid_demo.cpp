// A window with both grid families, to look at them and try the row buttons:
// a rules-like grid of check-box cells (256 rows) and a functions-like grid of text cells
// (250 rows) with list editors. Not installed.
//   grid_demo [functions] [deleted] [edit]   start on the functions tab / after a delete at
//   row 1, scrolled to the bottom / with the editor of a Type cell open
//   grid_demo big   times showing and scrolling a full 1024 x 17 grid, then exits
#include "app/Shell.h"
#include "common/Grid.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace telvari;
using namespace telvari::gui;

namespace {

// header and hint are indexes into the shell's texts. The tables below fill the fields by
// position, so their order matters.
struct ColumnDef {
    int header;
    int hint;
    int width;
    QColor colour;
};

// Entry c of the table describes grid column c. The editors must be set beforehand, because the
// alignment of column 1 depends on whether its first body cell is a check box.
void setUp(GridView& view, Grid& grid, const Shell& shell, const std::vector<ColumnDef>& columns) {
    QStringList hints;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const ColumnDef& d = columns[static_cast<std::size_t>(c)];
        grid.setText(0, c, shell.texts[d.header]);
        // Column 0 gets no hint, so the first hint belongs to column 1 and the 0 in the first
        // table entry is never looked up.
        if (c > 0) hints << qs(shell.texts[d.hint]);
        view.setColumnLook(c, d.width, d.colour, c == 1 && grid.hasCheckBox(1, 1) ? Qt::AlignCenter : Qt::Alignment());
    }
    grid.numberRows();
    view.setHints(hints);
    // The headers and row numbers went straight into the grid, so the view is told to show them.
    view.refresh();
}

// Gives 81 entries: channels 0 to 63, groups 1 to 16 and the broadcast.
std::vector<std::string> channelList() {
    std::vector<std::string> out;
    for (int i = 0; i < 64; ++i) out.push_back("DALI Channel " + std::to_string(i));
    for (int i = 1; i <= 16; ++i) out.push_back("DALI Group " + std::to_string(i));
    out.push_back("DALI Broadcast");
    return out;
}

} // namespace

// Times showing a full 1024 x 17 grid and scrolling it to the end, each until painted.
int timeBigGrid(Shell& shell, Prompter& prompter) {
    QElapsedTimer clock;
    // The clock starts before the grid exists, so the first figure covers filling the cells and
    // building the view as well as painting.
    clock.start();
    Grid big(1025, 17);
    big.numberRows();
    for (int r = 1; r < 1025; ++r)
        for (int c = 1; c < 17; ++c) big.setText(r, c, std::to_string(r * 100 + c));
    GridView view(shell, prompter, big, RowFamily::Plain);
    view.resize(1200, 700);
    view.show();
    // repaint paints at once, where update would only queue the work beyond the measured time.
    view.repaint();
    QApplication::processEvents();
    const qint64 shown = clock.nsecsElapsed();
    clock.restart();
    for (int step = 0; step < 100; ++step) {
        // Dividing by 99 makes the last of the 100 steps land exactly on the end: with a maximum
        // of 990, step 1 goes to 10 and step 99 to 990.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 99);
        // Painting inside the loop keeps Qt from merging the steps into a single paint.
        view.viewport()->repaint();
    }
    const qint64 scrolled = clock.nsecsElapsed();
    // Nanoseconds divided by 1e6 give milliseconds; the further 100 is the number of scroll steps.
    std::printf("show 1024x17 grid: %.1f ms; scroll step with repaint: %.2f ms\n", shown / 1e6, scrolled / 1e6 / 100);
    return 0;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Shell shell("/nonexistent-program-folder");
    // Texts and the two settings are set by hand, as the folder given to the shell is not meant to
    // exist.
    shell.texts.Set_Default_Texts();
    shell.settings.enableJumpFieldTables = true;
    shell.settings.doubleClickAutoSize = true;
    MessageBoxPrompter prompter;
    // Leaves before the demo grids are built, but after the application object, which widgets
    // need.
    if (args.contains("big")) return timeBigGrid(shell, prompter);

    // Rules: 12 columns, 256 rows, column 1 check boxes.
    Grid rules(257, 13);
    rules.setEditor(1, CellEditor::CheckBox);
    for (int r = 1; r < 257; ++r) rules.setChecked(r, 1, true);
    rules.setEditor(2, CellEditor::PickList, {"Device", "Sensor"});
    // No fixed list here: the choices depend on column 2 and come from the items provider below.
    rules.setEditor(3, CellEditor::PickList);
    rules.setEditor(9, CellEditor::PickList, {"0 - None", "1 - Dim hall", "2 - Toggle stairs"});
    rules.setEditor(11, CellEditor::PickList, {"1", "2"});
    const QColor blue(0xE0, 0xFA, 0xFE), green(0xA8, 0xFF, 0xA8), violet(0xD5, 0xD5, 0xFF), pink(0xFC, 0xD6, 0xF4);
    GridView rulesView(shell, prompter, rules, RowFamily::CheckBox);
    rulesView.setObjectName("ASG");
    // Thirteen entries for thirteen columns, starting with the row-number column, which has no
    // colour of its own.
    setUp(rulesView, rules, shell,
          {{2500, 0, 40, {}}, {2501, 2515, 50, QColor(0xFF, 0xD8, 0xB0)}, {2502, 2516, 80, blue}, {2503, 2517, 120, blue},
           {2504, 2518, 80, blue}, {2505, 2519, 60, blue}, {2510, 2524, 70, green}, {2507, 2521, 70, green},
           {2508, 2522, 70, green}, {2513, 2527, 70, violet}, {2509, 2523, 70, pink}, {2558, 2559, 70, pink},
           {2514, 2528, 130, Qt::white}});
    // Columns other than 3 offer the list stored with their editor. Column 3 looks at the row's
    // Device or Sensor cell, so changing that cell changes the choices; a row where it is empty
    // gets an empty list.
    rulesView.setItemsProvider([&rules](int row, int col) -> QStringList {
        if (col != 3) {
            QStringList out;
            for (const auto& item : rules.items(col)) out << qs(item);
            return out;
        }
        if (rules.text(row, 2) == "Sensor") return {"Generic Input", "Push Button", "Occupancy Sensor", "Light Sensor"};
        if (rules.text(row, 2) == "Device") return {"Fluorescent Lamp", "Dimmer", "Led Lamp", "Actuator On Off"};
        return {};
    });
    const char* sample[][11] = {
        {"Device", "Led Lamp", "0", "0", "160", "1000", "5000", "1 - Dim hall", "10", "1", "Hall lamp"},
        {"Sensor", "Push Button", "5", "0", "0", "500", "3000", "2 - Toggle stairs", "20", "2", "Stairs button"},
        {"Device", "Dimmer", "12", "1", "144", "1000", "5000", "0 - None", "30", "1", "Office dimmer"},
        {"Sensor", "Light Sensor", "7", "2", "0", "2000", "8000", "0 - None", "40", "2", "Roof light level"},
    };
    // Column 1 is the check box, so the samples start at column 2: row 2, column 3 reads
    // sample[1][1], Push Button.
    for (int r = 1; r <= 4; ++r)
        for (int c = 2; c <= 12; ++c) rules.setText(r, c, sample[r - 1][c - 2]);
    rules.setChecked(3, 1, false);
    // The lock covers the check box as well as the texts, and comes after the row has been filled.
    for (int c = 1; c <= 12; ++c) rules.setReadOnly(4, c, true); // a locked rule
    // setUp refreshed the view before the samples were written, so it needs another refresh.
    rulesView.refresh();

    // Functions: 7 columns, 250 rows, list editors.
    Grid functions(251, 8);
    functions.setEditor(1, CellEditor::PickList,
                        {"Function Null", "Multiplication", "Division", "Addition", "Subtraction", "Set Out", "Dim Up",
                         "Dim Down", "Toggle", "Ramp Start", "Ramp Stop"});
    functions.setEditor(2, CellEditor::PickList,
                        {"No Condition", "When Equal to Value", "When Lower to Value", "When Greater to Value",
                         "AND Logic with Value", "OR Logic with Value"});
    // The third sample row holds 12.5 in this column, a value outside the list.
    functions.setEditor(3, CellEditor::EditList, {"Button Released", "Button Pressed", "Short Press", "Vacant", "Occupied"});
    functions.setEditor(4, CellEditor::PickList, channelList());
    const QColor yellow(0xFF, 0xFF, 0xA8);
    GridView functionsView(shell, prompter, functions, RowFamily::Plain);
    functionsView.setObjectName("ACG");
    setUp(functionsView, functions, shell,
          {{2539, 0, 40, {}}, {2540, 2545, 140, blue}, {2541, 2546, 140, green}, {2542, 2547, 140, green},
           {2560, 2562, 140, yellow}, {2561, 2563, 140, yellow}, {2543, 2548, 140, QColor(0xFF, 0xD8, 0xB0)},
           {2544, 2549, 200, {}}});
    const char* fsample[][7] = {
        {"Set Out", "When Equal to Value", "Short Press", "DALI Channel 0", "200", "0", "Dim hall"},
        {"Toggle", "AND Logic with Value", "Occupied", "DALI Group 3", "254", "3", "Toggle stairs"},
        {"Ramp Start", "When Greater to Value", "12.5", "DALI Broadcast", "100", "0", "Ramp all"},
    };
    // There is no check-box column here, so the samples start at column 1 and both indexes drop by
    // one.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 7; ++c) functions.setText(r, c, fsample[r - 1][c - 1]);
    functionsView.refresh();

    QWidget window;
    window.setWindowTitle("Grids");
    applyWindowLook(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget;
    tabs->addTab(&rulesView, qs(shell.texts[2556]));
    tabs->addTab(&functionsView, qs(shell.texts[2557]));
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // One flag for each tab, so a copy made on one does not count as a copy on the other. The
    // button handlers hold them by reference, which works because main stays in exec while buttons
    // can be clicked.
    bool copiedRule = false;
    bool copiedFunction = false;
    // Looks up the tab on each call, so one set of buttons serves both grids. Index 0 must stay
    // the rules tab, as the handlers test for it too.
    auto active = [&]() -> GridView& { return tabs->currentIndex() == 0 ? rulesView : functionsView; };
    auto button = [&](const char* name, const char* text, auto action) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        buttons->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, action);
    };
    button("Btn_CopyRow", "Copy Row", [&] {
        active().copyRow();
        (tabs->currentIndex() == 0 ? copiedRule : copiedFunction) = true;
    });
    // Hands over whether this tab has had a row copied, so a paste before any copy passes false.
    button("Btn_PasteRow", "Paste Row", [&] { active().pasteRow(tabs->currentIndex() == 0 ? copiedRule : copiedFunction); });
    button("Btn_InsRow", "Insert Row", [&] { active().insertRow(tabs->currentIndex() == 0); });
    button("Btn_DelRow", "Delete Row", [&] {
        // The row is read first because the question names it; nothing is deleted unless the
        // answer is yes.
        const int row = active().grid().currentRow();
        if (prompter.confirm(&window, qs(formatText(shell.texts[2554], {row})))) active().deleteRow(tabs->currentIndex() == 0);
    });
    buttons->addStretch();

    // The tab is chosen before the delete, since active() follows it: with both arguments the row
    // goes from the functions grid.
    if (args.contains("functions")) tabs->setCurrentIndex(1);
    // Skips the question the button asks.
    if (args.contains("deleted")) active().deleteRow(tabs->currentIndex() == 0);
    window.resize(1180, 560);
    window.show();
    // A zero timer fires once the event loop runs, after the window is shown, so scrolling and
    // opening an editor work on a view that is laid out.
    QTimer::singleShot(0, [&] {
        if (args.contains("deleted")) active().scrollToBottom();
        if (args.contains("edit")) {
            // The cell is made current first, because edit is given the current index. This acts
            // on the rules grid even when the functions tab is in front.
            rulesView.setCurrentIndex(rulesView.gridModel().cellIndex(2, 3));
            rulesView.edit(rulesView.currentIndex());
        }
    });
    return app.exec();
}
