#pragma once

#include "common/Grid.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <functional>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::gui {

// Shows a core Grid to Qt views. Row 0 of the grid becomes the horizontal header and
// column 0 the vertical header, so model (r, c) is grid (r + 1, c + 1). Hidden columns are
// in the model too, so no coordinate shifts when one is hidden or shown; the view hides
// them. The grid belongs to the page; whoever changes it directly tells the model.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(Grid& grid, QObject* parent = nullptr);

    Grid& grid() { return grid_; }
    const Grid& grid() const { return grid_; }

    QModelIndex cellIndex(int gridRow, int gridCol) const { return index(gridRow - 1, gridCol - 1); }
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }
    static int gridCol(const QModelIndex& index) { return index.column() + 1; }

    // Background and alignment of the cells of a grid column (invalid colour: the view's).
    void setColumnColour(int gridCol, const QColor& colour);
    void setColumnAlignment(int gridCol, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int gridCol) const;
    // How the data check boxes of a grid column read their text as on; without a reading, the
    // text is exactly "Y". A page whose rule reads more as on gives it here, so the box shows
    // what the page will do with the row.
    void setCheckReading(int gridCol, std::function<bool(int gridRow)> isOn);
    // Entry c - 1 is the hint of the header cell of grid column c.
    void setHints(const QStringList& hints);
    // The hint of a body cell (grid row and column); an empty text shows none.
    void setCellHints(std::function<QString(int gridRow, int gridCol)> hint) { cellHint_ = std::move(hint); }
    // The background of a body cell that stands out from its column's (invalid: the column's).
    void setCellColours(std::function<QColor(int gridRow, int gridCol)> colour) {
        cellColour_ = std::move(colour);
    }

    // Called by setData before it changes a cell, so that the change can be recorded.
    void setBeforeEdit(std::function<void()> before) { beforeEdit_ = std::move(before); }
    // The table the cells take their spoken names from; without one a cell is spoken by
    // what it shows.
    void setTexts(const TextTable* texts) { texts_ = texts; }
    // What a screen reader calls a cell, "Enable, row 3" (empty without texts); the cell's
    // accessible text adds what it holds, "Enable, row 3: off".
    QString cellName(const QModelIndex& index) const;

    // The grid's texts, states or marks of rows first .. last changed behind the model, the
    // numbers column aside: the row routines never touch it, and telling the vertical header
    // makes it measure every row again.
    void gridRowsChanged(int firstRow, int lastRow);
    // Everything may have changed, the headers included.
    void gridChanged();
    // The grid was re-dimensioned.
    void gridReshaped();

    // A check-box cell or a data check-box cell (drawn and toggled as a check box).
    bool isCheckCell(const QModelIndex& index) const;
    bool isReadOnly(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct ColumnLook {
        QColor colour;
        Qt::Alignment alignment;
        std::function<bool(int)> isOn;
    };
    ColumnLook& look(int gridCol);
    bool isCell(const QModelIndex& index) const;
    bool dataCheckOn(int gridRow, int gridCol) const;

    Grid& grid_;
    std::vector<ColumnLook> looks_;
    QStringList hints_;
    std::function<QString(int, int)> cellHint_;
    std::function<QColor(int, int)> cellColour_;
    std::function<void()> beforeEdit_;
    const TextTable* texts_ = nullptr;
};

} // namespace telvari::gui
