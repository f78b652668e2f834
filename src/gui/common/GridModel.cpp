/*
 * Turns a grid with its captions stored in row 0 and column 0 into a Qt table model, computing
 * every answer from the grid at the moment a view asks. Looks, hints and callbacks sit beside the
 * grid, keyed by column or asked per cell, and are merged in data. Edits come in through setData,
 * which writes straight into the grid and announces the cell. Changes made to the grid elsewhere
 * reach the views only through gridRowsChanged, gridChanged or gridReshaped.
 */
#include "common/GridModel.h"

#include "common/Look.h"
#include "common/WindowAccess.h"
#include "i18n/TextTable.h"

namespace telvari::gui {

GridModel::GridModel(Grid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

// Grows the list on demand, so look(5) on an empty list makes entries 0 to 5, the new ones with no
// colour, alignment or reading. Growing can move the entries: use the reference at once and don't
// keep it across another call. gridCol must not be negative.
GridModel::ColumnLook& GridModel::look(int gridCol) {
    if (gridCol >= static_cast<int>(looks_.size())) looks_.resize(static_cast<std::size_t>(gridCol) + 1);
    return looks_[static_cast<std::size_t>(gridCol)];
}

// The colour is kept even for a column the grid doesn't have yet; only the signal needs an
// existing body column and at least one row, since index() would be invalid otherwise.
void GridModel::setColumnColour(int gridCol, const QColor& colour) {
    look(gridCol).colour = colour;
    if (gridCol >= 1 && gridCol < grid_.colCount() && rowCount() > 0)
        emit dataChanged(index(0, gridCol - 1), index(rowCount() - 1, gridCol - 1), {Qt::BackgroundRole});
}

void GridModel::setColumnAlignment(int gridCol, Qt::Alignment alignment) {
    look(gridCol).alignment = alignment;
    if (gridCol >= 1 && gridCol < grid_.colCount() && rowCount() > 0)
        emit dataChanged(index(0, gridCol - 1), index(rowCount() - 1, gridCol - 1), {Qt::TextAlignmentRole});
}

Qt::Alignment GridModel::columnAlignment(int gridCol) const {
    if (gridCol < 0 || gridCol >= static_cast<int>(looks_.size())) return {};
    return looks_[static_cast<std::size_t>(gridCol)].alignment;
}

void GridModel::setCheckReading(int gridCol, std::function<bool(int)> isOn) {
    look(gridCol).isOn = std::move(isOn);
    if (gridCol >= 1 && gridCol < grid_.colCount() && rowCount() > 0)
        emit dataChanged(index(0, gridCol - 1), index(rowCount() - 1, gridCol - 1), {Qt::CheckStateRole});
}

// A reading given for the column replaces the "Y" test altogether. Without one the match is exact,
// so "y" and "Y " count as off.
bool GridModel::dataCheckOn(int gridRow, int gridCol) const {
    if (gridCol < static_cast<int>(looks_.size()))
        if (const auto& isOn = looks_[static_cast<std::size_t>(gridCol)].isOn) return isOn(gridRow);
    return grid_.text(gridRow, gridCol) == "Y";
}

void GridModel::setHints(const QStringList& hints) {
    hints_ = hints;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Clamps to the body rows: in a grid of 10 rows, 0 to 50 becomes 1 to 9, sent as model rows 0 to
// 8. A range left empty sends nothing.
void GridModel::gridRowsChanged(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, grid_.rowCount() - 1);
    if (firstRow > lastRow || columnCount() == 0) return;
    emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, columnCount() - 1));
}

