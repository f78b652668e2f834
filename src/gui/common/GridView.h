#pragma once

#include "common/Grid.h"

#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QMenu;
class QUndoStack;

namespace telvari {
class GridEdit;
class Shell;
}

namespace telvari::gui {

class GridDelegate;
class GridFindBar;
class GridModel;
class Prompter;

// Which row routines a grid uses: text cells only, or cells with check boxes and
// read-only marks.
enum class RowFamily { Plain, CheckBox };

// The table of a page: shows a core Grid with the numbers column and the header row fixed,
// one editor per cell chosen by the column, and hands Enter, header double-clicks and the
// row buttons to the shared row routines. All coordinates here are grid coordinates. The
// grid's hidden columns are hidden in the view. The grid must outlive the view: a page that
// owns its grids deletes its views first.
class GridView final : public QTableView {
    Q_OBJECT
public:
    using HeaderMenu = std::function<void(int col, const QPoint& globalPos)>;

    GridView(Shell& shell, Prompter& prompter, Grid& grid, RowFamily family, QWidget* parent = nullptr);
    ~GridView() override;

    GridModel& gridModel() { return *model_; }
    GridDelegate& gridDelegate() { return *delegate_; }
    Grid& grid();

    // Width of a grid column (column 0 is the numbers column), its cell colour and alignment.
    // A hidden column keeps the width it is given for when it is shown; until then it reads 0.
    void setColumnLook(int col, int width, const QColor& colour = {}, Qt::Alignment alignment = {});
    int gridColumnWidth(int col) const;
    // Hides or shows a grid column, in the grid and in the view (std::invalid_argument for
    // hiding column 0). A current cell on a column being hidden moves to a visible one.
    void setGridColumnHidden(int col, bool hidden);
    void setHints(const QStringList& hints);
    void setItemsProvider(std::function<QStringList(int row, int col)> provider);
    // Called on a right-click on a header cell.
    void setHeaderMenu(HeaderMenu menu) { headerMenu_ = std::move(menu); }
    // Whether the cell helpers act on this grid: Enter jumping to the next cell and a
    // double-click on a header cell sizing its column, each as the user's option says (on by
    // default). A grid without them edits like a plain table.
    void setCellHelpers(bool on) { cellHelpers_ = on; }
    bool cellHelpers() const { return cellHelpers_; }
    // Whether a click on a row number selects the row (on by default).
    void setRowClick(bool on);
    bool rowClick() const;

    // Takes the text of an open cell editor into its cell and closes the editor, as leaving
    // the cell would.
    void commitOpenEditor();
    // Makes the grid's current cell the view's.
    void showGridCurrent();
    // After the page changed the grid's contents directly: the cells, or everything with the
    // headers and the hidden columns (a language change).
    void refreshCells();
    void refresh();

    // The row buttons, on the grid's current row. Paste returns whether it pasted.
    void copyRow();
    bool pasteRow(bool copied);
    void deleteRow(bool markFirst);
    void insertRow(bool markFirst);

    // Undo and redo. Every change a user makes through the view (typing, a pick, a check box,
    // the row buttons, a paste, a fill) is one step on `stack`, which the grids of a page
    // share; without a stack nothing is recorded.
    void setUndoStack(QUndoStack* stack) { undo_ = stack; }
    QUndoStack* undoStack() const { return undo_; }
    // Makes a change of the grid that `change` does (telling the edit of the rows it moves)
    // one step; the caller tells the view what changed, as after any change.
    void recordEdit(const std::function<void(GridEdit&)>& change);
    // One step for a change of several grids of the same page at once (an import).
    static void recordEdits(std::span<GridView* const> views, const std::function<void()>& change);
    // Ends the step that a typed cell or a click opened; it ends by itself once the event
    // that opened it is handled.
    void closeStep();
    // After an undo or a redo: shows the rows the edit touched and its current cell.
    void showEdit(const GridEdit& edit);
    void undo();
    void redo();

    // The rows selected whole through the numbers column that the filter shows, ascending.
    std::vector<int> selectedRows() const;
    // Deletes the selected rows after one question when more than one is selected, as one
    // step; false (nothing done) otherwise, so the page deletes the current row its way.
    bool deleteSelectedRows(bool markFirst);

    // The system clipboard: the selected block as tab-separated text, and such a text pasted
    // from the current cell on (what no cell took is listed in one message).
    void copyCells();
    void pasteCells();
    // The selected cells of the current column take the first one's value, or a series of
    // numbers from it.
    void fillDown();
    void fillSeries();
    // How far a series steps after a row of grid column `col` (a page whose positions advance
    // by each row's size); nothing: as the first two cells step.
    void setSeriesStep(std::function<std::optional<int>(int row, int col)> step) { seriesStep_ = std::move(step); }
    // The find bar under the grid: finds a text in any cell and may hide the rows without it.
    void showFind();
    GridFindBar* findBar() const { return findBar_; }
    // Adds undo, redo, the clipboard, the fills and find to a context menu.
    void addEditEntries(QMenu& menu);

    // What a double-click on grid cell (row, col) does: size the column when the rules allow.
    void doubleClickCell(int row, int col);
    // Sizes a column to its widest cell and its header, every row considered.
    void fitColumn(int col);
    // The width the widest cell of a column needs.
    int contentsWidth(int col) const;

signals:
    void itemPicked(int row, int col, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editing keys (undo, redo, clipboard, fill, find); true when `event` was one.
    bool editKey(QKeyEvent* event);
    // Opens a step before the model changes a cell.
    void openStep();
    void pushEdit(GridEdit&& edit);
    // Shift- and Ctrl-clicks on the numbers column select rows; true when taken.
    bool rowsClick(QMouseEvent* event);
    // The selected rows of the filter's shown rows in grid column `col` (any column: 0).
    std::vector<int> selectedRowsIn(int col) const;
    // True when Enter was taken by the jump to the next cell.
    bool jumpOnEnter();
    void rowsChangedFrom(int row);
    // Hides in the view the columns the grid has hidden and shows the others.
    void applyHiddenColumns();
    // Moves the current cell off a hidden column, to the next visible one of its row or else
    // the previous one, so a key press never edits a cell the user cannot see.
    void leaveHiddenColumn();

    Shell& shell_;
    Prompter& prompter_;
    RowFamily family_;
    GridModel* model_;
    GridDelegate* delegate_;
    HeaderMenu headerMenu_;
    bool cellHelpers_ = true;
    QUndoStack* undo_ = nullptr;
    std::unique_ptr<GridEdit> open_;
    GridFindBar* findBar_ = nullptr;
    std::function<std::optional<int>(int, int)> seriesStep_;
    int anchorRow_ = 0;
};

} // namespace telvari::gui
