#include "common/GridView.h"

#include "app/Shell.h"
#include "common/GridDelegate.h"
#include "common/GridEdit.h"
#include "common/GridFindBar.h"
#include "common/GridModel.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "common/RowEditing.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QFontMetrics>
#include <QStyleOptionHeader>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace telvari::gui {

namespace {

constexpr int kRowHeight = 20;

class PrompterAsker final : public Asker {
public:
    PrompterAsker(Prompter& prompter, QWidget* parent) : prompter_(prompter), parent_(parent) {}
    void error(const std::string& text) override { prompter_.error(parent_, qs(text)); }
    bool confirm(const std::string& text) override { return prompter_.confirm(parent_, qs(text)); }

private:
    Prompter& prompter_;
    QWidget* parent_;
};

// Draws the header cell above the numbers column with the grid's text for it, as a header
// section; the table's own corner button draws an empty one.
class CornerCaption final : public QObject {
public:
    CornerCaption(QAbstractButton* corner, const Grid& grid) : QObject(corner), grid_(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* corner = static_cast<QWidget*>(watched);
        QStyleOptionHeader option;
        option.initFrom(corner);
        // The button is disabled so that it selects nothing; the caption reads like the others.
        option.state |= QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.textAlignment = Qt::AlignCenter;
        if (grid_.rowCount() > 0 && grid_.colCount() > 0) option.text = qs(grid_.text(0, 0));
        QPainter painter(corner);
        corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }

private:
    const Grid& grid_;
};

// The numbers column's header. Its width is set by the page, yet the table asks for its size
// hint at every layout, and the stock hint measures the text of up to 200 rows each time its
// cache has been cleared, which a show, a hide or a data change does.
class NumbersHeader final : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override {
        if (minimumWidth() == maximumWidth()) return {minimumWidth(), length()};
        return QHeaderView::sizeHint();
    }
};

} // namespace

GridView::GridView(Shell& shell, Prompter& prompter, Grid& grid, RowFamily family, QWidget* parent)
    : QTableView(parent), shell_(shell), prompter_(prompter), family_(family), model_(new GridModel(grid, this)),
      delegate_(new GridDelegate(*model_, this)) {
    setModel(model_);
    model_->setTexts(&shell_.texts);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setCornerButtonEnabled(false);
    // Tab and Shift+Tab leave the grid for the window's next control; the arrows move
    // between cells.
    setTabKeyNavigation(false);
    if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(new CornerCaption(corner, grid));
    setWordWrap(false);

    // Fixed row heights keep a grid of a thousand rows as quick as a short one.
    setVerticalHeader(new NumbersHeader(Qt::Vertical, this));
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setSectionsClickable(true);

    QHeaderView* columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignCenter);
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on a header cell selects nothing and leaves the current cell where the user put
    // it, so the row buttons act on the row the user chose.
    disconnect(columns, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(columns, &QHeaderView::sectionEntered, this, nullptr);
    // The header's own double-click on a section edge sizes the column whatever the user's
    // option says; the option decides here, as for a double-click on the header cell.
    disconnect(columns, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(columns, &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) { doubleClickCell(0, section + 1); });
    connect(columns, &QHeaderView::sectionDoubleClicked, this, [this](int section) { doubleClickCell(0, section + 1); });
    connect(columns, &QHeaderView::customContextMenuRequested, this, [this, columns](const QPoint& pos) {
        const int section = columns->logicalIndexAt(pos);
        if (headerMenu_ && section >= 0) headerMenu_(section + 1, columns->viewport()->mapToGlobal(pos));
    });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { doubleClickCell(GridModel::gridRow(index), GridModel::gridCol(index)); });
    connect(delegate_, &GridDelegate::itemPicked, this, &GridView::itemPicked);
    // A reset gives the header fresh sections, all shown.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridView::applyHiddenColumns);

    applyHiddenColumns();
    showGridCurrent();

    model_->setBeforeEdit([this] { openStep(); });
    rows->viewport()->installEventFilter(this);
}

GridView::~GridView() = default;

Grid& GridView::grid() { return model_->grid(); }

void GridView::setColumnLook(int col, int width, const QColor& colour, Qt::Alignment alignment) {
    if (col == 0) {
        verticalHeader()->setFixedWidth(width);
        return;
    }
    setColumnWidth(col - 1, width);
    model_->setColumnColour(col, colour);
    model_->setColumnAlignment(col, alignment);
}

int GridView::gridColumnWidth(int col) const { return col == 0 ? verticalHeader()->width() : columnWidth(col - 1); }

void GridView::setGridColumnHidden(int col, bool hidden) {
    grid().setHidden(col, hidden);
    if (col > 0) setColumnHidden(col - 1, hidden);
    leaveHiddenColumn();
}

void GridView::applyHiddenColumns() {
    const Grid& g = grid();
    for (int c = 1; c < g.colCount(); ++c) setColumnHidden(c - 1, g.hidden(c));
    leaveHiddenColumn();
}

