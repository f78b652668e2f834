// The editing comforts of GridView: undo and redo, rows selected through the numbers column,
// the system clipboard, fills and find. The rest of the view is in GridView.cpp.
#include "common/GridView.h"

#include "app/Shell.h"
#include "common/GridDelegate.h"
#include "common/GridEdit.h"
#include "common/GridFill.h"
#include "common/GridFindBar.h"
#include "common/GridModel.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "common/RowEditing.h"
#include "i18n/TextTable.h"
#include "tables/TableCodec.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QUndoStack>

#include <algorithm>

namespace telvari::gui {

namespace {

// The numbers from here to kSeriesNeedsNumber pick entries of shell_.texts; those with a note take
// the named arguments in that order.
constexpr int kUndo = 10450;
constexpr int kRedo = 10451;
constexpr int kCopyCells = 10452;
constexpr int kPasteCells = 10453;
constexpr int kFillDown = 10454;
constexpr int kFillSeries = 10455;
constexpr int kFind = 10456;
constexpr int kDeleteRows = 10457;   // count, row numbers
constexpr int kNotPasted = 10459;
constexpr int kNotPastedRow = 10460; // row, reason
constexpr int kNotPastedMore = 10461; // count
constexpr int kSeriesNeedsNumber = 10462;
// Caps both the row numbers in the delete question and the reasons in the paste message, so a
// large selection cannot make a dialog taller than the screen.
constexpr int kListedSkips = 12;

// One step of a page's undo stack: an edit already made to one grid when it is pushed.
class EditCommand final : public QUndoCommand {
public:
    // The command keeps a reference to the view, so the view must still exist whenever the stack
    // undoes or redoes this step.
    EditCommand(GridView& view, GridEdit&& edit, QUndoCommand* parent = nullptr)
        : QUndoCommand(parent), view_(view), edit_(std::move(edit)) {}
    // The grid is put back first, since showEdit takes the current cell and the contents from it.
    void undo() override {
        edit_.undo(view_.grid());
        view_.showEdit(edit_);
    }
    void redo() override {
        // QUndoStack::push calls redo at once, but the change is already in the grid by then. The
        // first call only clears made_; later calls really apply the edit.
        if (std::exchange(made_, false)) return;
        edit_.redo(view_.grid());
        view_.showEdit(edit_);
    }

private:
    GridView& view_;
    GridEdit edit_;
    bool made_ = true;
};

} // namespace

// While a step is open, further calls return at once, so the changes that follow join the same
// step. The edit has to be built before the cell changes, because it starts from the grid as it is
// now.
void GridView::openStep() {
    if (!undo_ || open_) return;
    open_ = std::make_unique<GridEdit>(grid());
    // Whatever the page does in answer to the same event belongs to the step.
    QMetaObject::invokeMethod(this, &GridView::closeStep, Qt::QueuedConnection);
}

// The queued call from openStep may come after recordEdit has already closed the step; with
// nothing open it does nothing. open_ is emptied before the push, so code that the push sets off
// does not meet a half-closed step.
void GridView::closeStep() {
    if (!open_) return;
    GridEdit edit = std::move(*open_);
    open_.reset();
    pushEdit(std::move(edit));
}

// When finish returns false no step is added, so the user never has to undo an empty one. The
// stack takes ownership of the command.
void GridView::pushEdit(GridEdit&& edit) {
    if (undo_ && edit.finish(grid())) undo_->push(new EditCommand(*this, std::move(edit)));
}

// A step still open is closed first, so that earlier typing lies below this change on the stack
// and is undone after it. Without a stack the edit starts from an empty Grid, and pushEdit drops
// it without calling finish on it.
void GridView::recordEdit(const std::function<void(GridEdit&)>& change) {
    closeStep();
    GridEdit edit(undo_ ? grid() : Grid());
    change(edit);
    pushEdit(std::move(edit));
}

// Every edit is built before `change` runs, since that one call may alter all the grids. edits[i]
// belongs to views[i] throughout.
void GridView::recordEdits(std::span<GridView* const> views, const std::function<void()>& change) {
    std::vector<GridEdit> edits;
    for (GridView* v : views) {
        v->closeStep();
        edits.emplace_back(v->undo_ ? v->grid() : Grid());
    }
    change();
    std::vector<std::pair<GridView*, GridEdit>> changed;
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i]->undo_ && edits[i].finish(views[i]->grid())) changed.emplace_back(views[i], std::move(edits[i]));
    if (changed.empty()) return;
    // The whole step goes on the stack of the first changed view, so the views passed in must
    // share one stack.
    QUndoStack* stack = changed.front().first->undo_;
    auto* step = new QUndoCommand;
    // The parent command owns these children and undoes them in reverse order, so one undo takes
    // back the change in every grid.
    for (auto& [view, edit] : changed) new EditCommand(*view, std::move(edit), step);
    // Children are redone when the step is pushed: each skips its first redo.
    stack->push(step);
}

