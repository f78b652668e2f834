/*
 * Runs a tabbed page with three grids (devices, rules and functions) whose data live in the model
 * object page_, while the widgets here display them and route the commands. The controls are built
 * once; after that, each show requested by the program resets the model, loads both files into it
 * and redraws the grids. OK goes through checking, questions and writing in that order and closes
 * the page when all three succeed. The function names offered in the rules grid come from
 * selFunct_, which is rebuilt on each change of tab, so names typed on one tab reach the other.
 */
#include "pages/dali/TFDALI_Access.h"

#include "app/Shell.h"
#include "common/CellColours.h"
#include "common/GridEdit.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "common/ValueChecks.h"
#include "history/SaveWithHistory.h"
#include "pages/dali/DaliLists.h"
#include "tables/ProjectTables.h"
#include "tables/TableMenu.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

namespace telvari::gui {

using namespace dali;

namespace {

constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 496;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;

// Look of one column; the tables below list these in column order, so an entry's place decides
// which column it applies to.
struct ColumnLook {
    int width;
    QRgb colour; // 0: the view's own
    bool centred = false;
};

// The array length is the model's column count: a surplus entry does not compile, but a missing
// one is filled with zeros and gives a column of width 0.
constexpr ColumnLook kDeviceLooks[kDeviceColumns] = {{200, 0}, {90, 0, true}, {90, 0, true}, {190, 0}};
using namespace colour;
constexpr ColumnLook kRuleLooks[kRuleColumns] = {
    {40, 0},       {50, kOrange, true}, {80, kBlue},  {120, kBlue}, {80, kBlue},
    {60, kBlue},   {70, kGreen},        {70, kGreen}, {70, kGreen}, {70, kLilac},
    {70, kPink},   {70, kPink},         {130, kWhite}};
constexpr ColumnLook kFunctionLooks[kFunctionColumns] = {{40, 0},        {140, kBlue},    {140, kGreen},
                                                         {140, kGreen},  {140, kYellow},  {140, kYellow},
                                                         {140, kOrange}, {200, 0}};

// N is deduced from the table, so the loop cannot run past its end. Colour 0 has to become an
// invalid QColor by hand, because a QColor built from the value 0 is solid black. The first device
// column, {200, 0}, thus gets width 200 and no colour of its own.
template <std::size_t N>
void applyLooks(GridView* view, const ColumnLook (&looks)[N]) {
    for (std::size_t c = 0; c < N; ++c)
        view->setColumnLook(static_cast<int>(c), looks[c].width, looks[c].colour ? QColor(looks[c].colour) : QColor(),
                            looks[c].centred ? Qt::AlignCenter : Qt::Alignment());
}

// Takes any range whose elements can build a std::string; the explicit construction is needed for
// string views, which do not convert by themselves.
QStringList toQt(const auto& texts) {
    QStringList out;
    for (const auto& t : texts) out << qs(std::string(t));
    return out;
}

} // namespace

// Sets up the window alone. The control pointers stay null until buildOnFirstShow, so a method
// that may run earlier has to test built(), as Set_Lang does.
TFDALI_Access::TFDALI_Access(Shell& shell, Prompter& prompter, QWidget* parent)
    : PageDialog(shell.texts, prompter, parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FDALI_Access"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kClientWidth, kClientHeight);
}

// If the page was never shown, PC_DALI is still null and the delete does nothing. Otherwise the
// tabs and the grid views go with it, and Qt takes it off the dialog's list of children, so it is
// not deleted a second time.
TFDALI_Access::~TFDALI_Access() {
    // The grid views show the model's grids; they go before the model does, not with the
    // dialog's other children after it.
    delete PC_DALI;
}

// createControls has to come first, since the two calls after it use the widgets it makes.
void TFDALI_Access::buildOnFirstShow() {
    createControls();
    Set_Lang();
    PC_DALI->setCurrentIndex(SelectDevice);
}

// The grid is handed over by reference and must outlive the view. Of the three grids, the rules
// are the one that asks for check boxes.
GridView* TFDALI_Access::makeGrid(QWidget* tab, const char* name, Grid& grid, bool withCheckBoxes) {
    auto* view = new GridView(shell_, prompter_, grid, withCheckBoxes ? RowFamily::CheckBox : RowFamily::Plain, tab);
    view->setObjectName(QString::fromLatin1(name));
    view->setGeometry(0, 0, kClientWidth - 6, kClientHeight - kTitleBandHeight - kButtonBandHeight - 28);
    return view;
}

void TFDALI_Access::createControls() {
    L_SW_Desc = makeTitleBand(this, kClientWidth).desc;

    PC_DALI = new QTabWidget(this);
    PC_DALI->setObjectName(QStringLiteral("PC_DALI"));
    PC_DALI->setGeometry(0, kTitleBandHeight, kClientWidth, kClientHeight - kTitleBandHeight - kButtonBandHeight);
    // The order must match enum Tab, whose values index tabs[] here and are compared with the
    // current tab index in the other methods.
    const char* tabNames[] = {"TS_Select_Device", "TS_Set_Access", "TS_Functions"};
    QWidget* tabs[3];
    for (int i = 0; i < 3; ++i) {
        tabs[i] = new QWidget(PC_DALI);
        tabs[i]->setObjectName(QString::fromLatin1(tabNames[i]));
        PC_DALI->addTab(tabs[i], QString());
    }

    ACG_DALI_Device = makeGrid(tabs[SelectDevice], "ACG_DALI_Device", page_.devices, false);
    // The Enter jump, the column sizing and the row-number click serve the rules and
    // functions grids only.
    ACG_DALI_Device->setCellHelpers(false);
    ACG_DALI_Device->setRowClick(false);
    applyLooks(ACG_DALI_Device, kDeviceLooks);
    PM_MinMax_Value = new QMenu(this);
    PM_MinMax_Value->setObjectName(QStringLiteral("PM_MinMax_Value"));
    PM_MinMax_Value->addAction(QStringLiteral("Select All"), this, [this] { setAllDevices(DevMinMax, "Y"); });
    PM_MinMax_Value->addAction(QStringLiteral("Clear All"), this, [this] { setAllDevices(DevMinMax, "N"); });
    PM_Recall_Level = new QMenu(this);
    PM_Recall_Level->setObjectName(QStringLiteral("PM_Recall_Level"));
    // The lambda captures a view of the level's text, not a copy, so kRecallLevels must live as
    // long as the menu.
    for (std::string_view level : kRecallLevels)
        PM_Recall_Level->addAction(QStringLiteral("Select All ") + qs(std::string(level)), this,
                                   [this, level] { setAllDevices(DevRecall, level); });
    // Two columns have a header menu; a click on another header falls through both tests and opens
    // nothing.
    ACG_DALI_Device->setHeaderMenu([this](int col, const QPoint& at) {
        if (col == DevMinMax) PM_MinMax_Value->popup(at);
        if (col == DevRecall) PM_Recall_Level->popup(at);
    });

    ASG = makeGrid(tabs[SetAccess], "ASG", page_.rules, true);
    applyLooks(ASG, kRuleLooks);
    // A series of positions leaves each rule the bytes it takes.
    ASG->setSeriesStep([this](int row, int col) -> std::optional<int> {
        if (col != RulePosition) return std::nullopt;
        return ruleBytes(page_.rules.text(row, RuleDevSen), page_.rules.text(row, RuleNumBytes));
    });
    // The choices are worked out on request: types depend on the row, functions come from the list
    // PC_DALIChange last compiled, and the other columns use the list kept in the model's grid.
    ASG->setItemsProvider([this](int row, int col) {
        if (col == RuleType) return toQt(page_.typeItems(row));
        if (col == RuleFunction) return selFunct_;
        return toQt(page_.rules.items(col));
    });

    ACG = makeGrid(tabs[Functions], "ACG", page_.functions, false);
    applyLooks(ACG, kFunctionLooks);
    // SetConditionOnEvent works on the row as a whole, so the entire row is reported as changed
    // and not just the picked cell.
    connect(ACG, &GridView::itemPicked, this, [this](int row, int col, const QString&) {
        if (col != FunValue) return;
        page_.SetConditionOnEvent(row);
        ACG->gridModel().gridRowsChanged(row, row);
    });

    // The table is fetched through a callback and not built here, so each export or import works
    // on page_ as it is at that moment.
    const auto menu = [this](GridView* view, tables::GridTable (*table)(DaliAccess&), const char* file,
                             const char* grid) {
        return addTableMenu(*view, shell_, prompter_, [this, table] { return table(page_); },
                            std::string(file) + "_" + grid);
    };
    // Kept in the order of enum Tab, because tableMenu() uses the tab as the index.
    tableMenus_ = {menu(ACG_DALI_Device, tables::daliDevicesTable, "DALI_Access", kDevicesRoot),
                   menu(ASG, tables::daliRulesTable, "DALI2_Access", kRulesSection),
                   menu(ACG, tables::daliFunctionsTable, "DALI2_Access", kFunctionsSection)};

    QFrame* band = makeButtonBand(this, kClientWidth, kClientHeight);
    const auto button = [band](const char* name, int left) {
        return makeButton(band, name, left, 6, kButtonWidth, kButtonHeight);
    };
    Btn_OK = button("Btn_OK", 16);
    Btn_Cancel = button("Btn_Cancel", 134);
    // Select All and Delete Row share the place at 252, Clear All and Insert Row the one at 370.
    // PC_DALIChange shows one set or the other, so they do not cover each other.
    Btn_SelectAll = button("Btn_SelectAll", 252);
    Btn_ClearAll = button("Btn_ClearAll", 370);
    Btn_DelRow = button("Btn_DelRow", 252);
    Btn_InsRow = button("Btn_InsRow", 370);
    Btn_CopyRow = button("Btn_CopyRow", 488);
    Btn_PasteRow = button("Btn_PasteRow", 606);
    Btn_DelRow->setText(QStringLiteral("Delete Row"));
    Btn_InsRow->setText(QStringLiteral("Insert Row"));
    Btn_CopyRow->setText(QStringLiteral("Copy Row"));
    Btn_PasteRow->setText(QStringLiteral("Paste Row"));

    connect(Btn_OK, &QPushButton::clicked, this, &TFDALI_Access::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_SelectAll, &QPushButton::clicked, this, [this] { setAllDevices(DevEnable, "Y"); });
    connect(Btn_ClearAll, &QPushButton::clicked, this, [this] { setAllDevices(DevEnable, "N"); });
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFDALI_Access::deleteRow);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFDALI_Access::insertRow);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFDALI_Access::copyRow);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFDALI_Access::pasteRow);
    // Connected last on purpose: QTabWidget already emits currentChanged when its first tab is
    // added, and PC_DALIChange uses buttons that did not exist at that point.
    connect(PC_DALI, &QTabWidget::currentChanged, this, &TFDALI_Access::PC_DALIChange);
}

