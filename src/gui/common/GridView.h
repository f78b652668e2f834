#pragma once

#include "common/Grid.h"

#include <QTableView>

#include <functional>

namespace telvari {
class Shell;
}

namespace telvari::gui {

class GridDelegate;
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

private:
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
};

} // namespace telvari::gui