// An edit that reshapes the grid needs the whole model told; otherwise only its row range is
// refreshed. The current cell is set after that, when the model matches the grid again.
void GridView::showEdit(const GridEdit& edit) {
    if (edit.reshapes())
        model_->gridReshaped();
    else
        model_->gridRowsChanged(edit.firstRow(), edit.lastRow());
    showGridCurrent();
    scrollTo(currentIndex());
}

void GridView::undo() {
    // An editor left open would write its text over the cell that the undo has just restored.
    commitOpenEditor();
    if (undo_ && undo_->canUndo()) undo_->undo();
}

void GridView::redo() {
    commitOpenEditor();
    if (undo_ && undo_->canRedo()) undo_->redo();
}

// Sorting and dropping duplicates matter to the callers: a row with three selected cells gives
// three indexes but may count once, and the fills use front() and back() as the range to refresh.
std::vector<int> GridView::selectedRowsIn(int col) const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        // Cells in hidden rows or columns can still be part of the selection; leaving them out
        // keeps copies and fills to what the user sees.
        if (isRowHidden(index.row()) || isColumnHidden(index.column())) continue;
        if (col == 0 || GridModel::gridCol(index) == col) rows.push_back(GridModel::gridRow(index));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> GridView::selectedRows() const {
    std::vector<int> rows;
    // Grid row 0 is the header, which the model leaves out, so grid row 5 is view row 4.
    for (int r = 1; r < model_->grid().rowCount(); ++r)
        if (!isRowHidden(r - 1) && selectionModel()->isRowSelected(r - 1, {})) rows.push_back(r);
    return rows;
}

bool GridView::deleteSelectedRows(bool markFirst) {
    const std::vector<int> rows = selectedRows();
    if (rows.size() < 2) return false;
    QString numbers;
    for (std::size_t i = 0; i < rows.size() && i < kListedSkips; ++i)
        numbers += (i ? QStringLiteral(", ") : QString()) + QString::number(rows[i]);
    if (rows.size() > kListedSkips) numbers += QStringLiteral(", ...");
    const std::string question = formatArgs(shell_.texts[kDeleteRows], std::vector<std::string>{std::to_string(rows.size()), numbers.toStdString()});
    // A refusal also returns true: the request is dealt with, and false would make the page delete
    // the current row instead.
    if (!prompter_.confirm(window(), qs(question))) return true;
    // An undo comes back to the first of the rows.
    grid().setCurrent(rows.front(), std::max(grid().currentCol(), 1));
    recordEdit([&](GridEdit& edit) {
        const int last = grid().rowCount() - 1;
        // From the bottom up, so each row number still names the row the user chose.
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
            if (family_ == RowFamily::CheckBox)
                Delete_Row_Check(*r, grid(), markFirst);
            else
                Delete_Row(*r, grid());
            edit.rowsMoved(*r, last, true);
        }
    });
    clearSelection();
    // Every row below the first deleted one has moved up, so the refresh starts there.
    rowsChangedFrom(rows.front());
    showGridCurrent();
    return true;
}

