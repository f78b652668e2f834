/*
 * Finds text in the shown cells of a grid from a bar laid over the grid's bottom edge, and can
 * hide the rows that do not match. A find runs on through the other grids of the window and hands
 * over to the bar of the grid it lands in. Which rows are hidden follows from the bar being
 * visible, its check box and its text, so each change of these leads to applyFilter. Grid rows
 * with data count from 1 and view rows from 0, hence the row - 1 in calls on the view.
 */
#include "common/GridFindBar.h"

#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "i18n/TextTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace telvari::gui {

namespace {

constexpr int kFindLabel = 10463;
constexpr int kNext = 10464;
constexpr int kPrevious = 10465;
constexpr int kFilter = 10466;
constexpr int kNotFound = 10467;

} // namespace

GridFindBar::GridFindBar(GridView& view, const TextTable& texts)
    : QFrame(&view), view_(view), texts_(texts), label_(new QLabel(this)), text_(new QLineEdit(this)),
      previous_(new QToolButton(this)), next_(new QToolButton(this)), filter_(new QCheckBox(this)),
      notFound_(new QLabel(this)) {
    setObjectName(QStringLiteral("GridFindBar"));
    text_->setObjectName(QStringLiteral("E_Find"));
    previous_->setObjectName(QStringLiteral("Btn_FindPrevious"));
    next_->setObjectName(QStringLiteral("Btn_FindNext"));
    filter_->setObjectName(QStringLiteral("CB_Filter"));
    setFrameShape(QFrame::StyledPanel);
    // Without a filled background the rows under the bar would show through.
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    label_->setBuddy(text_);
    previous_->setArrowType(Qt::UpArrow);
    next_->setArrowType(Qt::DownArrow);
    QPalette warn = notFound_->palette();
    warn.setColor(QPalette::WindowText, Qt::darkRed);
    notFound_->setPalette(warn);
    for (QWidget* w : std::initializer_list<QWidget*>{label_, text_, previous_, next_, filter_, notFound_}) row->addWidget(w);
    row->addStretch();

    connect(next_, &QToolButton::clicked, this, [this] { find(true); });
    connect(previous_, &QToolButton::clicked, this, [this] { find(false); });
    connect(text_, &QLineEdit::textChanged, this, [this] {
        // The note spoke of the previous text.
        notFound_->clear();
        if (filtering()) applyFilter();
    });
    connect(filter_, &QCheckBox::toggled, this, &GridFindBar::applyFilter);
    GridModel& model = view_.gridModel();
    connect(&model, &QAbstractItemModel::dataChanged, this, &GridFindBar::filterLater);
    connect(&model, &QAbstractItemModel::modelReset, this, &GridFindBar::filterLater);
    view_.installEventFilter(this);
    hide();
}

bool GridFindBar::filtering() const { return isVisible() && filter_->isChecked(); }

// Reads the captions at each opening, so a language change shows the next time the bar opens.
void GridFindBar::open() {
    label_->setText(qs(texts_[kFindLabel]));
    previous_->setToolTip(qs(texts_[kPrevious]) + QStringLiteral(" (Shift+Enter)"));
    next_->setToolTip(qs(texts_[kNext]) + QStringLiteral(" (Enter)"));
    filter_->setText(qs(texts_[kFilter]));
    notFound_->clear();
    place();
    show();
    raise();
    text_->setFocus();
    text_->selectAll();
    // A box left checked filters again at once; this works only after show(), as filtering() is
    // false for a hidden bar.
    if (filter_->isChecked()) applyFilter();
}

void GridFindBar::dismiss() {
    // Hidden first: applyFilter then finds filtering() false and shows all rows again.
    hide();
    applyFilter();
}

void GridFindBar::place() {
    const int frame = view_.frameWidth();
    const QScrollBar* bar = view_.horizontalScrollBar();
    const int below = bar->isVisible() ? bar->height() : 0;
    const int height = sizeHint().height();
    // In a view 300 high with a frame of 1, a scroll bar of 15 and a bar of 28, the top is at 300
    // - 1 - 15 - 28 = 256.
    setGeometry(frame, view_.height() - frame - below - height, view_.width() - 2 * frame, height);
}

// Sets `empty` when no text cell of the row holds more than blanks. An empty search text matches
// every row, so the filter then hides just the empty ones.
bool GridFindBar::rowMatches(int row, bool& empty) const {
    const Grid& g = view_.grid();
    const QString needle = text_->text();
    bool found = false;
    empty = true;
    for (int c : g.visibleDataColumns()) {
        if (view_.gridModel().isCheckCell(view_.gridModel().cellIndex(row, c))) continue;
        const QString text = qs(g.text(row, c));
        if (!text.trimmed().isEmpty()) empty = false;
        if (!needle.isEmpty() && text.contains(needle, Qt::CaseInsensitive)) found = true;
    }
    return found || needle.isEmpty();
}

void GridFindBar::applyFilter() {
    filterQueued_ = false;
    const bool on = filtering();
    const Grid& g = view_.grid();
    for (int r = 1; r < g.rowCount(); ++r) {
        bool empty = false;
        const bool shown = !on || (rowMatches(r, empty) && !empty);
        // The view is told only of rows whose state changes.
        if (view_.isRowHidden(r - 1) == shown) view_.setRowHidden(r - 1, !shown);
    }
}

// Many changes in a row, such as a fill of the grid, lead to one pass once control is back in the
// event loop.
void GridFindBar::filterLater() {
    if (!filtering() || filterQueued_) return;
    filterQueued_ = true;
    QMetaObject::invokeMethod(this, &GridFindBar::applyFilter, Qt::QueuedConnection);
}