// The language may change before the page was ever opened; there is nothing to caption then, and
// buildOnFirstShow calls this method later.
void TFDALI_Access::Set_Lang() {
    if (!built()) return;
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[600]));
    L_SW_Desc->setText(qs(t[601]));
    L_SW_Desc->adjustSize();
    const struct {
        QPushButton* button;
        int text, hint;
    } buttons[] = {{Btn_OK, 602, 606}, {Btn_Cancel, 603, 607}, {Btn_SelectAll, 604, 608}, {Btn_ClearAll, 605, 609}};
    for (const auto& b : buttons) {
        b.button->setText(qs(t[b.text]));
        b.button->setToolTip(hintText(t[b.hint]));
    }
    // The tab captions are consecutive texts in tab order: 2555 for Select Device, 2556 for Set
    // Access, 2557 for Functions.
    for (int i = 0; i < 3; ++i) PC_DALI->setTabText(i, qs(t[2555 + i]));
    page_.setTexts(t);
    ASG->setHints(toQt(DaliAccess::ruleHints(t)));
    ACG->setHints(toQt(DaliAccess::functionHints(t)));
    for (GridView* view : {ACG_DALI_Device, ASG, ACG}) view->refresh();
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored. Loading the files then would throw away what the user has typed.
void TFDALI_Access::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Each part of the model is reset before its file is read, so rows from an earlier, cancelled
// showing do not mix with what is loaded now.
void TFDALI_Access::FormShow() {
    page_.resetDevices();
    const Status devices = page_.loadDevices(shell_.files[ProjectFile::DaliAccess]);
    page_.resetRulesAndFunctions();
    const Status rules = page_.loadRules(shell_.files[ProjectFile::Dali2Access]);
    unreadableDevices_ = !devices;
    unreadableRules_ = !rules;
    doCopy_ = false;
    for (GridView* view : {ACG_DALI_Device, ASG, ACG}) view->refreshCells();
    centreOnScreen(this);
    if (PC_DALI->currentIndex() == SelectDevice) ACG_DALI_Device->setFocus();
    // Called directly because the tab may be the same as last time, in which case no signal comes,
    // yet the function list has to be compiled from the file just loaded.
    PC_DALIChange();
    markShownState();
    // Both results are gone through, so a failure in the devices file does not hide one in the
    // rules file.
    for (const Status* s : {&devices, &rules})
        if (!*s) errorAfterPaint(qs(s->text(shell_.texts)));
}