void GridView::copyCells() {
    commitOpenEditor();
    std::vector<int> rows = selectedRowsIn(0);
    // The bounds start crossed over, so the first selected cell sets both of them.
    int firstCol = grid().colCount(), lastCol = 0;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        firstCol = std::min(firstCol, GridModel::gridCol(index));
        lastCol = std::max(lastCol, GridModel::gridCol(index));
    }
    if (rows.empty()) {
        rows = {grid().currentRow()};
        firstCol = lastCol = grid().currentCol();
    }
    // The copy is a block of the selected rows by the visible columns between the outermost
    // selected ones. Cells picked in row 2, column 1 and row 5, column 3 give rows 2 and 5 with
    // columns 1 to 3.
    std::vector<int> cols;
    for (int c : grid().visibleDataColumns())
        if (c >= firstCol && c <= lastCol) cols.push_back(c);
    // With the header row current or no visible column in the span, the clipboard keeps what it
    // had.
    if (rows.front() < 1 || cols.empty()) return;
    QApplication::clipboard()->setText(qs(tables::copyBlock(grid(), rows, cols)));
}

void GridView::pasteCells() {
    commitOpenEditor();
    const QString text = QApplication::clipboard()->text();
    const int row = grid().currentRow(), col = grid().currentCol();
    if (text.isEmpty() || row < 1 || col < 1) return;
    // Only shown rows and columns may take text: with row 2 current and row 3 filtered out, the
    // targets are rows 2, 4, 5 and on.
    std::vector<int> rows, cols;
    for (int r = row; r < grid().rowCount(); ++r)
        if (!isRowHidden(r - 1)) rows.push_back(r);
    for (int c : grid().visibleDataColumns())
        if (c >= col) cols.push_back(c);
    std::vector<tables::BlockSkip> skipped;
    const auto itemsOf = [this](int r, int c) {
        std::vector<std::string> items;
        for (const QString& item : delegate_->itemsFor(r, c)) items.push_back(item.toStdString());
        return items;
    };
    // recordEdit runs the lambda before it returns, so `skipped` is filled when it is read below.
    recordEdit([&](GridEdit&) { skipped = tables::pasteBlock(grid(), rows, cols, text.toStdString(), itemsOf); });
    refreshCells();
    if (skipped.empty()) return;
    QString message = qs(shell_.texts[kNotPasted]);
    for (std::size_t i = 0; i < skipped.size() && i < kListedSkips; ++i)
        message += QLatin1Char('\n') +
                   qs(formatArgs(shell_.texts[kNotPastedRow],
                                 std::vector<std::string>{std::to_string(skipped[i].row), skipped[i].reason.text(shell_.texts)}));
    // With 15 skipped cells, 12 are listed and this last line counts the other 3.
    if (skipped.size() > kListedSkips)
        message += QLatin1Char('\n') + qs(formatText(shell_.texts[kNotPastedMore],
                                                      {static_cast<long long>(skipped.size() - kListedSkips)}));
    prompter_.warning(window(), message);
}

void GridView::fillDown() {
    commitOpenEditor();
    const int col = grid().currentCol();
    const std::vector<int> rows = selectedRowsIn(col);
    if (rows.size() < 2) return;
    // The qualified name reaches the free function; a plain fillDown would find this member.
    recordEdit([&](GridEdit&) { telvari::fillDown(grid(), rows, col); });
    model_->gridRowsChanged(rows.front(), rows.back());
}

void GridView::fillSeries() {
    commitOpenEditor();
    const int col = grid().currentCol();
    const std::vector<int> rows = selectedRowsIn(col);
    if (rows.size() < 2) return;
    bool filled = true;
    // Calling an empty std::function throws, so a page without a step rule answers nothing here.
    const auto stepAfter = [&](int row) { return seriesStep_ ? seriesStep_(row, col) : std::nullopt; };
    recordEdit([&](GridEdit&) { filled = telvari::fillSeries(grid(), rows, col, stepAfter); });
    if (!filled) {
        prompter_.error(window(), qs(shell_.texts[kSeriesNeedsNumber]));
        return;
    }
    model_->gridRowsChanged(rows.front(), rows.back());
}

void GridView::showFind() {
    commitOpenEditor();
    // The bar is made on first use and kept for later calls.
    if (!findBar_) findBar_ = new GridFindBar(*this, shell_.texts);
    findBar_->open();
}