void GridModel::gridChanged() {
    gridRowsChanged(1, grid_.rowCount() - 1);
    if (columnCount() == 0) return;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// Views drop their indexes, selection and current cell on a reset, and GridView hides its hidden
// columns again when it ends.
void GridModel::gridReshaped() {
    beginResetModel();
    endResetModel();
}

// The bounds are checked against the grid's present size, so an index kept from before the grid
// shrank is refused rather than used to reach a cell.
bool GridModel::isCell(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

bool GridModel::isCheckCell(const QModelIndex& index) const {
    if (!isCell(index)) return false;
    return grid_.hasCheckBox(gridRow(index), gridCol(index)) || grid_.editor(gridCol(index)) == CellEditor::DataCheckBox;
}

// An invalid index counts as read-only, so callers refuse the edit without a check of their own.
bool GridModel::isReadOnly(const QModelIndex& index) const {
    if (!isCell(index)) return true;
    return grid_.readOnly(gridRow(index), gridCol(index)) || grid_.editor(gridCol(index)) == CellEditor::ReadOnly;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(grid_.rowCount() - 1, 0);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(grid_.colCount() - 1, 0);
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!isCell(index)) return {};
    const int row = gridRow(index);
    const int col = gridCol(index);
    const Cell& cell = grid_.cell(row, col);
    // A cell's own check box wins over the column's editor, so its state comes from checked and
    // not from its text.
    const bool dataCheckBox = !cell.hasCheckBox && grid_.editor(col) == CellEditor::DataCheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // The text behind a data check box is not displayed, or its "Y" would stand beside the
        // box; EditRole still returns it.
        return dataCheckBox ? QVariant() : QVariant(qs(cell.text));
    case Qt::EditRole:
        return qs(cell.text);
    case Qt::CheckStateRole:
        if (cell.hasCheckBox) return cell.checked ? Qt::Checked : Qt::Unchecked;
        if (dataCheckBox) return dataCheckOn(row, col) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // The cell's own colour comes first, then its column's; an empty answer leaves the view's
        // background.
        if (const QColor own = cellColour_ ? cellColour_(row, col) : QColor(); own.isValid()) return own;
        if (col < static_cast<int>(looks_.size()) && looks_[static_cast<std::size_t>(col)].colour.isValid())
            return looks_[static_cast<std::size_t>(col)].colour;
        return {};
    case Qt::ToolTipRole: {
        const QString hint = cellHint_ ? cellHint_(row, col) : QString();
        return hint.isEmpty() ? QVariant() : QVariant(hintText(hint));
    }
    case Qt::AccessibleTextRole: {
        if (!texts_) return {};
        const bool check = cell.hasCheckBox || dataCheckBox;
        const bool on = cell.hasCheckBox ? cell.checked : dataCheckBox && dataCheckOn(row, col);
        const std::string parts[] = {cellName(index).toStdString(),
                                     check ? (*texts_)[on ? accessText::kOn : accessText::kOff] : cell.text};
        return qs(formatArgs((*texts_)[accessText::kNameValue], parts));
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = columnAlignment(col);
        return a ? QVariant(a) : QVariant();
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!isCell(index) || isReadOnly(index)) return false;
    if (role != Qt::CheckStateRole && role != Qt::EditRole) return false;
    // Must run before the cell is written, so that whoever records the step still finds the old
    // content.
    if (beforeEdit_) beforeEdit_();
    const int row = gridRow(index);
    const int col = gridCol(index);
    Cell& cell = grid_.cell(row, col);
    if (role == Qt::CheckStateRole) {
        // Anything but Checked, a partial check included, counts as off.
        const bool on = value.value<Qt::CheckState>() == Qt::Checked;
        if (cell.hasCheckBox)
            cell.checked = on;
        else if (grid_.editor(col) == CellEditor::DataCheckBox)
            cell.text.assign(1, on ? 'Y' : 'N');
        else
            return false;
    } else if (role == Qt::EditRole) {
        // Text is refused here so that a check cell changes only through its state.
        if (isCheckCell(index)) return false;
        cell.text = value.toString().toStdString();
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QString GridModel::cellName(const QModelIndex& index) const {
    if (!texts_ || !isCell(index)) return {};
    const std::string parts[] = {grid_.text(0, gridCol(index)), grid_.text(gridRow(index), 0)};
    return qs(formatArgs((*texts_)[accessText::kCellName], parts));
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!isCell(index)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isReadOnly(index)) return f;
    // A check cell is never editable as text, so no editor opens over its box.
    return f | (isCheckCell(index) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        if (role == Qt::DisplayRole) return qs(grid_.text(0, section + 1));
        if (role == Qt::ToolTipRole && section < hints_.size()) return hintText(hints_[section]);
    } else {
        if (section < 0 || section >= rowCount()) return {};
        // A grid can have rows but no columns, and then there is no column 0 to read the caption
        // from.
        if (role == Qt::DisplayRole) return grid_.colCount() > 0 ? QVariant(qs(grid_.text(section + 1, 0))) : QVariant();
    }
    return {};
}

} // namespace telvari::gui