void GridView::leaveHiddenColumn() {
    const Grid& g = grid();
    const int row = g.currentRow(), col = g.currentCol();
    if (row < 1 || col < 1 || col >= g.colCount() || !g.hidden(col)) return;
    const std::vector<int> visible = g.visibleDataColumns();
    if (visible.empty()) return;
    const auto next = std::upper_bound(visible.begin(), visible.end(), col);
    const int to = next != visible.end() ? *next : visible.back();
    setCurrentIndex(model_->cellIndex(row, to));
}

void GridView::setRowClick(bool on) { verticalHeader()->setSectionsClickable(on); }

bool GridView::rowClick() const { return verticalHeader()->sectionsClickable(); }

void GridView::setHints(const QStringList& hints) { model_->setHints(hints); }

void GridView::setItemsProvider(std::function<QStringList(int row, int col)> provider) {
    delegate_->setItemsProvider(std::move(provider));
}

void GridView::showGridCurrent() {
    const QModelIndex index = model_->cellIndex(grid().currentRow(), grid().currentCol());
    if (index.isValid()) setCurrentIndex(index);
}

void GridView::refresh() {
    model_->gridChanged();
    applyHiddenColumns();
}
void GridView::refreshCells() { model_->gridRowsChanged(1, grid().rowCount() - 1); }

void GridView::rowsChangedFrom(int row) { model_->gridRowsChanged(row, grid().rowCount() - 1); }

void GridView::copyRow() {
    if (family_ == RowFamily::CheckBox)
        Copy_Row_Check(shell_, grid(), grid().currentRow());
    else
        Copy_Row(shell_, grid(), grid().currentRow());
}

bool GridView::pasteRow(bool copied) {
    PrompterAsker asker(prompter_, window());
    const int row = grid().currentRow();
    bool pasted = false;
    recordEdit([&](GridEdit&) {
        pasted = family_ == RowFamily::CheckBox ? Paste_Row_Check(shell_, asker, grid(), row, copied)
                                                : Paste_Row(shell_, asker, grid(), row, copied);
    });
    if (pasted) model_->gridRowsChanged(row, row);
    return pasted;
}

void GridView::deleteRow(bool markFirst) {
    const int row = grid().currentRow();
    recordEdit([&](GridEdit& edit) {
        if (family_ == RowFamily::CheckBox)
            Delete_Row_Check(row, grid(), markFirst);
        else
            Delete_Row(row, grid());
        edit.rowsMoved(row, grid().rowCount() - 1, true);
    });
    rowsChangedFrom(row);
}

void GridView::insertRow(bool markFirst) {
    const int row = grid().currentRow();
    recordEdit([&](GridEdit& edit) {
        if (family_ == RowFamily::CheckBox)
            Insert_Row_Check(row, grid(), markFirst);
        else
            Insert_Row(row, grid(), markFirst);
        edit.rowsMoved(row, grid().rowCount() - 1, false);
    });
    rowsChangedFrom(row);
}

void GridView::doubleClickCell(int row, int col) {
    if (cellHelpers_ && col >= 1 && Auto_Size_Column(shell_, row, col)) fitColumn(col);
}

int GridView::contentsWidth(int col) const {
    // The table's own measure asks the delegate for a thousand rows, laying out each text. The
    // widest text is found with the font's advances instead, each distinct text measured once,
    // and only its cell is measured by the delegate, margins and check box included.
    const QFontMetrics metrics(font());
    const Grid& cells = model_->grid();
    std::unordered_map<std::string_view, int> widths;
    int widestRow = 1, widest = -1;
    for (int r = 1; r < cells.rowCount(); ++r) {
        const std::string& text = cells.text(r, col);
        auto [it, added] = widths.try_emplace(text, 0);
        if (added) it->second = metrics.horizontalAdvance(qs(text));
        if (it->second > widest) {
            widest = it->second;
            widestRow = r;
        }
    }
    const QModelIndex index = model_->cellIndex(widestRow, col);
    if (!index.isValid()) return 0;
    return sizeHintForIndex(index).width() + (showGrid() ? 1 : 0);
}

void GridView::fitColumn(int col) {
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sectionSizeHint(col - 1);
    setColumnWidth(col - 1, std::max(contentsWidth(col), header));
}

bool GridView::jumpOnEnter() {
    int key = kKeyEnter;
    Jump_Next_Cell(shell_, grid(), key);
    if (key != 0) return false;
    showGridCurrent();
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (state() != EditingState && editKey(event)) return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && cellHelpers_ && state() != EditingState && jumpOnEnter()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid()) grid().setCurrent(GridModel::gridRow(current), GridModel::gridCol(current));
}

void GridView::commitOpenEditor() {
    if (state() == EditingState)
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    closeStep();
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter in an editor ends with SubmitModelCache: it commits, then moves on like Enter
    // on the grid itself.
    if (hint == QAbstractItemDelegate::SubmitModelCache && cellHelpers_ && shell_.settings.enableJumpFieldTables) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        jumpOnEnter();
        return;
    }
    // Tab in an editor commits it, like Tab on the grid, and leaves the grid.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

} // namespace telvari::gui