void GridView::addEditEntries(QMenu& menu) {
    const TextTable& t = shell_.texts;
    const auto entry = [&](int text, const QKeySequence& keys, void (GridView::*act)(), bool enabled = true) {
        QAction* a = menu.addAction(qs(t[text]), this, act);
        a->setShortcut(keys);
        a->setEnabled(enabled);
    };
    // Whether undo and redo are enabled is settled as the entry is added, so the menu has to be
    // built afresh each time it opens.
    entry(kUndo, QKeySequence::Undo, &GridView::undo, undo_ && undo_->canUndo());
    entry(kRedo, QKeySequence(Qt::CTRL | Qt::Key_Y), &GridView::redo, undo_ && undo_->canRedo());
    menu.addSeparator();
    entry(kCopyCells, QKeySequence::Copy, &GridView::copyCells);
    entry(kPasteCells, QKeySequence::Paste, &GridView::pasteCells);
    entry(kFillDown, QKeySequence(Qt::CTRL | Qt::Key_D), &GridView::fillDown);
    entry(kFillSeries, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), &GridView::fillSeries);
    entry(kFind, QKeySequence::Find, &GridView::showFind);
}

bool GridView::editKey(QKeyEvent* event) {
    const QKeyCombination keys = event->keyCombination();
    const auto is = [&](QKeyCombination k) { return keys == k; };
    if (event->matches(QKeySequence::Undo)) undo();
    else if (is(Qt::CTRL | Qt::Key_Y) || is(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)) redo();
    else if (event->matches(QKeySequence::Copy)) copyCells();
    else if (event->matches(QKeySequence::Paste)) pasteCells();
    else if (is(Qt::CTRL | Qt::Key_D)) fillDown();
    else if (is(Qt::CTRL | Qt::SHIFT | Qt::Key_D)) fillSeries();
    else if (event->matches(QKeySequence::Find)) showFind();
    else return false;
    // The key counts as taken even if its action found nothing to do, such as a paste from an
    // empty clipboard.
    event->accept();
    return true;
}

// Only a press that rowsClick takes is swallowed; a plain click goes on to the header.
bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalHeader()->viewport() && event->type() == QEvent::MouseButtonPress &&
        rowsClick(static_cast<QMouseEvent*>(event)))
        return true;
    return QTableView::eventFilter(watched, event);
}

bool GridView::rowsClick(QMouseEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int section = verticalHeader()->logicalIndexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || section < 0) return false;
    const int row = section + 1;
    if (!mods) {
        // A plain click keeps its own behaviour; it only marks where a Shift-click starts.
        anchorRow_ = row;
        return false;
    }
    commitOpenEditor();
    // The range spans all columns, hidden ones too, because selectedRows accepts a row only when
    // it is selected whole.
    const int lastCol = model_->columnCount() - 1;
    // Either end may be the larger: from 7 to 3 selects model rows 2 to 6.
    const auto rowsRange = [&](int from, int to) {
        return QItemSelection(model_->index(std::min(from, to) - 1, 0), model_->index(std::max(from, to) - 1, lastCol));
    };
    if (mods & Qt::ShiftModifier) {
        // The anchor is 0 before any click and may lie past the end after rows are deleted; the
        // current row then stands in.
        const int from = anchorRow_ >= 1 && anchorRow_ < grid().rowCount() ? anchorRow_ : grid().currentRow();
        selectionModel()->select(rowsRange(from, row), (mods & Qt::ControlModifier ? QItemSelectionModel::Select
                                                                                   : QItemSelectionModel::ClearAndSelect));
    } else {
        // Ctrl alone flips one row and makes it the new anchor. Shift leaves the anchor, so a
        // second Shift-click resizes the same range.
        selectionModel()->select(rowsRange(row, row), QItemSelectionModel::Toggle);
        anchorRow_ = row;
    }
    const int col = std::max(grid().currentCol(), 1);
    // NoUpdate moves the current cell without undoing the selection just made.
    selectionModel()->setCurrentIndex(model_->cellIndex(row, col), QItemSelectionModel::NoUpdate);
    return true;
}

} // namespace telvari::gui