namespace {

// The cells of a grid are numbered row after row over its shown columns, from 0.
int cellCount(const Grid& grid) {
    return std::max(grid.rowCount() - 1, 0) * static_cast<int>(grid.visibleDataColumns().size());
}

// The first of `steps` cells after cell `start` (before it, going back) that a shown row of
// `view` has and that holds `needle`; invalid when none does.
QModelIndex findIn(GridView& view, const QString& needle, int start, int steps, bool forward) {
    const Grid& g = view.grid();
    const std::vector<int> cols = g.visibleDataColumns();
    const int width = static_cast<int>(cols.size());
    // A grid without shown columns has no cells, so `steps` is not positive and the division by
    // `width` is not reached. With 4 columns, cell 6 is row 6 / 4 + 1 = 2 and the third shown
    // column.
    for (int step = 1; step <= steps; ++step) {
        const int n = forward ? start + step : start - step;
        const int row = n / width + 1, col = cols[static_cast<std::size_t>(n % width)];
        if (view.isRowHidden(row - 1)) continue;
        const QModelIndex index = view.gridModel().cellIndex(row, col);
        if (!view.gridModel().isCheckCell(index) && qs(g.text(row, col)).contains(needle, Qt::CaseInsensitive))
            return index;
    }
    return {};
}

// Brings the tab that holds `widget` to the front on each tab widget above it.
void showTabOf(QWidget* widget) {
    // A QTabWidget keeps its pages in a stacked widget of its own, so it is the grandparent of a
    // page. The walk goes on to the window to cover nested tabs.
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (QWidget* stack = w->parentWidget(); stack && stack->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
}

} // namespace

bool GridFindBar::find(bool forward) {
    const QString needle = text_->text();
    if (needle.isEmpty()) return false;
    const Grid& g = view_.grid();
    const std::vector<int> cols = g.visibleDataColumns();
    const int count = cellCount(g);
    const auto at = std::find(cols.begin(), cols.end(), g.currentCol());
    // The number of the current cell: row 3, third of 5 shown columns, gives 2 * 5 + 2 = 12. A
    // current column that is not shown counts as the first.
    const int start = cols.empty() ? 0
                                   : std::max(g.currentRow() - 1, 0) * static_cast<int>(cols.size()) +
                                         (at == cols.end() ? 0 : static_cast<int>(at - cols.begin()));
    // This grid from next to its current cell to its end, the page's other grids in turn,
    // then this grid again from its other end.
    struct Span {
        GridView* view;
        // The search begins one step from here, so a whole grid of 40 cells starts at -1 going
        // forward and at 40 going back.
        int start;
        int steps;
    };
    std::vector<Span> spans{{&view_, start, forward ? count - 1 - start : start}};
    QList<GridView*> views = window()->findChildren<GridView*>();
    const auto self = std::find(views.begin(), views.end(), &view_);
    if (self != views.end()) {
        // With grids A, B, C, D and this one B, the order is B, C, D, A going forward and B, A, D,
        // C going back.
        std::rotate(views.begin(), self, views.end());
        if (!forward) std::reverse(views.begin() + 1, views.end());
        for (auto v = views.begin() + 1; v != views.end(); ++v) {
            const int n = cellCount((*v)->grid());
            spans.push_back({*v, forward ? -1 : n, n});
        }
    }
    // Covers the current cell too, so a sole match there is found again rather than reported
    // missing.
    spans.push_back({&view_, forward ? -1 : count, count});
    for (const Span& span : spans) {
        const QModelIndex index = findIn(*span.view, needle, span.start, span.steps, forward);
        if (!index.isValid()) continue;
        GridFindBar* bar = this;
        if (span.view != &view_) {
            // The find goes on from the bar of the grid it landed in.
            showTabOf(span.view);
            span.view->showFind();
            bar = span.view->findBar();
            // The text moves along, so the next Enter there looks for the same thing.
            bar->text_->setText(needle);
            dismiss();
        }
        bar->land(index);
        return true;
    }
    notFound_->setText(qs(texts_[kNotFound]));
    return false;
}

void GridFindBar::land(const QModelIndex& index) {
    view_.setCurrentIndex(index);
    view_.scrollTo(index);
    // The bar lies over the last rows of the view: a cell under it is brought to the middle.
    const QRect cell = view_.visualRect(index);
    // The cell's place is in viewport coordinates and y() in those of the view, the bar's parent,
    // so the cell is mapped before they are compared.
    if (view_.viewport()->mapTo(&view_, cell.bottomLeft()).y() >= y())
        view_.scrollTo(index, QAbstractItemView::PositionAtCenter);
    notFound_->clear();
}

void GridFindBar::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        view_.setFocus();
    } else if (enter || event->key() == Qt::Key_F3) {
        find(!(event->modifiers() & Qt::ShiftModifier));
    } else {
        QFrame::keyPressEvent(event);
        return;
    }
    // Accepted keys go no further; in a dialog, Escape would otherwise close it and Enter press
    // its default button.
    event->accept();
}

bool GridFindBar::eventFilter(QObject* watched, QEvent* event) {
    // The bar is in no layout of the view, so it has to be placed anew when the view's size
    // changes.
    if (watched == &view_ && event->type() == QEvent::Resize && isVisible()) place();
    return QFrame::eventFilter(watched, event);
}

} // namespace telvari::gui