bool TFDALI_Access::keepsFile(std::string_view fileName) const {
    return fileName == dali::kDevicesFile || fileName == dali::kRulesFile;
}

void TFDALI_Access::showProblem(const analysis::Problem& problem) {
    const Tab tab = problem.file == dali::kDevicesFile       ? SelectDevice
                    : problem.grid == dali::kFunctionsSection ? Functions
                                                              : SetAccess;
    PC_DALI->setCurrentIndex(tab);
    showGridCell(*activeGrid(), problem.row, problem.column);
}

void TFDALI_Access::PC_DALIChange() {
    const bool devices = PC_DALI->currentIndex() == SelectDevice;
    Btn_SelectAll->setVisible(devices);
    Btn_ClearAll->setVisible(devices);
    for (QPushButton* b : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}) b->setVisible(!devices);
    selFunct_ = toQt(page_.Compile_Function());
}

// Null on Select Device, which has no row commands; copyRow, pasteRow, insertRow and deleteRow
// then do nothing.
GridView* TFDALI_Access::activeGrid() const {
    switch (PC_DALI->currentIndex()) {
    case SetAccess: return ASG;
    case Functions: return ACG;
    default: return nullptr;
    }
}

// Serves the two buttons and both header menus. The change runs inside recordEdit so that the view
// can record it, and the cells are redrawn afterwards because the values changed in the model, not
// through typing.
void TFDALI_Access::setAllDevices(DeviceColumn col, std::string_view value) {
    ACG_DALI_Device->recordEdit([&](GridEdit&) { page_.setAllDevices(col, value); });
    ACG_DALI_Device->refreshCells();
}

// Rules and functions have a flag each, which pasteRow hands to the view; copying a rule does not
// mark a function as copied.
void TFDALI_Access::copyRow() {
    GridView* grid = activeGrid();
    if (!grid) return;
    grid->copyRow();
    (grid == ASG ? doCopy_ : doCopyFun_) = true;
}

void TFDALI_Access::pasteRow() {
    if (GridView* grid = activeGrid()) grid->pasteRow(grid == ASG ? doCopy_ : doCopyFun_);
}

void TFDALI_Access::insertRow() {
    // A new rule starts enabled; a new function has no mark.
    if (GridView* grid = activeGrid()) grid->insertRow(grid == ASG);
}

// When deleteSelectedRows returns true the work ends there. Otherwise the current row is the one
// at stake, and it goes after the user has agreed to a question that names its number.
void TFDALI_Access::deleteRow() {
    GridView* grid = activeGrid();
    if (!grid || grid->deleteSelectedRows(grid == ASG)) return;
    const long long row = grid->grid().currentRow();
    if (!prompter_.confirm(this, qs(formatText(shell_.texts[2554], {row})))) return;
    grid->deleteRow(grid == ASG);
}

bool TFDALI_Access::Controllo_dati() {
    if (const std::optional<CheckMessage> m = page_.Controllo_dati(Get_Decimal_Separator())) {
        prompter_.error(this, qs(m->format(shell_.texts)));
        return false;
    }
    return true;
}

// All questions come before the first write, so a single No leaves both files untouched. If
// neither file could be read in full, the user is asked twice, once per file name.
bool TFDALI_Access::confirmSave() {
    const TextTable& t = shell_.texts;
    for (const CheckMessage& dropped : page_.droppedRows())
        if (!prompter_.confirm(this, qs(dropped.format(t)))) return false;
    // A file the page could not read in full may still be repaired by hand.
    const struct {
        bool unreadable;
        const char* file;
    } files[] = {{unreadableDevices_, kDevicesFile}, {unreadableRules_, kRulesFile}};
    for (const auto& f : files) {
        const std::string args[] = {f.file};
        if (f.unreadable && !prompter_.confirm(this, qs(formatArgs(t[msg::kReplaceIncomplete], args)))) return false;
    }
    return true;
}

// The two files are written one after the other, not as a unit. If the devices fail, the rules are
// not attempted; if the rules fail, the devices are already on disk, which is why that message
// names both files.
bool TFDALI_Access::saveFiles() {
    const std::filesystem::path& devices = shell_.files[ProjectFile::DaliAccess];
    const std::filesystem::path& rules = shell_.files[ProjectFile::Dali2Access];
    if (const Status s = saveWithHistory(this, shell_, prompter_, devices, [&] { return page_.saveDevices(devices); }); !s) {
        prompter_.error(this, qs(s.text(shell_.texts)));
        return false;
    }
    // Cleared as soon as this file is written, so pressing OK again after a failed rules save does
    // not repeat the question about the devices.
    unreadableDevices_ = false;
    if (const Status s = saveWithHistory(this, shell_, prompter_, rules, [&] { return page_.saveRules(rules); }); !s) {
        const std::string files[] = {kDevicesFile, kRulesFile};
        prompter_.error(this, qs(formatArgs(shell_.texts[msg::kSecondWriteFailed], files) + "\n" + s.text(shell_.texts)));
        return false;
    }
    unreadableRules_ = false;
    return true;
}

void TFDALI_Access::Btn_OKClick() {
    if (!Controllo_dati() || !confirmSave() || !saveFiles()) return;
    accept();
}

} // namespace telvari::gui
